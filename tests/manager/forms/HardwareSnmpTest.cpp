// The unit window's SNMP pane with the real browser control, created by its identifier from
// the registered library, walking snmpd on a loopback port.

#include <gtest/gtest.h>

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

class HardwareSnmp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peer.Start("lt-unit", true); }
  static void TearDownTestSuite() { peer.Stop(); }
  void SetUp() override {
    if (!peer) GTEST_SKIP() << "snmpd not available";
    strings::SetLanguageOverride(strings::Language::kEnglish);
    reg::CloseRegistry();
    ASSERT_EQ(controls::RegisterServer(ZV_SNMPBROWSER, controls::kModeRegister),
              controls::kRegistered);
    path_ = (db_dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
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
  services.createWmi = [](long* error) {
    *error = 429;
    return std::unique_ptr<com::WMIBrowser>();
  };
  manager::frmHardware form(services);
  ASSERT_NE(form.SNMPBrowserControl(), nullptr);
  form.resize(10575 / 15, 9855 / 15);
  form.show();
  form.Shown().tag = "1";
  form.zvButton2_Click(3);
  QApplication::processEvents();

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
  ASSERT_EQ(controls::RegisterServer(ZV_WMIBROWSER, controls::kModeRegister),
            controls::kRegistered);
  if (nettools::PingHost("127.0.0.1").Status != 0) GTEST_SKIP() << "no ICMP echo here";
  manager::HardwareServices services;
  services.database = [this] { return db_.get(); };
  services.install = [](std::string_view) {};
  int pings = 0;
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

}  // namespace
