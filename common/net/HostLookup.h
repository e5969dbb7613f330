#pragma once
// The name of a host by its address, and the user logged on at a workstation.

#include <cstdint>
#include <string>

namespace wsock {

// The longest a reverse lookup may take before it counts as failed.
inline constexpr int kLookupLimitMs = 2000;

// The host's name by the reverse lookup of its address (a dotted address, or a name looked up
// first); "Unknown" when there is no entry, the name is 256 bytes or more, or the answer takes
// longer than kLookupLimitMs.
std::string HostNameOf(const std::string& address);
std::string AddressToHostName(std::uint32_t address);

// The user logged on at a workstation ("\\" and its name): the first user whose name does not
// end in "$" (machine accounts); "" when none, or the workstation cannot be asked.
std::string GetRemoteUserName(const std::string& server);

}  // namespace wsock
