/*
 * Compares what a user object reports with what getent, id and chage print for the same account.
 * The fixture's tests use the wrapper's users and a small system root in a temporary folder, and
 * are skipped without the wrapper; the others build the object with 1, which reads nothing and
 * leaves texts empty. A read happens on construction, on setting the user name and on Refresh, and
 * one that fails keeps the values from before.
 */
#include "agent/collectors/CNetUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "common/text/VbDate.h"
#include "platform/sysinfo/SystemFacts.h"
#include "tests/support/ShadowNamespace.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using agent::CNetUser;
using testsupport::RunCommand;

// Splits the first line only. Empty fields in the middle are kept, but an empty one after the last
// separator is not: "a::b:" gives "a", "" and "b".
std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> f;
  std::istringstream in(line.substr(0, line.find('\n')));
  for (std::string x; std::getline(in, x, separator);) f.push_back(x);
  return f;
}

// Under nss_wrapper (the test users of tests/support/nss); the system root's etc/group lacks
// lt-domain, a group of another name service.
class NetUserClass : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* group = std::getenv("NSS_WRAPPER_GROUP");
    if (!group) GTEST_SKIP() << "libnss-wrapper is not installed";
    std::string local;
    std::istringstream lines(testsupport::ReadFile(group));
    // With lt-domain taken out of the file, the group is still known to the name service but not
    // to this root. That difference is what makes it a Group, while "kari", still in the file, is
    // a LocalGroup.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("lt-domain:", 0) != 0) local += line + "\n";
    fs::create_directories(tree / "etc");
    fs::create_directories(tree / "proc/sys/kernel");
    testsupport::WriteFile(tree / "etc/group", local);
    testsupport::WriteFile(tree / "proc/sys/kernel/hostname", "ws-042\n");
    testsupport::WriteFile(tree / "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
  }
  testsupport::TempDir tree;
  // Declared after tree because it takes that folder's path.
  testsupport::ScopedEnv root{"ZENVOLTA_SYSROOT", tree.path().c_str()};
};

TEST_F(NetUserClass, ANewObjectReadsTheLoggedOnUser) {
  CNetUser user;
  EXPECT_EQ(user.Server(), "ws-042");
  // The command's output ends in a line feed, so one is added to the name for the comparison.
  EXPECT_EQ(user.UserName() + "\n", RunCommand("id -un"));
  const std::vector<std::string> pw = Fields(RunCommand("getent passwd $(id -un)"), ':');
  // Stops the test here if the line is not a full passwd entry, before the fields are indexed.
  ASSERT_EQ(pw.size(), 7u);
  // The full name is the comment field up to its first comma, or all of it when there is none.
  EXPECT_EQ(user.FullName(), pw[4].substr(0, pw[4].find(',')));
  EXPECT_EQ(std::to_string(user.UserID()), pw[2]);
}

TEST_F(NetUserClass, PropertiesAndGroupsAgreeWithGetentAndId) {
  CNetUser user;
  user.SetUserName("kari");
  const std::vector<std::string> pw = Fields(RunCommand("getent passwd kari"), ':');
  ASSERT_EQ(pw.size(), 7u);
  EXPECT_EQ(user.UserName(), "kari");
  EXPECT_EQ(user.FullName(), "Kari Nordmann");  // of "Kari Nordmann,,,"
  EXPECT_EQ(std::to_string(user.UserID()), pw[2]);
  EXPECT_EQ(std::to_string(user.PrimaryGroupID()), pw[3]);
  EXPECT_EQ(user.HomeDir(), pw[5]);
  // id prints all groups in one list and its own order, so both of the object's lists go into one
  // set before comparing.
  std::set<std::string> groups;
  for (int i = 0; i < user.GroupCount(); ++i) groups.insert(user.Group(i));
  for (int i = 0; i < user.LocalGroupCount(); ++i) groups.insert(user.LocalGroup(i));
  std::istringstream id(RunCommand("id -Gn kari"));
  std::set<std::string> expected;
  for (std::string g; id >> g;) expected.insert(g);
  EXPECT_EQ(groups, expected);
  EXPECT_EQ(user.GroupCount(), 1);
  EXPECT_EQ(user.Group(0), "lt-domain");
  EXPECT_EQ(user.LocalGroup(0), "kari");
  // An index past the end or below zero gives an empty text and does not throw.
  EXPECT_EQ(user.Group(1), "");
  EXPECT_EQ(user.LocalGroup(-1), "");
}

