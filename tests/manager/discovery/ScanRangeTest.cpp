#include "manager/discovery/ScanRange.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/discovery/BrowserObjects.h"
#include "common/discovery/UnitFields.h"
#include "common/strings/StringTables.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "snmpbrowser/Record.h"
#include "tests/common/db/Damage.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/platform/sysinfo/IcmpCounters.h"
#include "tests/platform/sysinfo/NetNamespace.h"

namespace {

using mdiscovery::DiscoveryView;

class FakeView : public DiscoveryView {
 public:
  std::string octets[8] = {"127", "0", "0", "1", "127", "0", "0", "3"};
  bool agentsOnly = false, newOnly = false, statusOnly = false;
  std::vector<std::string> lines, messages;
  std::string caption = "&Close";
  bool busy = false;
  std::function<void()> onDoEvents;

  bool LoginAsCurrentUser() const override { return false; }
  std::string WmiUser() const override { return "admin"; }
  std::string WmiPassword() const override { return "pw"; }
  std::string Community() const override { return "public"; }
  bool AgentsOnly() const override { return agentsOnly; }
  bool NewUnitsOnly() const override { return newOnly; }
  bool StatusOnly() const override { return statusOnly; }
  std::string Octet(int i) const override { return octets[i]; }
  void ClearList() override { lines.clear(); }
  void AddListLine(const std::string& t) override { lines.push_back(t); }
  void AppendToLastLine(const std::string& t) override { lines.back() += t; }
  void SetStatusText(const std::string&) override {}
  void SetProgress(int, int) override {}
  void SetCloseCaption(const std::string& c) override { caption = c; }
  void SetBusyPointer(bool b) override {
    busy = b;
    order.push_back(b ? "busy" : "pointer");
  }
  void ShowMessage(const std::string& t, Icon) override {
    messages.push_back(t);
    order.push_back("box");
  }
  void DoEvents() override {
    if (onDoEvents) onDoEvents();
  }
  void RefreshIcons() override { ++iconRefreshes; }
  void EndApplication() override { ++ended; }
  void Beep() override {
    ++beeps;
    order.push_back("beep");
  }
  int ended = 0, beeps = 0, iconRefreshes = 0;
  std::vector<std::string> order;
};

// SNMP answers for 127.0.0.2 with a name; WMI never answers.
class FakeBrowsers : public mdiscovery::ScanBrowsers {
 public:
  std::map<std::string, dat::Variant> record;
  bool throwOnSnmp = false;
  void SnmpClear() override {}
  bool SnmpHostInfo(const std::string& address, const std::string&,
                    discovery::MemberReader* r) override {
    if (throwOnSnmp) throw std::runtime_error("Overflow");
    if (address != "127.0.0.2") return false;
    *r = [this](std::string_view name, dat::Variant* out) {
      const auto it = record.find(std::string(name));
      *out = it == record.end() ? dat::Variant(std::string()) : it->second;
      return true;
    };
    return true;
  }
  std::string SnmpDataFile() override { return "tree"; }
  std::int16_t SnmpSystemState(std::int16_t, const std::string&, const std::string& community,
                               bool* answered) override {
    *answered = community == "private";
    return 3;
  }
  // WMI answers for 127.0.0.3 when wmiAnswers is set; the calls are noted in steps.
  bool wmiAnswers = false;
  std::vector<std::string>* steps = nullptr;
  bool WmiHostInfo(const std::string& address, const std::string&, const std::string&,
                   discovery::MemberReader* r) override {
    if (!wmiAnswers || address != "127.0.0.3") return false;
    if (steps) steps->push_back("wmi");
    *r = [](std::string_view name, dat::Variant* out) {
      *out = dat::Variant(std::string(name == "OS" ? "Windows 10 Pro" : ""));
      return true;
    };
    return true;
  }
  std::string InstalledSoftware(const std::string&, const std::string&, const std::string&,
                                bool* a) override {
    if (steps && wmiAnswers) steps->push_back("software");
    *a = false;
    return {};
  }
  std::string WmiClassList(const std::string&, const std::string&, const std::string&,
                           const std::string&, bool* a) override {
    *a = false;
    return {};
  }
};

class ScanNamespace : public ::testing::Test {
 public:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ns_ = std::make_unique<testsupport::ScopedNetNamespace>("scan");
    if (!ns_->ok()) GTEST_SKIP() << "network namespaces not permitted";
    ASSERT_TRUE(ns_->Enter());
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &units_, jet::kOpenDynaset).ok());
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Messages", &messages_, jet::kOpenDynaset).ok());
    services_.browsers = [this] {
      auto b = std::make_unique<FakeBrowsers>();
      b->record = {{"Datamaskinnavn", dat::Variant("snmphost")}};
      b->throwOnSnmp = throwOnSnmp_;
      b->wmiAnswers = wmiAnswers_;
      b->steps = &steps_;
      return std::unique_ptr<mdiscovery::ScanBrowsers>(std::move(b));
    };
    services_.hostName = [](const std::string& a) { return "name-" + a; };
    services_.remoteUser = [](const std::string&) { return std::string(); };
    services_.macAddress = [](const std::string&) { return std::string(); };
    services_.macVendor = [](const std::string&) { return std::string(); };
    services_.errorLog = [this](const std::string& l) { log_.push_back(l); };
  }
  void TearDown() override {
    units_.reset();
    messages_.reset();
    db_.reset();
    ns_.reset();
    strings::SetLanguageOverride(std::nullopt);
  }
  long Scan() {
    const long before = testsupport::EchoRequestsSent();
    mdiscovery::ScanRange(view_, state_, services_, *db_, *units_, *messages_);
    return testsupport::EchoRequestsSent() - before;
  }
  std::vector<dbtest::Row> Units() { return dbtest::ReadRows(path_, "SELECT * FROM Tabell1"); }
  void ExpectEnded() {
    EXPECT_FALSE(state_.ScanRunning);
    EXPECT_EQ(view_.caption, "&Close");
    EXPECT_FALSE(view_.busy);
  }

  std::unique_ptr<testsupport::ScopedNetNamespace> ns_;
  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> units_, messages_;
  FakeView view_;
  mdiscovery::ScanState state_;
  mdiscovery::ScanServices services_;
  std::vector<std::string> log_;
  bool throwOnSnmp_ = false;
  bool wmiAnswers_ = false;
  std::vector<std::string> steps_;
};

