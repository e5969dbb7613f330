#pragma once
// The commands that reach the current unit over the network: ping, wake-on-LAN and the live
// monitors.

namespace commands {

struct Call;

void PingHostCmd(Call& call);         // 904
void SendWakeOnLan(Call& call);       // 905
void PerformanceMonitor(Call& call);  // 1446

}  // namespace commands