TEST_F(NetUserClass, ServerWithOrWithoutBackslashesAndAnotherServer) {
  CNetUser user;
  user.SetServer("\\\\ws-042");
  user.SetUserName("kari");
  EXPECT_EQ(user.FullName(), "Kari Nordmann");
  // The server name matches the host name "ws-042" without regard to case, and the backslashes
  // used above are optional.
  user.SetServer("WS-042");
  EXPECT_TRUE(user.Refresh());
  user.SetServer("fileserver");
  EXPECT_FALSE(user.Refresh());
  EXPECT_EQ(user.FullName(), "Kari Nordmann");  // kept
  EXPECT_EQ(user.GroupCount(), 1);
  user.SetServer("");
  user.SetUserName("nobody-here");
  EXPECT_EQ(user.UserName(), "kari");  // the last successful read
}

TEST(NetUserClassNoNt, AWindows95ObjectStaysEmpty) {
  CNetUser user(1);
  EXPECT_EQ(user.UserName(), "");
  EXPECT_EQ(user.Server(), "");
  EXPECT_EQ(user.FullName(), "");
  EXPECT_EQ(user.GroupCount(), 0);
  EXPECT_EQ(user.LocalGroupCount(), 0);
  EXPECT_EQ(user.UserID(), 0);
}

TEST(NetUserClassNoNt, PasswordIsWriteOnly) {
  CNetUser user(1);
  try {
    (void)user.Password();
    // Reached only when the property did not throw; without it a readable password would let the
    // test pass.
    FAIL() << "Password gave a value";
  } catch (const agent::ClassError& e) {
    EXPECT_EQ(e.number, 0x80040001u);
    EXPECT_STREQ(e.what(), "Password property is write-only for security.");
    EXPECT_EQ(e.source, "CNetUser.Password");
  }
}

TEST(NetUserClassNoNt, TimesAndLogonHours) {
  // Zero seconds is the start of 1970, which is 25569 as a date number. One and a half days later,
  // 86400 + 43200 seconds, gives 25569 + 1.5 = 25570.5.
  const double epoch = CNetUser::NetTimeToVbTime(0);
  const text::DateParts p = text::PartsFromDate(epoch);
  EXPECT_EQ(std::vector<int>({p.year, p.month, p.day, p.hour, p.minute}),
            std::vector<int>({1970, 1, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(CNetUser::NetTimeToVbTime(86400 + 43200), 25570.5);
  CNetUser user(1);
  // Nothing was read, so the time is zero, and it comes out as the 1970 date and not as 0.
  EXPECT_DOUBLE_EQ(user.LastLogonDate(), 25569.0);
  EXPECT_EQ(user.LogonHours(21), 0);
  EXPECT_EQ(user.LogonHours(-1), 0);
  EXPECT_EQ(user.AcctExpiresDate(), 25569);
}

TEST_F(NetUserClass, PasswordAgeMatchesChage) {
  // The function hands back only text, so the three numbers go on the first line and chage's
  // report follows.
  const auto out = testsupport::InShadowNamespace([] {
    CNetUser user;
    user.SetUserName("kari");
    return std::to_string(user.PasswordAge()) + " " + std::to_string(user.AcctExpires()) + " " +
           (user.PasswordExpired() ? "1" : "0") + "\n" + testsupport::ChageReport("kari");
  });
  if (!out) GTEST_SKIP() << "needs root and a private mount namespace";
  std::istringstream first(*out);
  long age = 0, expires = 0, expired = 0;
  first >> age >> expires >> expired;
  const long now = static_cast<long>(std::time(nullptr));
  const long changed = testsupport::ChageDay(*out, "Last password change");
  EXPECT_EQ(changed, 20000) << *out;
  // The age is in seconds, so now minus age is the moment of the change; whole days of 86400
  // seconds make it comparable with chage's day 20000.
  EXPECT_EQ((now - age) / 86400, changed);
  EXPECT_EQ(expires, -1);  // never: all bits set
  EXPECT_EQ(expired, 0);
}

}  // namespace
