/*
 * Tests the reading of LDAP settings, the escaping of filter values, and connections to a
 * directory server. Settings and escaping need no server; the fixture tests each run against a
 * slapd of their own and are skipped if it cannot start. A connection is opened from a
 * DirectorySettings, and a failure comes back as a null pointer with a text in error, so tests
 * check the pointer before they search through it. Tests that depend on the environment set its
 * variables through scoped objects, which keeps one test's values from reaching the next.
 */
#include "platform/ldap/Directory.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/platform/ldap/SlapdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

using ldapdir::Directory;
using ldapdir::DirectorySettings;
using testsupport::SlapdPeer;

constexpr char kDomain[] = "dc=zenvolta,dc=test";

DirectorySettings At(const std::string& uri) {
  DirectorySettings s;
  s.uri = uri;
  return s;
}

TEST(DirectorySettings, ReadsTheKeywordsOfLdapConf) {
  // The sample mixes upper and lower case keywords, tabs and spaces, a comment and a keyword that
  // is not checked below. The two servers after uri stay together as one value.
  const DirectorySettings s = ldapdir::ParseDirectorySettings(
      "# site settings\nuri\tldap://127.0.0.1:3890/ ldap://127.0.0.2/\nBASE  dc=a,dc=b\n"
      "SASL_MECH GSSAPI\nNETWORK_TIMEOUT 2\nTIMEOUT nonsense\nTLS_REQCERT never\n");
  EXPECT_EQ(s.uri, "ldap://127.0.0.1:3890/ ldap://127.0.0.2/");
  EXPECT_EQ(s.base, "dc=a,dc=b");
  EXPECT_EQ(s.saslMech, "GSSAPI");
  EXPECT_EQ(s.networkTimeoutSeconds, 2);
  EXPECT_EQ(s.timeoutSeconds, 5);  // an unreadable value keeps the bound
}

TEST(DirectorySettings, TheFileThatLdapconfNames) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "ldap.conf", "URI ldap://127.0.0.1:3890/\n");
  {
    testsupport::ScopedEnv conf("LDAPCONF", (dir / "ldap.conf").c_str());
    EXPECT_EQ(ldapdir::ReadDirectorySettings().uri, "ldap://127.0.0.1:3890/");
  }
  // The first file has already been read in this process, so the empty uri also shows that no
  // earlier result is kept.
  testsupport::ScopedEnv missing("LDAPCONF", (dir / "none.conf").c_str());
  EXPECT_EQ(ldapdir::ReadDirectorySettings().uri, "");
}

// A file that is there but cannot be read whole gives no directory and says so; a missing
// one is no error.
TEST(DirectorySettings, AnUnreadableFileIsAnErrorNotHalfASetting) {
  testsupport::TempDir dir;
  // Larger than any settings file: its first line is not taken on its own.
  testsupport::WriteFile(dir / "big.conf",
                         "URI ldap://127.0.0.1:3890/\n" + std::string(1 << 17, '#') + "\n");
  // A folder can be found under its name but not read as a file, which makes it differ from a
  // missing one.
  std::filesystem::create_directory(dir / "folder.conf");
  for (const char* name : {"big.conf", "folder.conf"}) {
    testsupport::ScopedEnv conf("LDAPCONF", (dir / name).c_str());
    std::string error;
    EXPECT_EQ(ldapdir::ReadDirectorySettings(&error).uri, "") << name;
    EXPECT_NE(error.find((dir / name).string()), std::string::npos) << name;
  }
  testsupport::ScopedEnv missing("LDAPCONF", (dir / "none.conf").c_str());
  // Filled beforehand, to show that a read without error empties the text.
  std::string error = "x";
  ldapdir::ReadDirectorySettings(&error);
  EXPECT_EQ(error, "");
}

TEST(Directory, NoUriNoConnection) {
  std::string error;
  EXPECT_EQ(Directory::Open(DirectorySettings{}, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Directory, EscapesFilterValues) {
  EXPECT_EQ(ldapdir::EscapeFilterValue("ola"), "ola");
  // Each special character becomes a backslash and its two hex digits: * is 2A, ) is 29, ( is 28.
  // The equals sign stays as it is.
  EXPECT_EQ(ldapdir::EscapeFilterValue("a*)(cn=*"), "a\\2A\\29\\28cn=\\2A");
  // The length 5 is given because the text holds a zero byte; without it the string would end
  // after y.
  EXPECT_EQ(ldapdir::EscapeFilterValue(std::string("x\\y\0z", 5)), "x\\5Cy\\00z");
}

TEST(Directory, PropertiesReadTheirAttributes) {
  EXPECT_EQ(ldapdir::PropertyAttribute("FullName"), "displayName");
  EXPECT_EQ(ldapdir::PropertyAttribute("OfficeLocations"), "physicalDeliveryOfficeName");
  EXPECT_EQ(ldapdir::PropertyAttribute("LastLogin"), "lastLogon");
  EXPECT_EQ(ldapdir::PropertyAttribute("HomePage"), "wWWHomePage");
  EXPECT_EQ(ldapdir::PropertyAttribute("streetAddress"), "streetAddress");
}

class AgainstSlapd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running, so the tests can rely on a running
    // server.
    if (!slapd.ok()) GTEST_SKIP() << "slapd could not be started";
  }
  std::unique_ptr<Directory> Open() {
    std::string error;
    auto dir = Directory::Open(At(slapd.uri()), &error);
    // Only records the failure, so each caller needs its own ASSERT before using the pointer.
    EXPECT_NE(dir, nullptr) << error;
    return dir;
  }
  std::vector<ldapdir::Entry> Find(Directory& dir, const std::string& filter) {
    std::vector<ldapdir::Entry> entries;
    std::string error;
    EXPECT_TRUE(dir.Search(kDomain, filter, {"displayName", "streetAddress", "postalCode"}, 0,
                           &entries, &error))
        << error;
    return entries;
  }
  SlapdPeer slapd;
};

