// The router monitor against snmpd on a loopback port, through the SNMP browser object made by
// its programmatic identifier.

#include "common/controls/m_zvControl.h"
#include "common/ui/Prompt.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "tests/manager/commands/CommandFixture.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/RegistryEnvironment.h"

namespace cmdtest {
namespace {

// PC7 becomes a router by its OS text, and its stored community has to equal the one snmpd is
// started with, or the request would go unanswered.
class MonitorSnmpdTest : public CommandTest {
 public:
  void SetUp() override {
    CommandTest::SetUp();
    snmptest::SnmpdConfig config;
    config.community = "lt-router";
    config.extraConfig = "override .1.3.6.1.4.1.9.3.6.1.0 integer 7\n";
    // Starts the override module alone, so the agent's answer for the identifier above is the
    // fixed 7.
    config.extraArgs = {"-I", "override"};
    peer_.reset(snmptest::StartLibraryPeer(dir_.path(), config, 600));
    // A null pointer means there is no running snmpd; the skip also keeps the test body from
    // running with an empty peer_.
    if (!peer_) GTEST_SKIP() << "snmpd not available";
    ASSERT_EQ(controls::RegisterServer(ZV_SNMPBROWSER, controls::kModeRegister),
              controls::kRegistered);
    main_.RegisterStubs();
    env_.snmpBrowser = commands::CreateSnmpBrowser;
    SetField("PC7", "OS", jet::Value("cisco IOS Software, C2600"));
    SetField("PC7", "SNMPCommunity", jet::Value("lt-router"));
  }
  std::unique_ptr<snmptest::SnmpdPeer> peer_;
};

TEST_F(MonitorSnmpdTest, AnAnsweringRouterGetsTheMonitorAndASilentOneTheMessage) {
  RunId(1446, KeyOf("PC7"));
  EXPECT_EQ(main_.ChildFormName(Holder::kMiddle), "frmCiscoCPUMon") << log_.Text();
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.UnitIP 127.0.0.1"));
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.Caption PC7"));
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.UnitCommunity lt-router"));
  EXPECT_EQ(log_.Count("frmCiscoCPUMon.StartCPUMon"), 1);
  EXPECT_FALSE(main_.splitterVisible.at(Splitter::kUnits));
  EXPECT_TRUE(main_.prompt.asked().empty());

  peer_.reset();  // snmpd down
  // A monitor left loaded would be reset instead of attached, and hosted would keep its name; both
  // are cleared so that the second run starts like the first.
  main_.UnloadAll();
  main_.splitterVisible[Splitter::kUnits] = true;
  log_.lines.clear();
  RunId(1446, KeyOf("PC7"));
  EXPECT_EQ(LastQuestion().text, Res(902) + " PC7");
  EXPECT_EQ(LastQuestion().style, ui::kVbOkOnly | ui::kVbCritical);
  EXPECT_TRUE(main_.hosted.empty());
  EXPECT_TRUE(main_.splitterVisible.at(Splitter::kUnits));
  // The community works as a password, so it must not appear in the log after the failed request.
  EXPECT_EQ(ErrLog().find("lt-router"), std::string::npos);
}

}  // namespace
}  // namespace cmdtest
