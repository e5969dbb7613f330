// The unit window's SNMP pane with the real browser control, created by its identifier from
// the registered library, walking snmpd on a loopback port.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>

#include "common/controls/m_zvControl.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmHardware.h"
#include "manager/nettools/m_ICMP.h"
#include "platform/registry/Registry.h"
#include "snmpbrowser/Record.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/snmpbrowser/SnmpdPeer.h"

namespace {

// Drives the unit window's SNMP and WMI panes with real browser controls and checks both what they
// show and what reaches the database. The fixture starts one snmpd peer for the suite, registers
// the SNMP control before a window is built, and writes a unit row that points at 127.0.0.1. Each
// test fills HardwareServices, builds the form, puts the unit's ID in Shown().tag and then clicks
// a pane's tab, in that order. The last test needs no peer: it sends an over-deep stored tree
// through the same steps.
class HardwareSnmp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peer.Start("lt-unit", true); }
  static void TearDownTestSuite() { peer.Stop(); }
  void SetUp() override {
    // A skip here also skips the test body, but TearDown still runs, so TearDown may not rely on
    // db_ being open.
    if (!peer) GTEST_SKIP() << "snmpd not available";
    strings::SetLanguageOverride(strings::Language::kEnglish);
    reg::CloseRegistry();
    ASSERT_EQ(controls::RegisterServer(ZV_SNMPBROWSER, controls::kModeRegister),
              controls::kRegistered);
    path_ = (db_dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    // The community matches the text the peer was started with. SNMPData holds a marker that a
    // successful walk must replace.
    dbtest::AddRows(path_, "Tabell1",
                    {{{"uGUID", "{A}"},
                      {"Datamaskinnavn", "PC-A"},
                      {"IPAdr", "127.0.0.1"},
                      {"SNMPCommunity", "lt-unit"},
                      {"SNMPData", "root|old"}}});
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  static inline snmptest::SuitePeer peer;
  testsupport::TempDir db_dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
};

TEST_F(HardwareSnmp, AWalkOfTheUnitIsStoredWithItsRow) {
  ui::ScriptedPrompt prompt;
  manager::HardwareServices services;
  services.database = [this] { return db_.get(); };
  services.prompt = &prompt;
  services.install = [](std::string_view) {};
  // The WMI browser is refused with a null pointer and an error number, so the form must come up
  // with the SNMP control alone.
  services.createWmi = [](long* error) {
    *error = 429;
    return std::unique_ptr<com::WMIBrowser>();
  };
  manager::frmHardware form(services);
  ASSERT_NE(form.SNMPBrowserControl(), nullptr);
  // Twips turned into pixels at 15 to one: 705 by 657.
  form.resize(10575 / 15, 9855 / 15);
  form.show();
  // The tag holds the ID as text and must be set before the click, which loads the pane for that
  // unit.
  form.Shown().tag = "1";
  form.zvButton2_Click(3);
  QApplication::processEvents();

  // Read back through the file path and not from the form, so the checks see what was really
  // written.
  const auto row = dbtest::ReadRows(path_, "SELECT * FROM Tabell1 WHERE ID = 1")[0];
  const std::string data = row.at("SNMPData").ToText();
  EXPECT_EQ(data.rfind("root|", 0), 0u) << data.substr(0, 60);
  EXPECT_NE(data, "root|old");
  const snmpbrowser::Record rec = form.SNMPBrowserControl()->GetSNMPRecord();
  EXPECT_EQ(row.at("SystemStatus").ToText(), std::to_string(rec.SystemStatus));
  EXPECT_EQ(row.at("SNMPClient").ToText(), std::to_string(rec.SNMPClient));
  EXPECT_EQ(data, form.SNMPBrowserControl()->GetDataFile());
  const QImage shot = form.grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(
      (testsupport::ArtifactsDir() / "frmHardware-snmp-live-en.png").string())));
}

