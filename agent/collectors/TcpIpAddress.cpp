#include "agent/collectors/TcpIpAddress.h"

#include "agent/collectors/GetInfo.h"
#include "common/net/wsockbas.h"

namespace agent {

bool IsLoopbackText(const std::string& address) {
  return address.rfind("127.", 0) == 0;
}

void TcpIpAddressStep(AgentState& state) {
  const std::string host = wsock::LocalHostName();
  TcpIpAddressStep(state, PlatformNetTables(), host, wsock::HostToIPText(host));
}

void TcpIpAddressStep(AgentState& state, const NetTables& tables, const std::string& hostName,
                      const std::string& resolved) {
  state.Info[8] = dat::Variant(hostName);
  std::string address = resolved;
  // A host name that resolves to the loopback (as /etc/hosts often has it) names no address of
  // the unit: the interface of the default route carries it, else the interface walk chooses.
  if (IsLoopbackText(address)) {
    address = DefaultRouteAddress(tables);
    if (address.empty()) address = "255.255.255.255";
  }
  state.Info[11] = dat::Variant(address);
  wsock::EndWinsock();
  std::string mask, mac;
  GetIPMaskAndMac(state, tables, address, mask, mac);
  if (!mask.empty()) state.Info[37] = dat::Variant(mask);
  if (!mac.empty()) state.Info[6] = dat::Variant(mac);
}

}  // namespace agent