TEST_F(ScanNamespace, RangeIsPingedAndSaved) {
  EXPECT_EQ(Scan(), 3);
  ASSERT_EQ(view_.lines.size(), 3u);
  EXPECT_EQ(view_.lines[0], "127.0.0.1 - Saved");
  EXPECT_EQ(view_.lines[2], "127.0.0.3 - Saved");
  EXPECT_EQ(view_.messages, std::vector<std::string>{"Finished!"});
  ExpectEnded();
  EXPECT_TRUE(state_.TreeRefreshNeeded);
  const auto rows = Units();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].at("Datamaskinnavn").ToText(), "name-127.0.0.1");
  EXPECT_EQ(rows[0].at("SNMPStat").ToText(), "0");
  EXPECT_EQ(rows[0].at("WBEMStat").ToText(), "0");
  EXPECT_EQ(rows[1].at("Datamaskinnavn").ToText(), "snmphost");
  EXPECT_EQ(rows[1].at("SNMPStat").ToText(), "2");
  EXPECT_EQ(rows[1].at("SNMPData").ToText(), "tree");
  EXPECT_EQ(rows[1].at("SNMPCommunity").ToText(), "public");
  EXPECT_TRUE(log_.empty());
}

// The WMI host record is merged after the window's events have run once; its OS text reaches
// the unit.
TEST_F(ScanNamespace, TheWmiMergeLetsTheWindowsEventsRunFirst) {
  wmiAnswers_ = true;
  view_.onDoEvents = [this] {
    if (!steps_.empty() && steps_.back() == "wmi") steps_.push_back("events");
  };
  Scan();
  EXPECT_EQ(steps_, (std::vector<std::string>{"wmi", "events", "software"}));
  const auto rows = Units();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].at("OS").ToText(), "Windows 10 Pro");
  EXPECT_EQ(rows[2].at("WBEMStat").ToText(), "0") << "the software call did not answer";
}

