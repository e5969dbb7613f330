/*
 * Compares the NetUser calls with what the system's own tools say about the same accounts: getent,
 * id and chage. Users and groups come from the nss_wrapper files, while etc/group and
 * var/log/lastlog are read below the temporary root that ZENVOLTA_SYSROOT names. That split
 * decides the group tests, because a group missing from the root's etc/group is reported as global
 * and one listed there as local. The password dates need a shadow file, so they are read in a
 * separate namespace and come back as text.
 */
#include "platform/netapi/NetUser.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/ShadowNamespace.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunCommand;

// Splits on any run of whitespace, so the newline that ends a command's output adds no empty word.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The tests run under nss_wrapper with the files that NSS_WRAPPER_PASSWD and _GROUP name; the
// system root's etc/group lists every group of those but lt-domain, which stands for a group
// of another name service.
class NetUser : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* passwd = std::getenv("NSS_WRAPPER_PASSWD");
    const char* group = std::getenv("NSS_WRAPPER_GROUP");
    // Both variables are needed, and group goes to ReadFile below, so this check has to come
    // first. A skip in SetUp also keeps the test body from running.
    if (!passwd || !group) GTEST_SKIP() << "libnss-wrapper is not installed";
    std::string local;
    std::istringstream lines(ReadFile(group));
    // The match is tied to the start of the line and includes the colon, so a longer group name
    // with the same beginning would stay in.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("lt-domain:", 0) != 0) local += line + "\n";
    fs::create_directories(tree / "etc");
    testsupport::WriteFile(tree / "etc/group", local);
    fs::create_directories(tree / "proc/sys/kernel");
    testsupport::WriteFile(tree / "proc/sys/kernel/hostname", "ws-042\n");
  }

  // tree is declared before root because root takes its path from it.
  testsupport::TempDir tree;
  testsupport::ScopedEnv root{"ZENVOLTA_SYSROOT", tree.path().c_str()};
};

TEST_F(NetUser, RecordAgreesWithGetent) {
  // A passwd line has seven fields separated by colons. The last one still carries the newline of
  // the output and is not compared.
  const std::vector<std::string> fields = [] {
    std::vector<std::string> f;
    std::istringstream in(RunCommand("getent passwd kari"));
    for (std::string x; std::getline(in, x, ':');) f.push_back(x);
    return f;
  }();
  ASSERT_EQ(fields.size(), 7u);
  netapi::UserInfo3 info;
  ASSERT_EQ(netapi::NetUserGetInfo("", "kari", 3, &info), netapi::kNerrSuccess);
  EXPECT_EQ(info.name, fields[0]);
  // The comment field holds several values separated by commas; the full name is the part before
  // the first.
  EXPECT_EQ(fields[4], "Kari Nordmann,,,");
  EXPECT_EQ(info.fullName, "Kari Nordmann");
  EXPECT_EQ(std::to_string(info.userId), fields[2]);
  EXPECT_EQ(std::to_string(info.primaryGroupId), fields[3]);
  EXPECT_EQ(info.homeDir, fields[5]);
  EXPECT_EQ(info.password, "");
  EXPECT_TRUE(info.logonHours.empty());
  EXPECT_EQ(info.lastLogon, 0u);  // no lastlog below the root

  ASSERT_EQ(netapi::NetUserGetInfo("\\\\WS-042", "ola", 3, &info), netapi::kNerrSuccess);
  // info still held the previous user's record, so the empty name also shows that the field is
  // overwritten.
  EXPECT_EQ(info.fullName, "");
}

TEST_F(NetUser, GroupsAgreeWithId) {
  std::vector<std::string> global, local;
  ASSERT_EQ(netapi::NetUserGetGroups("", "kari", 0, &global), netapi::kNerrSuccess);
  // The server name is accepted without its leading backslashes too.
  ASSERT_EQ(netapi::NetUserGetLocalGroups("ws-042", "kari", 0, 0, &local), netapi::kNerrSuccess);
  EXPECT_EQ(global, std::vector<std::string>{"lt-domain"});
  EXPECT_EQ(local, (std::vector<std::string>{"kari", "lt-local"}));
  const std::vector<std::string> id = Words(RunCommand("id -Gn kari"));
  // Together the two lists must give exactly the groups that id prints; sets are used because the
  // order may differ.
  std::set<std::string> both(global.begin(), global.end());
  both.insert(local.begin(), local.end());
  EXPECT_EQ(both, std::set<std::string>(id.begin(), id.end()));
}