TEST_F(AgainstSlapd, NamingContextAndSearch) {
  auto dir = Open();
  ASSERT_NE(dir, nullptr);
  std::string error;
  EXPECT_EQ(dir->DefaultNamingContext(&error), kDomain);
  const auto entries =
      Find(*dir, "(&(objectCategory=person)(objectClass=user)(sAMAccountName=ola))");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].dn, "cn=Ola Nordmann,ou=People,dc=zenvolta,dc=test");
  // The attribute was asked for as displayName: Values finds it whatever the case of its letters.
  EXPECT_EQ(entries[0].Values("DISPLAYNAME"), std::vector<std::string>{"Ola Nordmann"});
  // The server answers with the attribute's first name, "street".
  EXPECT_EQ(entries[0].Values("streetAddress"), std::vector<std::string>{"Storgata 1"});
  EXPECT_TRUE(entries[0].Values("mail").empty());  // not asked for
}

TEST_F(AgainstSlapd, AnEscapedNameMatchesOnlyItself) {
  auto dir = Open();
  ASSERT_NE(dir, nullptr);
  // Left open after the equals sign. With a*)(cn=* and the two closing brackets it ends in
  // (sAMAccountName=a*)(cn=*)), which is a valid filter with one condition more.
  const std::string prefix = "(&(objectCategory=person)(objectClass=user)(sAMAccountName=";
  // Pasted as it stands, the name would widen the filter to every account starting with "a".
  EXPECT_EQ(Find(*dir, prefix + "a*)(cn=*" + "))").size(), 1u);
  EXPECT_TRUE(Find(*dir, prefix + ldapdir::EscapeFilterValue("a*)(cn=*") + "))").empty());
}

TEST_F(AgainstSlapd, SizeLimitKeepsTheFirstEntry) {
  auto dir = Open();
  ASSERT_NE(dir, nullptr);
  std::vector<ldapdir::Entry> entries;
  std::string error;
  // Reaching the limit counts as success: the search returns true with the one entry it was
  // allowed.
  EXPECT_TRUE(dir->Search(kDomain, "(objectClass=user)", {"sAMAccountName"}, 1, &entries, &error));
  EXPECT_EQ(entries.size(), 1u);
}

TEST_F(AgainstSlapd, StoppedServerGivesNoConnection) {
  const std::string uri = slapd.uri();
  slapd.Stop();
  std::string error;
  // The failure comes from Open itself and not from a first search, so Open has to reach the
  // server.
  EXPECT_EQ(Directory::Open(At(uri), &error), nullptr);
}

TEST_F(AgainstSlapd, GssapiWithoutATicketDoesNotFallBackToAnonymous) {
  DirectorySettings s = At(slapd.uri());
  s.saslMech = "GSSAPI";
  testsupport::TempDir dir;
  // Points to a ticket cache that does not exist, so a ticket of whoever runs the tests is not
  // used. The same server accepts a connection without saslMech, so a null here means there was no
  // fallback.
  testsupport::ScopedEnv cache("KRB5CCNAME", ("FILE:" + (dir / "none").string()).c_str());
  std::string error;
  EXPECT_EQ(Directory::Open(s, &error), nullptr);
}

TEST(DirectoryWithoutRootDse, FirstNamingContext) {
  SlapdPeer slapd(false);
  if (!slapd.ok()) GTEST_SKIP() << "slapd could not be started";
  std::string error;
  auto dir = Directory::Open(At(slapd.uri()), &error);
  ASSERT_NE(dir, nullptr) << error;
  EXPECT_EQ(dir->DefaultNamingContext(&error), kDomain);
}

TEST(Directory, ASilentServerIsLeftAfterTheTimeout) {
  // A loopback port that takes connections but never answers.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // No accept is needed: the system completes connections to a listening socket, and the client
  // then waits for an answer that never comes.
  ASSERT_EQ(listen(fd, 4), 0);
  // The port was left at 0 for bind, so the system chose one; this reads it back for the uri.
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  DirectorySettings s = At("ldap://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
  // One second instead of the default 5, so the test is over soon.
  s.timeoutSeconds = 1;
  s.networkTimeoutSeconds = 1;
  std::string error;
  EXPECT_EQ(Directory::Open(s, &error), nullptr);
  close(fd);
}

}  // namespace
