#pragma once
// The TCP/IP address step of the collector run: the host name, the PC's IPv4 address, its
// subnet mask and the MAC address of the interface that carries it.

#include "agent/collectors/ifNetInfo.h"
#include "agent/state/AgentState.h"

namespace agent {

void TcpIpAddressStep(AgentState& state);
// The same with the host name and the address it resolved to given ("255.255.255.255" when it
// did not resolve).
void TcpIpAddressStep(AgentState& state, const NetTables& tables, const std::string& hostName,
                      const std::string& resolved);

// Whether a dotted address lies in 127.0.0.0/8.
bool IsLoopbackText(const std::string& address);

}  // namespace agent
