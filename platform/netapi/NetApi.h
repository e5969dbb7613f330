#pragma once
// What the LAN Manager calls share: their status numbers and which server names mean this
// computer. Only this computer can be asked; every other server answers as one that cannot be
// reached.

#include <cstdint>
#include <string_view>

namespace netapi {

constexpr std::uint32_t kNerrSuccess = 0;
constexpr std::uint32_t kErrorBadNetPath = 53;
constexpr std::uint32_t kErrorInvalidLevel = 124;
constexpr std::uint32_t kNerrUserNotFound = 2221;

// True for a missing or empty server name and for this computer's own names, with or without
// the leading "\\": localhost, the loopback addresses, the host name and its first label
// (without regard to case).
bool IsLocalServer(std::string_view server);

}  // namespace netapi