TEST_F(NetUser, UnknownUsersAndOtherServers) {
  netapi::UserInfo3 info;
  // A marker: the four failed calls below must leave the record as it was.
  info.name = "kept";
  EXPECT_EQ(netapi::NetUserGetInfo("", "nobody-here", 3, &info), netapi::kNerrUserNotFound);
  EXPECT_EQ(netapi::NetUserGetInfo("", "", 3, &info), netapi::kNerrUserNotFound);
  EXPECT_EQ(netapi::NetUserGetInfo("\\\\fileserver", "kari", 3, &info), netapi::kErrorBadNetPath);
  EXPECT_EQ(netapi::NetUserGetInfo("", "kari", 2, &info), netapi::kErrorInvalidLevel);
  EXPECT_EQ(info.name, "kept");
  std::vector<std::string> groups{"kept"};
  EXPECT_EQ(netapi::NetUserGetGroups("\\\\fileserver", "kari", 0, &groups),
            netapi::kErrorBadNetPath);
  EXPECT_EQ(netapi::NetUserGetLocalGroups("", "nobody-here", 0, 0, &groups),
            netapi::kNerrUserNotFound);
}

TEST_F(NetUser, LastLogonFromLastlog) {
  struct lastlog entry {};
  entry.ll_time = 1764000000;
  fs::create_directories(tree / "var/log");
  std::ofstream out(tree / "var/log/lastlog", std::ios::binary);
  // lastlog is an array indexed by user number, so user 2001's entry starts at 2001 times the
  // entry size. The part skipped reads as zeros.
  out.seekp(static_cast<std::streamoff>(2001 * sizeof entry));
  out.write(reinterpret_cast<const char*>(&entry), sizeof entry);
  // Closing flushes the entry to disk before the call below reads the file.
  out.close();
  netapi::UserInfo3 info;
  ASSERT_EQ(netapi::NetUserGetInfo("", "kari", 3, &info), 0u);
  EXPECT_EQ(info.lastLogon, 1764000000u);
  ASSERT_EQ(netapi::NetUserGetInfo("", "ola", 3, &info), 0u);  // past the file's end
  EXPECT_EQ(info.lastLogon, 0u);
}

// Our record's password dates and chage's report, read in the shadow namespace.
struct ShadowRun {
  bool ok = false;
  std::string chage;
  netapi::UserInfo3 info;
};

// The callback's result comes back as text: a first line with the three numbers, then chage's
// report. ok stays false when the namespace could not be set up, and callers check it before they
// use the rest.
ShadowRun RunWithFixtureShadow(const std::string& user) {
  ShadowRun run;
  const auto out = testsupport::InShadowNamespace([&] {
    netapi::UserInfo3 info;
    // In the namespace's child: a failed read shows in the fields printed for the parent.
    (void)netapi::NetUserGetInfo("", user, 3, &info);
    return std::to_string(info.passwordAge) + " " + std::to_string(info.acctExpires) + " " +
           std::to_string(info.passwordExpired) + "\n" + testsupport::ChageReport(user);
  });
  if (!out) return run;
  // Only the first line is parsed for numbers; all after its newline is the report.
  std::istringstream first(out->substr(0, out->find('\n')));
  first >> run.info.passwordAge >> run.info.acctExpires >> run.info.passwordExpired;
  run.chage = out->substr(out->find('\n') + 1);
  run.ok = true;
  return run;
}

TEST_F(NetUser, PasswordDatesAgreeWithChage) {
  const ShadowRun kari = RunWithFixtureShadow("kari");
  if (!kari.ok) GTEST_SKIP() << "needs root and a private mount namespace";
  // Taken after the child has computed the age. Seconds that pass in between can then only move
  // the result later within day 20000, while an earlier reading could fall on day 19999.
  const long now = static_cast<long>(std::time(nullptr));
  const long changed = testsupport::ChageDay(kari.chage, "Last password change");
  EXPECT_EQ(changed, 20000) << kari.chage;
  // passwordAge counts seconds since the change, so subtracting it from now and dividing by 86400
  // gives the day of the change.
  EXPECT_EQ((now - static_cast<long>(kari.info.passwordAge)) / 86400, changed);
  EXPECT_EQ(testsupport::ChageDay(kari.chage, "Account expires"), -1);  // never
  EXPECT_EQ(kari.info.acctExpires, netapi::kTimeqForever);
  EXPECT_EQ(kari.info.passwordExpired, 0u);

  const ShadowRun ola = RunWithFixtureShadow("ola");
  // The first run has shown that the namespace works, so a failure here is an error and not a
  // reason to skip.
  ASSERT_TRUE(ola.ok);
  EXPECT_EQ(testsupport::ChageDay(ola.chage, "Account expires"), 19500) << ola.chage;
  // acctExpires is in seconds since 1970: day 19500 is 1684800000.
  EXPECT_EQ(ola.info.acctExpires, 19500u * 86400u);
  // 19000 + 30 is day 19030, which has passed.
  EXPECT_EQ(ola.info.passwordExpired, 1u);  // changed on day 19000, good for 30 days
}

}  // namespace
