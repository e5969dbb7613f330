/*
 * Checks the account text read from a directory against an slapd server that belongs to each test.
 * The fixture points LDAPCONF at a file naming that server, the calls return ";name|value" entries
 * in one string, and the display name goes to Info slot 38. Time zone and language are fixed
 * because the last login is written as local text.
 */
#include "agent/collectors/ADUserInfo.h"

#include <ctime>

#include "platform/sysinfo/SystemFacts.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/platform/ldap/SlapdPeer.h"

namespace {

using collectortest::CollectorTest;

// The order of the entries is checked along with their values, since the whole string is compared.
constexpr char kOla[] =
    ";First Name|Ola;Last Name|Nordmann;Description|Accounts payable;Title|Controller"
    ";Office|Floor 2;Department|Finance;Company|Zenvolta;Phone Number|+47 22 00 00 01"
    ";Telephone Home|+47 22 00 00 02;Telephone Mobile|+47 900 00 001"
    ";Fax Number|+47 22 00 00 03;Email Address|ola@zenvolta.test"
    ";Web Page|http://www.zenvolta.test/ola;Street|Storgata 1;P.O. Box|123;City|Oslo"
    ";State/Province|Viken;ZIP/Postal Code|0155;Last Login|6/1/2025 12:00:00 PM";

class DirectoryUser : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    // Makes the C library read TZ again, which the member below has already set to UTC.
    tzset();
    if (!slapd.ok()) GTEST_SKIP() << "slapd could not be started";
    testsupport::WriteFile(conf / "ldap.conf", "URI " + slapd.uri() + "\nBASE dc=unused\n");
  }
  void TearDown() override {
    CollectorTest::TearDown();
    tzset();
  }
  testsupport::ScopedEnv tz{"TZ", "UTC"};
  testsupport::SlapdPeer slapd;
  testsupport::TempDir conf;
  // Has to be declared after conf, whose path it uses when it is constructed.
  testsupport::ScopedEnv ldapConf{"LDAPCONF", (conf / "ldap.conf").c_str()};
};

TEST_F(DirectoryUser, NineteenEntriesAndTheDisplayName) {
  EXPECT_EQ(agent::DirectoryUserInfo(state, "ola"), kOla);
  EXPECT_EQ(Slot(38), "Ola Nordmann");
}

TEST_F(DirectoryUser, LastLoginInTheNorwegianForm) {
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  const std::string info = agent::DirectoryUserInfo(state, "ola");
  // The last semicolon starts the last entry, so only the login time is compared.
  EXPECT_EQ(info.substr(info.rfind(';')), ";Last Login|01.06.2025 12:00:00");
}

// The postal code is missing altogether, name included, while attributes without a value keep
// their name before an empty text.
TEST_F(DirectoryUser, SeveralValuesDropOnlyTheirEntry) {
  EXPECT_EQ(agent::DirectoryUserInfo(state, "per"),
            ";First Name|Per;Last Name|Hansen;Description|;Title|;Office|;Department|;Company|"
            ";Phone Number|;Telephone Home|;Telephone Mobile|;Fax Number|;Email Address|"
            ";Web Page|;Street|;P.O. Box|;City|Bergen;State/Province|Vestland;Last Login|");
  EXPECT_EQ(Slot(38), "Per Hansen");
}

TEST_F(DirectoryUser, NoMatchLeavesTheFullName) {
  // The marker shows that a search without a match does not touch the slot.
  state.Info[38] = dat::Variant("Before");
  EXPECT_EQ(agent::DirectoryUserInfo(state, "nobody"), "");
  // Unescaped, this name would match the account "anna".
  EXPECT_EQ(agent::DirectoryUserInfo(state, "a*)(cn=*"), "");
  EXPECT_EQ(Slot(38), "Before");
}

TEST_F(DirectoryUser, TheLoggedOnUser) {
  const std::string info = agent::GetDirectoryUserInfo(state);
  // The 28 characters are 12 for the first entry, 11 for ";Last Name|" and 5 of the name itself.
  EXPECT_EQ(info.substr(0, 28), ";First Name|;Last Name|Runne");
  EXPECT_EQ(Slot(38), "Runner of the Tests");
}

TEST_F(DirectoryUser, NoDirectoryGivesNothing) {
  state.Info[38] = dat::Variant("Before");
  // Two failures are tried: a configured server that no longer answers, then a configuration file
  // that does not exist.
  slapd.Stop();
  EXPECT_EQ(agent::DirectoryUserInfo(state, "ola"), "");
  testsupport::ScopedEnv none("LDAPCONF", (conf / "missing.conf").c_str());
  EXPECT_EQ(agent::DirectoryUserInfo(state, "ola"), "");
  EXPECT_EQ(Slot(38), "Before");
}

TEST(DirectoryAccountName, WithoutDomainOrRealm) {
  EXPECT_EQ(agent::DirectoryAccountName("kari"), "kari");
  EXPECT_EQ(agent::DirectoryAccountName("ZENVOLTA\\kari"), "kari");
  EXPECT_EQ(agent::DirectoryAccountName("kari@ZENVOLTA.TEST"), "kari");
  EXPECT_EQ(agent::DirectoryAccountName(""), "");
}

}  // namespace
