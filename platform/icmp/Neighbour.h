#pragma once
// The hardware address of an IPv4 neighbour: the kernel's neighbour table first, else one ARP
// request on the link whose subnet holds the address, answered within a second.

#include <cstdint>
#include <vector>

namespace icmp {

inline constexpr int kArpWaitMs = 1000;

// The neighbour's hardware address bytes (network byte order address); empty when the table
// has no complete entry and no ARP answer came. The address 0 and all-ones ask nothing.
std::vector<std::uint8_t> NeighbourAddress(std::uint32_t address);

}  // namespace icmp
