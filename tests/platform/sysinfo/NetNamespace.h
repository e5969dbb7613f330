#pragma once
// A network namespace of a test's own, with its loopback up, entered by the calling thread and
// deleted at scope end. Needs root; ok() is false where namespaces cannot be made.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

class ScopedNetNamespace {
 public:
  explicit ScopedNetNamespace(const std::string& tag)
      : name_("lt-" + tag + "-" + std::to_string(getpid())) {
    if (geteuid() != 0) return;
    Shell("ip netns del " + name_);  // a leftover of a killed run
    if (!Shell("ip netns add " + name_)) return;
    made_ = true;
    ok_ = Ip("link set lo up");
  }
  ~ScopedNetNamespace() {
    Leave();
    if (made_) Shell("ip netns del " + name_);
  }
  ScopedNetNamespace(const ScopedNetNamespace&) = delete;
  ScopedNetNamespace& operator=(const ScopedNetNamespace&) = delete;

  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }

  // Runs "ip <args>" inside the namespace.
  bool Ip(const std::string& args) { return Shell("ip -n " + name_ + " " + args); }

  // Moves the calling thread into the namespace, and back.
  bool Enter() {
    if (!ok_ || original_ >= 0) return false;
    original_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    int fd = open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = original_ >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) close(fd);
    if (!entered) Leave();
    return entered;
  }
  void Leave() {
    if (original_ < 0) return;
    setns(original_, CLONE_NEWNET);
    close(original_);
    original_ = -1;
  }

  // A dummy link with the given MAC address and IPv4 address/prefix, up. Where the kernel has
  // no dummy links, one end of a veth pair stands in (its peer, link + "p", stays down).
  bool AddDummy(const std::string& link, const std::string& mac, const std::string& address) {
    const bool made = Ip("link add " + link + " type dummy") ||
                      Ip("link add " + link + " type veth peer name " + link + "p");
    return made && Ip("link set " + link + " address " + mac) &&
           Ip("addr add " + address + " dev " + link) && Ip("link set " + link + " up");
  }

 private:
  static bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::string name_;
  bool made_ = false;
  bool ok_ = false;
  int original_ = -1;
};

}  // namespace testsupport
