/*
 * Forwards each NetWare client call to a backend object that can be exchanged at run time, and
 * returns its status unchanged. A call copies the shared pointer under the mutex and runs the
 * backend after the lock is released. A slow call therefore does not hold up SetBackend, and a
 * backend replaced meanwhile lives until the calls using it have returned.
 */
#include "platform/netware/NetWare.h"

#include <cstring>
#include <mutex>

namespace netware {

namespace {

class MissingClient : public Backend {
 public:
  int Init() override { return kErrorFileNotFound; }
  int PrimaryConnectionId(std::uint32_t*) override { return kErrorFileNotFound; }
  int ConnectionNumber(std::uint32_t, std::uint16_t*) override { return kErrorFileNotFound; }
  int ConnectionInformation(std::uint32_t, std::uint16_t,
                            std::array<char, kObjectNameSize>*) override {
    return kErrorFileNotFound;
  }
  int InetAddr(std::uint32_t, std::uint16_t, InternetAddress*) override {
    return kErrorFileNotFound;
  }
};

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}

// The caller must hold Mutex(). The pointer is not null: it starts with the default backend, and
// SetBackend puts a new default in place of null.
std::shared_ptr<Backend>& Current() {
  static std::shared_ptr<Backend> backend = std::make_shared<MissingClient>();
  return backend;
}

std::shared_ptr<Backend> Get() {
  std::lock_guard<std::mutex> lock(Mutex());
  return Current();
}

}  // namespace

void SetBackend(std::shared_ptr<Backend> backend) {
  std::lock_guard<std::mutex> lock(Mutex());
  Current() = backend ? std::move(backend) : std::make_shared<MissingClient>();
}

int NWCallsInit() {
  return Get()->Init();
}

int NWGetPrimaryConnectionID(std::uint32_t* handle) {
  return Get()->PrimaryConnectionId(handle);
}

int NWGetConnectionNumber(std::uint32_t handle, std::uint16_t* number) {
  return Get()->ConnectionNumber(handle, number);
}

int NWGetConnectionInformation(std::uint32_t handle, std::uint16_t number,
                               std::string* objectName) {
  // Zeroed so that a backend which fails without writing gives an empty name.
  std::array<char, kObjectNameSize> buffer{};
  const int st = Get()->ConnectionInformation(handle, number, &buffer);
  // Read within the buffer: a name that fills it without a NUL ends at its end.
  const void* nul = std::memchr(buffer.data(), '\0', buffer.size());
  const std::size_t len =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data()) : buffer.size();
  objectName->assign(buffer.data(), len);
  return st;
}

int NWGetInetAddr(std::uint32_t handle, std::uint16_t number, InternetAddress* address) {
  // Copied out whatever the status, so a call that fails without an answer leaves the caller an
  // address of zeros.
  InternetAddress a;
  const int st = Get()->InetAddr(handle, number, &a);
  *address = a;
  return st;
}

}  // namespace netware