TEST_F(ScanNamespace, BadAndBackwardsRangesSendNothing) {
  view_.octets[3] = "300";
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(view_.messages.back(), "Error! Specify IP Address range to be scanned.");
  EXPECT_FALSE(state_.ScanRunning);
  view_.octets[3] = "6";
  view_.octets[7] = "2";
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(view_.messages.back(), "Finished!");
  ExpectEnded();
  EXPECT_TRUE(Units().empty());
}

TEST_F(ScanNamespace, AgentsOnlyAndNewOnly) {
  view_.agentsOnly = true;
  EXPECT_EQ(Scan(), 3);
  ASSERT_EQ(view_.lines.size(), 3u);
  EXPECT_EQ(view_.lines[0], "127.0.0.1") << "listed, not saved";
  EXPECT_EQ(view_.lines[1], "127.0.0.2 - Saved");
  EXPECT_EQ(Units().size(), 1u);
  view_.agentsOnly = false;
  view_.newOnly = true;
  EXPECT_EQ(Scan(), 2) << "the stored 127.0.0.2 is not pinged";
  EXPECT_EQ(Units().size(), 3u);
}

TEST_F(ScanNamespace, StopEndsTheStepsAndStatusOnlyRefreshes) {
  view_.onDoEvents = [this] {
    if (!view_.lines.empty()) state_.ScanRunning = false;
  };
  EXPECT_EQ(Scan(), 1) << "the addresses after Stop are not pinged";
  EXPECT_EQ(view_.lines.size(), 1u);
  EXPECT_EQ(view_.messages.back(), "Finished!");
  ExpectEnded();
  view_.onDoEvents = nullptr;

  dbtest::AddRows(path_, "Tabell1",
                  {{{"IPAdr", jet::Value::Text("127.0.0.9")},
                    {"SNMPClient", jet::Value::Long(1)},
                    {"SNMPCommunity", jet::Value::Text("private")},
                    {"SystemStatus", jet::Value::Long(1)}}});
  view_.statusOnly = true;
  EXPECT_EQ(Scan(), 1) << "only the row with an agent";
  const auto rows = Units();
  EXPECT_EQ(rows.back().at("SystemStatus").ToText(), "3");
  EXPECT_EQ(view_.iconRefreshes, 1);
  ExpectEnded();
}

// Stop does not interrupt the status-only pass: every row with an agent that answers is
// refreshed, and only the caption changes.
TEST_F(ScanNamespace, StopDoesNotInterruptTheStatusOnlyPass) {
  dbtest::AddRows(path_, "Tabell1",
                  {{{"IPAdr", jet::Value::Text("127.0.0.8")},
                    {"SNMPClient", jet::Value::Long(1)},
                    {"SNMPCommunity", jet::Value::Text("private")},
                    {"SystemStatus", jet::Value::Long(1)}},
                   {{"IPAdr", jet::Value::Text("127.0.0.9")},
                    {"SNMPClient", jet::Value::Long(2)},
                    {"SNMPCommunity", jet::Value::Text("private")},
                    {"SystemStatus", jet::Value::Long(1)}}});
  view_.statusOnly = true;
  view_.onDoEvents = [this] { state_.ScanRunning = false; };
  EXPECT_EQ(Scan(), 2);
  ASSERT_EQ(view_.lines.size(), 2u);
  EXPECT_EQ(view_.lines[1], "127.0.0.9 - Saved");
  for (const auto& row : Units()) EXPECT_EQ(row.at("SystemStatus").ToText(), "3");
  EXPECT_EQ(view_.messages.back(), "Finished!");
  ExpectEnded();
}

