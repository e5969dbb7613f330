#include "common/net/HostLookup.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <utmpx.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/netapi/NetWksta.h"
#include "tests/platform/sysinfo/NetNamespace.h"

namespace {

TEST(HostLookup, LoopbackHasItsName) {
  EXPECT_EQ(wsock::HostNameOf("127.0.0.1"), "localhost");
  EXPECT_EQ(wsock::HostNameOf("localhost"), "localhost");
}

TEST(HostLookup, NoEntryOrNoResolverGivesUnknownWithinTheLimit) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  auto ns = std::make_unique<testsupport::ScopedNetNamespace>("names");
  if (!ns->ok()) GTEST_SKIP() << "network namespaces not permitted";
  ASSERT_TRUE(ns->AddDummy("silent0", "02:00:00:00:00:01", "10.77.0.1/24"));
  ASSERT_TRUE(ns->Enter());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(wsock::HostNameOf("10.77.0.5"), "Unknown");
  EXPECT_EQ(wsock::HostNameOf("no-such-host.invalid"), "Unknown");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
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
