#pragma once
// The subnet mask and MAC address that belong to the PC's IPv4 address, from the platform's
// address and interface tables, read anew at every use.

#include <cstdint>
#include <string>
#include <vector>

#include "agent/state/AgentState.h"
#include "platform/sysinfo/IpHelper.h"

namespace agent {

// Where the tables come from: the platform by default; tests give their own.
class NetTables {
 public:
  virtual ~NetTables() = default;
  virtual long GetIpAddrTable(std::vector<sysinfo::IpAddrRow>* rows) const;  // sorted
  virtual long GetIfTable(std::vector<sysinfo::IfRow>* rows) const;
  // The interface of the default route, "" when none.
  virtual std::string DefaultRouteInterface() const;
};
const NetTables& PlatformNetTables();

// The dotted text of an address in network byte order.
std::string IPLongToText(std::uint32_t address);

// The MAC text ("00:0C:29:3A:BC:01") of the interface with that index: empty unless it is six
// bytes long; usable unless the interface is of a type passed over, missing, or its address
// ends in two zero bytes.
void GetInterfaceMac(const NetTables& tables, std::uint32_t index, std::string& mac, bool& usable);

// Fills the mask and the MAC of the interface that carries the address; either is left as it
// was when nothing is found for it. For "255.255.255.255" (a name that did not resolve) it
// chooses the PC's address itself, the first in address order other than 127.0.0.1 and 0.0.0.0
// on an interface with a usable MAC, and writes it into Info slot 11.
void GetIPMaskAndMac(AgentState& state, const NetTables& tables, const std::string& address,
                     std::string& mask, std::string& mac);

// The first address of the interface that carries the default route; "" when none.
std::string DefaultRouteAddress(const NetTables& tables);

// The MAC text of a NetBIOS LAN adapter; this system has none, so always "".
std::string GetNetBiosMac();

}  // namespace agent