// More than 50 unexpected errors in one save: the critical box names the error log, the
// program is ended, and nothing of that save is stored nor any later address looked at.
TEST_F(ScanNamespace, TooManySaveErrorsEndTheProgram) {
  services_.programFolder = "/opt/lumitax/manager/";
  // Most columns missing: every write of one of them is an error.
  units_.reset();
  ASSERT_TRUE(db_->OpenRecordset("SELECT Datamaskinnavn, MAC, IPAdr FROM Tabell1", &units_,
                                 jet::kOpenDynaset)
                  .ok());
  EXPECT_EQ(Scan(), 1) << "no address after the one whose save ended the program";
  EXPECT_EQ(view_.ended, 1);
  EXPECT_EQ(view_.messages, std::vector<std::string>{
                                "Several import-errors! Check /opt/lumitax/manager/manager.err"});
  EXPECT_EQ(view_.lines, std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(log_.size(), 50u) << "the 51st error is not logged";
  EXPECT_FALSE(state_.ScanRunning);
  EXPECT_TRUE(Units().empty());
}

// An error in the scan: the plain box with its text, then the default pointer, then the beep;
// the flag and the caption "Stop" stay for the next press of Stop to reset.
TEST_F(ScanNamespace, AnErrorLeavesTheFlagAndTheStopCaption) {
  throwOnSnmp_ = true;
  Scan();
  EXPECT_EQ(view_.messages, std::vector<std::string>{"Overflow"});
  const std::vector<std::string> tail(view_.order.end() - 3, view_.order.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"box", "pointer", "beep"}));
  EXPECT_TRUE(state_.ScanRunning);
  EXPECT_EQ(view_.caption, "Stop");
  EXPECT_FALSE(view_.busy);
}

// A units row that cannot be read partway through the status-only pass: the rows before it are
// refreshed, the rows from it on are neither pinged nor touched, and the read's error reaches the
// scan's handler as a plain box with the engine's text and a beep, without "Finished!".
TEST_F(ScanNamespace, AnUnreadableUnitsRowEndsTheStatusPassThroughTheHandler) {
  struct Case {
    // Position of the unreadable row among five, from 1; not the first, which keeps the units
    // from being opened at all.
    int damaged;
  };
  for (const Case c : {Case{3}, Case{5}}) {
    SCOPED_TRACE("damaged row " + std::to_string(c.damaged));
    view_.lines.clear();
    view_.messages.clear();
    view_.beeps = 0;
    view_.iconRefreshes = 0;
    units_.reset();
    messages_.reset();
    db_.reset();
    path_ = (dir_ / ("damaged" + std::to_string(c.damaged) + ".mdb")).string();
    dbtest::WriteFixture(path_, 0);
    std::vector<dbtest::Row> rows;
    for (int i = 1; i <= 5; ++i)
      rows.push_back({{"IPAdr", jet::Value::Text("127.0.0." + std::to_string(i))},
                      {"SNMPClient", jet::Value::Long(1)},
                      {"SNMPCommunity", jet::Value::Text("private")},
                      {"SystemStatus", jet::Value::Long(1)}});
    // The damaged row's long text is the only one of the table that spills over its page.
    rows[c.damaged - 1]["RegSoftware"] = jet::Value::Text(std::string(20000, 'x'));
    dbtest::AddRows(path_, "Tabell1", rows);
    ASSERT_TRUE(dbdamage::Damage(path_, dbdamage::Kind::kUnitLongText));
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &units_, jet::kOpenDynaset).ok());
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Messages", &messages_, jet::kOpenDynaset).ok());

    view_.statusOnly = true;
    EXPECT_EQ(Scan(), c.damaged - 1) << "only the rows before the damaged one are pinged";
    std::vector<std::string> saved;
    for (int i = 1; i < c.damaged; ++i)
      saved.push_back("127.0.0." + std::to_string(i) + " - Saved");
    EXPECT_EQ(view_.lines, saved);
    EXPECT_EQ(view_.messages,
              std::vector<std::string>{jet::ErrorText(jet::kUnrecognizedFormat, path_)});
    EXPECT_EQ(view_.beeps, 1);
    EXPECT_FALSE(view_.busy);
    EXPECT_EQ(view_.iconRefreshes, 0) << "the pass ends at the row, before the icons";
    EXPECT_EQ(view_.caption, "Stop");

    // The damaged row itself is left out of the read-back: the file cannot give it.
    const std::string states = testsupport::RunCommand(
        "sqlite3 '" + path_ + "' 'SELECT ID, SystemStatus FROM Tabell1 WHERE ID <> " +
        std::to_string(c.damaged) + " ORDER BY ID'");
    std::string expected;
    for (int i = 1; i <= 5; ++i) {
      if (i == c.damaged) continue;
      expected += std::to_string(i) + "|" + (i < c.damaged ? "3" : "1") + "\n";
    }
    EXPECT_EQ(states, expected);
  }
}

