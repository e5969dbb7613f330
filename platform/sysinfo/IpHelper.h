#pragma once
// The IP address table and the interface table in the shape of the IP Helper calls: rows with
// addresses in network byte order, interface indexes and types, physical addresses as bytes.
// Both are read from the kernel (getifaddrs, over netlink) at every call, so they always show
// the network namespace the caller runs in.

#include <cstdint>
#include <string>
#include <vector>

namespace sysinfo {

// Interface types of the interface table.
constexpr std::uint32_t kIfTypeOther = 1;
constexpr std::uint32_t kIfTypeEthernet = 6;
constexpr std::uint32_t kIfTypePpp = 23;
constexpr std::uint32_t kIfTypeSoftwareLoopback = 24;
constexpr std::uint32_t kIfTypeSlip = 28;
constexpr std::uint32_t kIfTypeIeee80211 = 71;
constexpr std::uint32_t kIfTypeTunnel = 131;

// The status numbers of the calls.
constexpr long kNoError = 0;
constexpr long kErrorNotSupported = 50;

struct IpAddrRow {
  std::uint32_t addr = 0;  // network byte order
  std::uint32_t index = 0;
  std::uint32_t mask = 0;  // network byte order
};

struct IfRow {
  std::uint32_t index = 0;
  std::uint32_t type = kIfTypeOther;
  std::string physAddr;  // the address bytes, as many as the interface has
  std::string name;
};

// The IPv4 addresses of every interface; with sort, in ascending order of address.
long GetIpAddrTable(std::vector<IpAddrRow>* rows, bool sort);
// The interfaces; with sort, in ascending order of index.
long GetIfTable(std::vector<IfRow>* rows, bool sort);

// The interface type of a link-layer hardware type (ARPHRD_*).
std::uint32_t IfTypeOfHardware(unsigned hardwareType);

}  // namespace sysinfo
