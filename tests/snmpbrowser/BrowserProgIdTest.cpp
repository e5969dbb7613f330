// The control library by its programmatic identifier, against snmpd on a loopback port
// (the library's own copy of the request settings reads the port from the environment).
#include <gtest/gtest.h>

#include "common/controls/m_zvControl.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/registry/Registry.h"
#include "snmpbrowser/Record.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the browser object, created by its programmatic identifier, against one agent that the
// whole suite shares. SetUp skips the test if that agent did not start; otherwise it closes the
// registry and registers the control before it creates the object. The tests then compare what the
// host calls return with what the agent is expected to serve, and Text turns the record's variant
// fields into strings for that.
std::string Text(const dat::Variant& v) {
  std::string s;
  v.ToText(&s);
  return s;
}

class BrowserByProgId : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peer.Start("public", true); }
  static void TearDownTestSuite() { peer.Stop(); }
  void SetUp() override {
    if (!peer) GTEST_SKIP() << "snmpd not available";
    reg::CloseRegistry();
    ASSERT_EQ(controls::RegisterServer(ZV_SNMPBROWSER, controls::kModeRegister),
              controls::kRegistered);
    long error = 0;
    browser = com::CreateObject<com::SNMPBrowser>("zvSNMPBrowser.SNMPBrowser", &error);
    // A fatal failure here keeps the test body from running, so the tests use browser without
    // checking it again.
    ASSERT_TRUE(browser) << error;
  }
  void TearDown() override { browser.reset(); }
  static inline snmptest::SuitePeer peer;
  std::unique_ptr<com::SNMPBrowser> browser;
};

TEST_F(BrowserByProgId, HostRecordOfTheLocalAgent) {
  bool res = false;
  snmpbrowser::Record r = browser->GetHostSNMPInfo("127.0.0.1", "", res);
  EXPECT_TRUE(res);
  EXPECT_EQ(Text(r.SNMPCommunity), "public");
  EXPECT_EQ(Text(r.MIBLocation), "Test rack 7");
  EXPECT_FALSE(browser->GetDataFile().empty());
  EXPECT_EQ(browser->GetDataFile().rfind("root|P|127.0.0.1|K|", 0), 0u);

  // The same record is assigned again, so a refused community has to give empty fields and not
  // those of the answer before.
  r = browser->GetHostSNMPInfo("127.0.0.1", "not-this-one", res);
  EXPECT_FALSE(res);
  EXPECT_EQ(Text(r.SNMPCommunity), "");
  EXPECT_EQ(Text(r.MIBDescription), "");
  r = browser->GetHostSNMPInfo("", "", res);
  EXPECT_FALSE(res);
  EXPECT_TRUE(r.SNMPCommunity.IsEmpty());
  EXPECT_EQ(browser->GetSingleSNMPValue("1.3.6.1.2.1.1.77.0", "127.0.0.1", ""), "");
  EXPECT_EQ(browser->GetSingleSNMPValue("1.3.6.1.2.1.1.5.0", "127.0.0.1", ""), "lt-test-host");
}

TEST_F(BrowserByProgId, PropertiesAcrossTwoObjectsOfTheThread) {
  auto second = com::CreateObject<com::SNMPBrowser>("zvSNMPBrowser.SNMPBrowser");
  ASSERT_TRUE(second);
  browser->SetAddOid("17");
  EXPECT_EQ(second->AddOid(), "17");
  browser->SetDetailView(true);
  // AddOid is shared by both objects, while DetailView stays with the object it was set on.
  EXPECT_FALSE(second->DetailView());
  second.reset();
  bool res = false;
  browser->AddHost("127.0.0.1", "public", res);
  EXPECT_TRUE(res);
  // Emptied because the value is not bound to this object.
  browser->SetAddOid("");
}

}  // namespace
