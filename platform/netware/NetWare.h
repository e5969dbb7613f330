#pragma once
// The NetWare client calls the agent makes, in the shape of the client libraries. This system
// has no NetWare client: the default backend fails every call with 53, as a missing library
// does. Tests install a backend of their own.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace netware {

constexpr int kErrorFileNotFound = 53;  // what a call into a missing library gives
constexpr std::size_t kObjectNameSize = 48;

// A connection's internet address: network number, node address (the card's MAC) and socket.
struct InternetAddress {
  std::array<std::uint8_t, 4> network{};
  std::array<std::uint8_t, 6> node{};
  std::array<std::uint8_t, 2> socket{};
};

// What a NetWare client answers.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual int Init() = 0;
  virtual int PrimaryConnectionId(std::uint32_t* handle) = 0;
  virtual int ConnectionNumber(std::uint32_t handle, std::uint16_t* number) = 0;
  // The connection's object name into a buffer of kObjectNameSize bytes.
  virtual int ConnectionInformation(std::uint32_t handle, std::uint16_t number,
                                    std::array<char, kObjectNameSize>* objectName) = 0;
  virtual int InetAddr(std::uint32_t handle, std::uint16_t number, InternetAddress* address) = 0;
};

// Replaces the backend (null restores the default one).
void SetBackend(std::shared_ptr<Backend> backend);

[[nodiscard]] int NWCallsInit();
[[nodiscard]] int NWGetPrimaryConnectionID(std::uint32_t* handle);
[[nodiscard]] int NWGetConnectionNumber(std::uint32_t handle, std::uint16_t* number);
// The object name is the buffer's text before its first NUL, at most kObjectNameSize bytes.
[[nodiscard]] int NWGetConnectionInformation(std::uint32_t handle, std::uint16_t number,
                                             std::string* objectName);
[[nodiscard]] int NWGetInetAddr(std::uint32_t handle, std::uint16_t number,
                                InternetAddress* address);

}  // namespace netware
