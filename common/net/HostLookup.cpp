/*
 * Turns an IPv4 address into a host name by a blocking reverse lookup, and picks the logged-on
 * user from a workstation's user list. Both name functions hand their lookup to one helper, which
 * runs it in place or, given a callback, on a second thread while the caller's thread waits.
 */
#include "common/net/HostLookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "common/net/wsockbas.h"
#include "platform/netapi/NetWksta.h"

namespace wsock {
namespace {

constexpr const char* kUnknown = "Unknown";
constexpr std::size_t kMaxName = 256;

std::string Reverse(std::uint32_t address) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  char host[NI_MAXHOST + 1] = {};
  // NI_NAMEREQD makes an address without a name fail here; otherwise its dotted text would come
  // back as if it were a name.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                  NI_NAMEREQD) != 0) {
    return kUnknown;
  }
  const std::string name(host);
  return name.size() >= kMaxName ? kUnknown : name;
}

// The slice between two runs of whileWaiting.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

// Without whileWaiting the lookup runs on the caller's thread; with it, on a thread of its own
// that the caller waits for, slice by slice.
std::string Waiting(std::function<std::string()> lookup, const std::function<void()>& whileWaiting) {
  if (!whileWaiting) return lookup();
  // Shared with the detached thread, so that the promise outlives set_value even when the caller
  // has already taken the result and returned.
  auto promise = std::make_shared<std::promise<std::string>>();
  std::future<std::string> result = promise->get_future();
  std::thread([promise, lookup = std::move(lookup)] { promise->set_value(lookup()); }).detach();
  while (result.wait_for(kWaitSlice) != std::future_status::ready) whileWaiting();
  return result.get();
}

}  // namespace

std::string AddressToHostName(std::uint32_t address, const std::function<void()>& whileWaiting) {
  return Waiting([address] { return Reverse(address); }, whileWaiting);
}

std::string HostNameOf(const std::string& address, const std::function<void()>& whileWaiting) {
  // The forward lookup of a name can block too, so it runs inside the lambda.
  return Waiting([address] { return Reverse(HostToAddress(address)); }, whileWaiting);
}

std::string GetRemoteUserName(const std::string& server) {
  std::vector<std::string> users;
  if (netapi::NetWkstaUserEnum(server, 0, &users) != 0) return {};
  for (const std::string& u : users) {
    // back() needs a non-empty text, hence the order of the tests.
    if (!u.empty() && u.back() != '$') return u;
  }
  return {};
}

}  // namespace wsock