// Another program holds the write lock past the scan's wait: nothing is stored, no line says
// "Saved", and each refused save is a line of the error log.
TEST_F(ScanNamespace, EachRefusedSaveIsLogged) {
  const std::string path = path_;
  sqlite3* h = nullptr;
  dbtest::Child holder([&] {
    return sqlite3_open(path.c_str(), &h) == SQLITE_OK &&
           sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  });
  ASSERT_TRUE(holder.ok());
  jet::Workspace ws;
  ws.SetLockTimeout(100);
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::Recordset> units, messages;
  ASSERT_TRUE(ws.OpenDatabase(path_, &db).ok());
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset).ok());
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Messages", &messages, jet::kOpenDynaset).ok());
  mdiscovery::ScanRange(view_, state_, services_, *db, *units, *messages);
  ASSERT_EQ(view_.lines.size(), 3u);
  for (const std::string& line : view_.lines) EXPECT_EQ(line.find(" - Saved"), std::string::npos);
  ASSERT_EQ(log_.size(), 3u);
  for (const std::string& line : log_)
    EXPECT_NE(line.find(" Import-error: 3218 "), std::string::npos) << line;
  holder.Release();
  EXPECT_TRUE(Units().empty());
}

// The SNMP host record read by name as a late-bound caller reads it; the discovery program's
// copy trims the serial number and the manager's does not.
TEST(BrowserObjects, TheSnmpRecordByName) {
  snmpbrowser::Record record;
  snmpbrowser::ClearRecord(record);
  record.Serienummer = dat::Variant("  SN-7 ");
  record.Datamaskinnavn = dat::Variant("router1");
  record.SystemStatus = 2;
  record.SNMPClient = 3;
  const discovery::MemberReader reader = discovery::SnmpRecordReader(record);
  dat::Variant v;
  ASSERT_TRUE(reader("DATAMASKINNAVN", &v));
  std::string text;
  ASSERT_TRUE(v.ToText(&text));
  EXPECT_EQ(text, "router1");
  ASSERT_TRUE(reader("snmpclient", &v));
  EXPECT_EQ(v.integer(), 3);
  EXPECT_FALSE(reader("NoSuchMember", &v));
  for (auto copier : {discovery::Copier::kManager, discovery::Copier::kProgram}) {
    dat::UnitRecord fields;
    discovery::GetSNMPData(reader, fields, copier);
    ASSERT_TRUE(fields.Serienummer.ToText(&text));
    EXPECT_EQ(text, copier == discovery::Copier::kProgram ? "SN-7" : "  SN-7 ");
    EXPECT_EQ(fields.SystemStatus, 2);
    EXPECT_EQ(fields.SNMPClient, 3);
  }
  // Made by identifier with no class registered: both objects missing, every call answers
  // nothing.
  discovery::BrowserObjects none(nullptr, nullptr);
  discovery::MemberReader r;
  EXPECT_FALSE(none.SnmpHostInfo("10.77.0.4", "public", &r));
  EXPECT_FALSE(none.WmiHostInfo("10.77.0.4", "", "", &r));
  EXPECT_EQ(none.SnmpDataFile(), "");
}

}  // namespace
