// The monitors through the browser objects made by their programmatic identifiers: the router
// against snmpd on a loopback port, the PC against a WMI fixture standing for this machine.

#include "common/controls/m_zvControl.h"
#include "common/ui/Prompt.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "tests/manager/commands/CommandFixture.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/RegistryEnvironment.h"

namespace cmdtest {
namespace {

// Takes the whole way from the stored unit to a real SNMP answer: an snmpd run by the test, the
// registered browser object, and PC7 turned into a router by its OS text.
class MonitorSnmpdTest : public CommandTest {
 public:
  void SetUp() override {
    CommandTest::SetUp();
    snmptest::SnmpdConfig config;
    config.community = "lt-router";
    // Makes the agent answer 7 for this identifier, whatever it would say by itself; "-I override"
    // has it start just the module that reads this line.
    config.extraConfig = "override .1.3.6.1.4.1.9.3.6.1.0 integer 7\n";
    config.extraArgs = {"-I", "override"};
    peer_.reset(snmptest::StartLibraryPeer(dir_.path(), config, 600));
    // A skip in SetUp also skips the test body, so the body does not run with an empty peer_.
    if (!peer_) GTEST_SKIP() << "snmpd not available";
    // The browser object is made by its programmatic identifier, which has to be registered first.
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
  main_.UnloadAll();
  // The first run hid this splitter. It is shown again so that the check below can tell that a
  // router without an answer leaves the panes alone.
  main_.splitterVisible[Splitter::kUnits] = true;
  log_.lines.clear();
  RunId(1446, KeyOf("PC7"));
  EXPECT_EQ(LastQuestion().text, Res(902) + " PC7");
  EXPECT_EQ(LastQuestion().style, ui::kVbOkOnly | ui::kVbCritical);
  EXPECT_TRUE(main_.hosted.empty());
  EXPECT_TRUE(main_.splitterVisible.at(Splitter::kUnits));
  EXPECT_EQ(ErrLog().find("lt-router"), std::string::npos);
}

class MonitorWmiTest : public CommandTest {
 public:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(controls::RegisterServer(ZV_WMIBROWSER, controls::kModeRegister),
              controls::kRegistered);
    main_.RegisterStubs();
    env_.wmiBrowser = commands::CreateWmiBrowser;
  }
  // A fixture of this machine whose operating system has that language.
  void Language(int code) {
    const auto file = dir_ / ("wmi-" + std::to_string(code) + ".txt");
    testsupport::WriteFile(file, "[root\\cimv2:Win32_OperatingSystem]\nOSLanguage : u32 = " +
                                     std::to_string(code) + "\n");
    // make_unique would run before the assignment drops the old object. The old one's destructor
    // would then undo the new value, so it has to go first.
    fixture_.reset();  // the old one puts back what it found
    fixture_ = std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_WMI_FIXTURE", file.c_str());
  }
  std::unique_ptr<testsupport::ScopedEnv> fixture_;
};

TEST_F(MonitorWmiTest, ThePerformanceMonitorTakesTheCounterLanguageOfNorwegianOnly) {
  Language(1044);
  RunId(1446, KeyOf("PC7"));
  EXPECT_EQ(main_.ChildFormName(Holder::kMiddle), "frmpdh") << log_.Text() << ErrLog();
  EXPECT_TRUE(log_.Has("frmpdh.CounterLanguage NO"));
  EXPECT_EQ(log_.Count("frmpdh.StartPerfMon"), 1);

  // The monitor of the first run is still loaded, so this run resets it. 1053 sets no language,
  // and the "NO" from 1044 stays.
  Language(1053);
  log_.lines.clear();
  RunId(1446, KeyOf("PC7"));
  EXPECT_TRUE(log_.Has("frmpdh.ResetCounters")) << log_.Text();
  EXPECT_FALSE(log_.Has("CounterLanguage"));
  EXPECT_EQ(main_.Stub("frmpdh")->language, "NO");
  EXPECT_TRUE(main_.prompt.asked().empty());
}

}  // namespace
}  // namespace cmdtest
