#include "common/net/HostLookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmpx.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/netapi/NetWksta.h"
#include "tests/platform/sysinfo/NetNamespace.h"

namespace {

TEST(HostLookup, LoopbackHasItsName) {
  EXPECT_EQ(wsock::HostNameOf("127.0.0.1"), "localhost");
  EXPECT_EQ(wsock::HostNameOf("localhost"), "localhost");
}

TEST(HostLookup, NoEntryOrNoResolverGivesUnknown) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  auto ns = std::make_unique<testsupport::ScopedNetNamespace>("names");
  if (!ns->ok()) GTEST_SKIP() << "network namespaces not permitted";
  ASSERT_TRUE(ns->AddDummy("silent0", "02:00:00:00:00:01", "10.77.0.1/24"));
  ASSERT_TRUE(ns->Enter());
  EXPECT_EQ(wsock::HostNameOf("10.77.0.5"), "Unknown");
  EXPECT_EQ(wsock::HostNameOf("no-such-host.invalid"), "Unknown");
}

// A name server on 127.0.0.1:53 of a network namespace of the test's own that answers one
// reverse query, after holding it for delayMs.
void SlowNameServer(int fd, int delayMs, const char* name) {
  unsigned char q[512];
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const ssize_t n = recvfrom(fd, q, sizeof q, 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 12) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  std::string a(reinterpret_cast<char*>(q), static_cast<std::size_t>(n));
  a[2] = static_cast<char>(0x81);  // response, recursion desired and available
  a[3] = static_cast<char>(0x80);
  a[6] = 0;  // one answer, no other records
  a[7] = 1;
  a[8] = a[9] = a[10] = a[11] = 0;
  std::string rdata;
  for (const char* p = name; *p;) {
    const char* dot = std::strchr(p, '.');
    const std::size_t l = dot ? static_cast<std::size_t>(dot - p) : std::strlen(p);
    rdata += static_cast<char>(l);
    rdata.append(p, l);
    p += l + (dot ? 1 : 0);
  }
  rdata += '\0';
  // The question's name by pointer, PTR, IN, a TTL of 60 s.
  a += std::string("\xc0\x0c\x00\x0c\x00\x01\x00\x00\x00\x3c", 10);
  a += static_cast<char>(rdata.size() >> 8);
  a += static_cast<char>(rdata.size() & 0xff);
  a += rdata;
  sendto(fd, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
}

// A resolver that takes longer than any limit of ours is waited for: the name it gives is the
// host's, and the waiting caller's events run all the while.
TEST(HostLookup, ASlowResolverIsWaitedFor) {
  if (geteuid() != 0) GTEST_SKIP() << "mount and network namespaces need root";
  const std::string conf = "/tmp/lt-resolv-" + std::to_string(getpid());
  { std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:10 attempts:1\n"; }
  int back[2];
  ASSERT_EQ(pipe(back), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Own mount and network namespaces: this resolv.conf and this loopback only.
    close(back[0]);
    auto say = [&](const std::string& text) {
      (void)!write(back[1], text.data(), text.size());
      _exit(0);
    };
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) say("skip:unshare");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) say("skip:private");
    if (mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
      say("skip:bind");
    if (std::system("ip link set lo up") != 0) say("skip:lo");
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(53);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) say("skip:bind53");
    std::thread server(SlowNameServer, fd, 3000, "slow-host.lumitax.test");
    std::atomic<int> slices{0};
    const std::string name = wsock::HostNameOf("10.77.0.9", [&] { ++slices; });
    server.join();
    say(name + "|" + (slices > 10 ? "events" : "no events"));
  }
  close(back[1]);
  std::string got;
  pollfd p{back[0], POLLIN, 0};
  char buf[256];
  // Bounded: the server holds the query 3 s.
  while (poll(&p, 1, 30000) > 0) {
    const ssize_t n = read(back[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  close(back[0]);
  if (got.empty()) kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::remove(conf.c_str());
  if (got.rfind("skip:", 0) == 0) GTEST_SKIP() << got;
  EXPECT_EQ(got, "slow-host.lumitax.test|events");
}

TEST(HostLookup, RemoteUserName) {
  struct Case {
    std::uint32_t status;
    std::vector<std::string> users;
    const char* expected;
  } cases[] = {
      {0, {"PC01$", "alice"}, "alice"},
      {0, {"bob", "carol"}, "bob"},
      {0, {"PC01$"}, ""},
      {0, {}, ""},
      {53, {"alice"}, ""},
      {234, {"alice"}, ""},
  };
  for (const Case& c : cases) {
    netapi::SetWkstaUserSource([&](std::string_view, std::vector<std::string>* users) {
      *users = c.users;
      return c.status;
    });
    EXPECT_EQ(wsock::GetRemoteUserName("\\\\PC01"), c.expected) << c.status;
  }
  netapi::SetWkstaUserSource({});
  EXPECT_EQ(wsock::GetRemoteUserName("\\\\other-host.invalid"), "") << "only this machine answers";
  // This machine answers with its first logged-on user.
  std::string first;
  setutxent();
  while (const utmpx* u = getutxent()) {
    // ut_user is not NUL-terminated when the name fills it.
    if (u->ut_type == USER_PROCESS && first.empty())
      first.assign(u->ut_user, strnlen(u->ut_user, sizeof u->ut_user));
  }
  endutxent();
  if (!first.empty() && first.back() == '$') first.clear();
  EXPECT_EQ(wsock::GetRemoteUserName("\\\\127.0.0.1"), first);
  std::vector<std::string> users;
  EXPECT_EQ(netapi::NetWkstaUserEnum("\\\\other-host.invalid", 0, &users), 53u);
  EXPECT_EQ(netapi::NetWkstaUserEnum("", 1, &users), 124u);
}

}  // namespace
