#pragma once
// The name of a host by its address, and the user logged on at a workstation.

#include <cstdint>
#include <functional>
#include <string>

namespace wsock {

// The host's name by the reverse lookup of its address (a dotted address, or a name looked up
// first); "Unknown" when there is no entry or the name is 256 bytes or more. It waits until the
// resolver answers, however long that takes; whileWaiting, when given, runs every few
// milliseconds meanwhile (a window's event loop, so that it paints), the lookup then running on
// a thread of its own.
std::string HostNameOf(const std::string& address, const std::function<void()>& whileWaiting = {});
std::string AddressToHostName(std::uint32_t address,
                              const std::function<void()>& whileWaiting = {});

// The user logged on at a workstation ("\\" and its name): the first user whose name does not
// end in "$" (machine accounts); "" when none, or the workstation cannot be asked.
std::string GetRemoteUserName(const std::string& server);

}  // namespace wsock
