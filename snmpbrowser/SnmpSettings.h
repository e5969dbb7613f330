#pragma once
// Settings of the SNMP requests. The defaults are the protocol's; only tests change them
// (a free port for a test agent, short waits), through SetSnmpSettings before any request.

#include <chrono>
#include <cstdint>

#include "common/net/wsockbas.h"

namespace snmpbrowser {

struct SnmpSettings {
  std::uint16_t agentPort = 161;       // requests and broadcasts go to this port
  std::uint16_t broadcastPort = 8887;  // local port broadcasts are sent from
  // The wait of a request whose timeout is 0, and of every step of a walk and a probe.
  std::chrono::milliseconds defaultWait{3000};
  wsock::SendRetry sendRetry;  // a send that would block
};

// Test-only: the agent port and the default wait in milliseconds, read once at first use.
inline constexpr const char* kAgentPortVariable = "ZENVOLTA_SNMP_PORT";
inline constexpr const char* kDefaultWaitVariable = "ZENVOLTA_SNMP_WAIT_MS";

const SnmpSettings& GetSnmpSettings();
void SetSnmpSettings(const SnmpSettings& settings);

}  // namespace snmpbrowser