TEST_F(HardwareSnmp, TheWmiPaneConnectsToThisPcOnceItAnswersTheEcho) {
  // The fixture registers the SNMP control only; this test needs the WMI one as well before the
  // form is built.
  ASSERT_EQ(controls::RegisterServer(ZV_WMIBROWSER, controls::kModeRegister),
            controls::kRegistered);
  if (nettools::PingHost("127.0.0.1").Status != 0) GTEST_SKIP() << "no ICMP echo here";
  manager::HardwareServices services;
  services.database = [this] { return db_.get(); };
  services.install = [](std::string_view) {};
  int pings = 0;
  // Counts the echoes while still sending real ones, so the second visit to the pane can be shown
  // to send none.
  services.ping = [&pings](const std::string& address) {
    ++pings;
    return nettools::PingHost(address).Status;
  };
  manager::frmHardware form(services);
  ASSERT_NE(form.WMIBrowserControl(), nullptr);
  form.resize(10575 / 15, 9855 / 15);
  form.show();
  form.Shown().tag = "1";
  form.zvButton2_Click(5);
  QApplication::processEvents();
  EXPECT_EQ(form.WMIBrowserControl()->host(), "127.0.0.1");
  form.zvButton2_Click(0);
  form.zvButton2_Click(5);
  EXPECT_EQ(pings, 1);  // the same host stays connected
  const QImage shot = form.grab().toImage();
  ASSERT_TRUE(shot.save(QString::fromStdString(
      (testsupport::ArtifactsDir() / "frmHardware-wmi-live-en.png").string())));
}

// A stored tree text whose chain runs 200 000 levels deep (the text comes from devices on the
// network): the pane shows the tree cut at the depth the control keeps, and neither clearing
// it for another unit nor closing the window brings the manager down.
TEST(HardwareSnmpStored, ADeepStoredTreeIsCutAndTheWindowSurvivesItsClearAndClose) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  reg::CloseRegistry();
  ASSERT_EQ(controls::RegisterServer(ZV_SNMPBROWSER, controls::kModeRegister),
            controls::kRegistered);
  // Each line reads parent, key, text, image. Line i hangs n(i) under n(i-1), so every node goes
  // one level deeper.
  std::string deep = "root|P|n0|K|n0|T||I|\r\n";
  for (int i = 1; i < 200000; ++i) {
    deep += "n" + std::to_string(i - 1) + "|P|n" + std::to_string(i) + "|K|n" + std::to_string(i) +
            "|T||I|\r\n";
  }
  testsupport::TempDir dir;
  const std::string path = (dir / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  // Addresses that fail the IPv4 test: no walk, the stored tree is shown.
  dbtest::AddRows(
      path, "Tabell1",
      {{{"uGUID", "{A}"}, {"IPAdr", "10.0.0"}, {"SNMPData", deep}},
       {{"uGUID", "{B}"}, {"IPAdr", "10.0.1"}, {"SNMPData", "root|P|b|K|b|T||I|\r\n"}}});
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(ws.OpenDatabase(path, &db).ok());
  manager::HardwareServices services;
  services.database = [&db] { return db.get(); };
  services.install = [](std::string_view) {};
  {
    // The form has a block of its own, so its destruction, with the deep tree loaded, is part of
    // what is tested.
    manager::frmHardware form(services);
    ASSERT_NE(form.SNMPBrowserControl(), nullptr);
    form.resize(10575 / 15, 9855 / 15);
    form.show();
    form.Shown().tag = "1";
    form.zvButton2_Click(3);
    QApplication::processEvents();
    const std::string shown = form.SNMPBrowserControl()->GetDataFile();
    // 32 lines are kept, n0 to n31; n32 is the first node cut.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 32);
    EXPECT_NE(shown.find("|P|n31|K|"), std::string::npos);
    EXPECT_EQ(shown.find("|P|n32|K|"), std::string::npos);
    const QImage shot = form.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(
        (testsupport::ArtifactsDir() / "frmHardware-snmp-deep-en.png").string())));
    form.zvButton2_Click(0);
    form.Shown().tag = "2";
    form.zvButton2_Click(3);
    QApplication::processEvents();
    // Unit 2's tree has replaced the deep one. Since no walk was made, the node's text gains "
    // [Offline]".
    EXPECT_EQ(form.SNMPBrowserControl()->GetDataFile(), "root|P|b|K|b [Offline]|T||I|\r\n");
    // Loads the deep tree again, so that the window closes while holding it.
    form.Shown().tag = "1";
    form.zvButton2_Click(3);
    QApplication::processEvents();
  }
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
