/*
 * Checks how one discovered unit is saved: the values in the unit record and the scan are matched
 * to a row of Tabell1 or make a new one, and messages about it go to Messages. A test fills f_,
 * scan_ and options_, calls Save, and then reads the tables back through the file's path. Clock
 * and GUID source are replaced by hooks, so dates and identities can be compared exactly. A large
 * part of the tests concerns when a found value may replace a stored one, which depends on who
 * owns the row, on the kind of value and on the age of the last inventory.
 */
#include "common/discovery/DiscoverySave.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/units/CurrentUnitFields.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using discovery::SaveOutcome;
using jet::Value;

// 16 December 2026, 12:00.
const text::VbDate kNow = text::DateSerial(2026, 12, 16) + 0.5;

// Writes a date as the text that the kEnUs locale reads back, so tests can store an inventory date
// of a chosen age.
std::string DateText(text::VbDate d) {
  return text::FormatDate(d, text::DateForm::kGeneralDate, text::Locale::kEnUs);
}

// Keeps the database and both recordsets open across several saves, as the tests that save
// repeatedly need. Members are destroyed in reverse order of declaration, so the recordsets go
// before the database, the database before its workspace, and the directory last.
class discovery_save : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop, so it first releases the recordsets, then the
  // database, and moves on to a new file name. It clears the unit record but not scan_, options_
  // or failures_: what a test put there lasts into its next round.
  void SetUp() override {
    units_.reset();
    messages_.reset();
    db_.reset();
    path_ = (dir_ / ("Lumitax" + std::to_string(++files_) + ".mdb")).string();
    dbtest::WriteFixture(path_, 0);
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &units_, jet::kOpenDynaset).ok());
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Messages", &messages_, jet::kOpenDynaset).ok());
    units::ClearUnitRecord(f_);
    hooks_.now = [] { return kNow; };
    int n = 0;
    // The lambda owns its copy of the counter, so the numbering begins again with each SetUp and
    // the first new unit gets {GUID-1}.
    hooks_.newGuid = [n]() mutable { return "{GUID-" + std::to_string(++n) + "}"; };
    hooks_.failure = [this](int number, const std::string& d) {
      failures_.push_back(std::to_string(number) + " " + d);
    };
  }

  discovery::SaveResult Save() {
    return discovery::SaveDiscoveredUnit(*db_, *units_, *messages_, f_, scan_, options_, hooks_);
  }
  // Rows are added and read through the path, not through the open recordsets, so the checks see
  // what is really in the file.
  void AddUnit(const dbtest::Row& row) { dbtest::AddRows(path_, "Tabell1", {row}); }
  std::vector<dbtest::Row> Units() { return dbtest::ReadRows(path_, "SELECT * FROM Tabell1"); }
  std::vector<dbtest::Row> Messages() {
    return dbtest::ReadRows(path_, "SELECT * FROM Messages ORDER BY ID");
  }

  testsupport::TempDir dir_;
  int files_ = 0;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> units_, messages_;
  dat::UnitRecord f_;
  discovery::ScanValues scan_;
  discovery::SaveOptions options_;
  discovery::SaveHooks hooks_;
  std::vector<std::string> failures_;
};

TEST_F(discovery_save, WriteRuleTable) {
  // The default Value is Null, which the table below keeps apart from an empty text.
  const Value text = Value::Text("new"), empty = Value::Text(""), null;
  const std::string recent = DateText(kNow - 10), old = DateText(kNow - 40);
  // The two sides of the age limit: with nothing new to store, a value last inventoried exactly 30
  // days ago is kept, one of 31 days is replaced.
  const std::string day30 = DateText(kNow - 30), day31 = DateText(kNow - 31);
  // The numbers beside the rows are the rules in order: overwrite, refresh with a value, stored
  // Null, stored empty text, old inventory, and otherwise keep. A missing or unreadable date
  // counts as no age, so rule 5 cannot apply to it.
  struct Case {
    bool overwrite;
    Value value;
    bool refresh;
    Value stored;
    std::string inventory;
    bool takes;
  } cases[] = {
      {true, empty, false, Value::Text("kept"), recent, true},      // 1: overwrite, empty too
      {false, text, true, Value::Text("kept"), recent, true},       // 2: refresh
      {false, empty, true, Value::Text("kept"), recent, false},     // 2 needs a value
      {false, Value::Long(0), true, Value::Long(3), recent, true},  // a number is never empty
      {false, text, false, null, recent, true},                     // 3: stored Null
      {false, empty, false, Value::Text(""), recent, true},         // 4: stored ""
      {false, empty, false, Value::Text("kept"), old, true},        // 5: 40 days
      {false, empty, false, Value::Text("kept"), day31, true},
      {false, empty, false, Value::Text("kept"), day30, false},
      {false, text, false, Value::Text("kept"), recent, false},  // 6
      {false, text, false, Value::Text("kept"), "", false},      // no date: no age
      {false, text, false, Value::Text("kept"), "not a date", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(discovery::TakesValue(c.overwrite, c.value, c.refresh, c.stored, c.inventory, kNow,
                                    text::Locale::kEnUs),
              c.takes)
        << c.overwrite << " '" << c.value.ToText() << "' " << c.refresh << " '" << c.stored.ToText()
        << "' " << c.inventory;
  }
}

TEST_F(discovery_save, NewUnitRowAndInfoMessage) {
  f_.ipAdr = "10.77.0.5";
  f_.Datamaskinnavn = "Unknown";
  // The record sets no UnitType, so "Server" in the row has to come from this text. The runs of
  // spaces in the CPU name are reduced to one.
  f_.OS = "Windows Server 2008";
  f_.CPU = "Intel   Xeon  CPU";
  scan_.snmpTreeText = "tree";
  scan_.snmpCommunityUsed = "public";
  const discovery::SaveResult r = Save();
  ASSERT_EQ(r.outcome, SaveOutcome::kSaved) << r.description;
  EXPECT_TRUE(r.newRow);
  const auto rows = Units();
  ASSERT_EQ(rows.size(), 1u);
  const dbtest::Row& u = rows[0];
  EXPECT_EQ(u.at("Datamaskinnavn").ToText(), "Unknown") << "a new unit keeps the name";
  EXPECT_EQ(u.at("CPU").ToText(), "Intel Xeon CPU");
  EXPECT_EQ(u.at("UnitType").ToText(), "Server");
  EXPECT_EQ(u.at("UpdateStat").ToText(), "NEW");
  // "2" marks a row that discovery made itself. Such a row later takes every value, as
  // DiscoveryOwnedRowTakesEveryValue shows.
  EXPECT_EQ(u.at("DiscoveryStat").ToText(), "2");
  EXPECT_EQ(u.at("uGUID").ToText(), "{GUID-1}");
  EXPECT_EQ(u.at("Datoversjon").ToText(), DateText(kNow));
  EXPECT_EQ(u.at("SNMPData").ToText(), "tree");
  EXPECT_EQ(u.at("SNMPCommunity").ToText(), "public");
  EXPECT_EQ(u.at("ActiveState").ToText(), "1");
  const auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].at("Level").ToText(), "Info");
  // The header is compared letter for letter, including the two spaces after "Ny".
  EXPECT_EQ(m[0].at("Header").ToText(), "Ny  enhet funnet med ip adress 10.77.0.5");
  EXPECT_EQ(m[0].at("Message").ToText(),
            "Lumitax Manager Discovery fant ny enhet med ip adress 10.77.0.5");
  // The message carries the same identity as the row, which ties the two together.
  EXPECT_EQ(m[0].at("uGUID").ToText(), "{GUID-1}");
  EXPECT_TRUE(failures_.empty()) << "an empty table is no error: " << failures_.front();
}

TEST_F(discovery_save, MatchingCases) {
  // Found by its MAC although the record below has it in lower case. The stored name, NEW mark and
  // identity must survive, while the address is replaced.
  AddUnit({{"MAC", Value::Text("00:0C:29:77:00:02")},
           {"Datamaskinnavn", Value::Text("old")},
           {"IPAdr", Value::Text("10.0.0.1")},
           {"DiscoveryStat", Value::Text("0")},
           {"UpdateStat", Value::Text("NEW")},
           {"uGUID", Value::Text("{AGENT}")},
           {"Datoversjon", Value::Text(DateText(kNow - 10))}});
  AddUnit({{"Datamaskinnavn", Value::Text("O'Brien")},
           {"Serienummer", Value::Text("S1")},
           {"MAC", Value::Text("AA")}});
  // Found by MAC although name and address changed.
  f_.PCMAC = "00:0c:29:77:00:02";
  f_.Datamaskinnavn = "Unknown";
  f_.ipAdr = "10.77.0.2";
  EXPECT_EQ(Save().outcome, SaveOutcome::kSaved);
  // A MAC that matches nothing falls back to name and serial; the quote is doubled.
  units::ClearUnitRecord(f_);
  // "BB" matches no row, so name and serial decide, and "o'brien" finds "O'Brien" without regard
  // to case. The row then takes over the new MAC, changing from AA to BB.
  f_.PCMAC = "BB";
  f_.Datamaskinnavn = "o'brien";
  f_.Serienummer = "S1";
  f_.ipAdr = "10.77.0.9";
  EXPECT_FALSE(Save().newRow);
  // Two MAC-less hosts without a known name are two units.
  for (const char* ip : {"10.77.0.7", "10.77.0.8", "10.77.0.7"}) {
    // With neither MAC nor a real name, the address tells the hosts apart. The third round finds
    // the row of the first again, so the two rows from the start grow to four and not five.
    units::ClearUnitRecord(f_);
    f_.Datamaskinnavn = "Unknown";
    f_.ipAdr = ip;
    EXPECT_EQ(Save().outcome, SaveOutcome::kSaved);
  }
  const auto rows = Units();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].at("Datamaskinnavn").ToText(), "old") << "Unknown replaces no name";
  EXPECT_EQ(rows[0].at("IPAdr").ToText(), "10.77.0.2");
  // The row began with "0". A save by discovery turns that into "1", not "2", because discovery
  // did not make the row.
  EXPECT_EQ(rows[0].at("DiscoveryStat").ToText(), "1");
  EXPECT_EQ(rows[0].at("UpdateStat").ToText(), "NEW");
  EXPECT_EQ(rows[0].at("uGUID").ToText(), "{AGENT}");
  EXPECT_EQ(rows[1].at("MAC").ToText(), "BB");
  // This row had no UpdateStat, so it gets "UPDATED", while the first row keeps the "NEW" it
  // already had.
  EXPECT_EQ(rows[1].at("UpdateStat").ToText(), "UPDATED");
  EXPECT_EQ(rows[2].at("IPAdr").ToText(), "10.77.0.7");
  EXPECT_EQ(rows[3].at("IPAdr").ToText(), "10.77.0.8");
}

TEST_F(discovery_save, AgeDecidesWhatAnEmptyFieldDoes) {
  for (int age : {10, 40}) {
    // Starts each age on a fresh file. The framework has already called SetUp once, so the first
    // round simply moves on to a second file.
    SetUp();
    AddUnit({{"Datamaskinnavn", Value::Text("pc1")},
             {"OS", Value::Text("stored os")},
             {"Disk", Value::Text("stored disk")},
             {"RegSoftware", Value::Text("stored list")},
             {"SystemStatus", Value::Long(2)},
             {"DiscoveryStat", Value::Text("0")},
             {"Datoversjon", Value::Text(DateText(kNow - age))}});
    f_.Datamaskinnavn = "pc1";
    f_.ipAdr = "10.77.0.3";
    f_.OS = "";
    f_.Disk = "new disk";
    f_.RegSoftWare = "product list";
    // Says that the product list did not come from the registry. It then does not refresh a stored
    // list: at 10 days "stored list" stays, and at 40 days the age rule lets "product list" in.
    scan_.softwareFromRegistry = false;
    ASSERT_EQ(Save().outcome, SaveOutcome::kSaved);
    const auto rows = Units();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("Disk").ToText(), "new disk");
    // 10 days is within the limit of 30, so the empty OS leaves the stored text alone. 40 days is
    // past it, and the empty value replaces the text. Disk has a new value and is replaced at both
    // ages.
    EXPECT_EQ(rows[0].at("OS").ToText(), age == 10 ? "stored os" : "") << age;
    EXPECT_EQ(rows[0].at("RegSoftware").ToText(), age == 10 ? "stored list" : "product list");
    EXPECT_EQ(rows[0].at("SystemStatus").ToText(), "0") << "a number is written by refresh";
    EXPECT_EQ(rows[0].at("DiscoveryStat").ToText(), "1");
  }
}

// The last inventory and the Info message's date are the present moment as a date value, so a
// save in either language leaves the text a DAT import leaves, and one column one form.
TEST_F(discovery_save, TheDatesHoldOneFormInEitherLanguage) {
  const std::string expected = Value::FromDate(jet::Date{kNow}).ToText();
  // Pins the form itself. kNow ends in half a day, which is noon. If the conversion changed, the
  // comparisons below would still agree with each other and hide it.
  ASSERT_EQ(expected, "12/16/2026 12:00:00 PM");
  for (const text::Locale locale : {text::Locale::kEnUs, text::Locale::kNbNo}) {
    // Both languages are combined with both moments of stamping, four saves in all, each on its
    // own file.
    for (const bool early : {false, true}) {
      SetUp();
      options_.locale = locale;
      options_.stampDateAfterPixel = early;
      f_.Datamaskinnavn = "pc1";
      f_.ipAdr = "10.77.0.3";
      ASSERT_EQ(Save().outcome, SaveOutcome::kSaved);
      const auto rows = Units();
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].at("Datoversjon").ToText(), expected) << static_cast<int>(locale) << early;
      const auto m = Messages();
      ASSERT_EQ(m.size(), 1u);
      EXPECT_EQ(m[0].at("Date").ToText(), expected) << static_cast<int>(locale) << early;
    }
  }
}

// The discovery program stamps the date after Pixel: on a unit 40 days old that discovery did
// not make, an empty CPU (written before) empties the stored one, an empty CDROM (after) does
// not; the manager stamps it last, and both are emptied.
TEST_F(discovery_save, TheEarlyStampEndsTheAgeRuleAfterPixel) {
  for (const bool early : {false, true}) {
    SetUp();
    options_.stampDateAfterPixel = early;
    // "1" means that discovery did not make the row, so the age rule decides and not the overwrite
    // rule.
    AddUnit({{"Datamaskinnavn", Value::Text("pc1")},
             {"CPU", Value::Text("stored cpu")},
             {"CDROM", Value::Text("stored cd")},
             {"DiscoveryStat", Value::Text("1")},
             {"Datoversjon", Value::Text(DateText(kNow - 40))}});
    f_.Datamaskinnavn = "pc1";
    f_.ipAdr = "10.77.0.3";
    ASSERT_EQ(Save().outcome, SaveOutcome::kSaved);
    const auto rows = Units();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("CPU").ToText(), "") << early;
    // With the early stamp the inventory is already dated now when CDROM is reached. Its age is
    // then 0 days, and an empty value no longer replaces the stored one.
    EXPECT_EQ(rows[0].at("CDROM").ToText(), early ? "stored cd" : "") << early;
    EXPECT_TRUE(failures_.empty()) << failures_.front();
  }
}

TEST_F(discovery_save, DiscoveryOwnedRowTakesEveryValue) {
  // DiscoveryStat "2" lets every value through, so the empty OS erases the stored one. The
  // unreadable date shows that age plays no part here, and it must not be reported as a failure
  // either.
  AddUnit({{"Datamaskinnavn", Value::Text("pc1")},
           {"OS", Value::Text("stored")},
           {"UnitType", Value::Text("PC")},
           {"DiscoveryStat", Value::Text("2")},
           {"Datoversjon", Value::Text("garbage")}});
  f_.Datamaskinnavn = "pc1";
  f_.MacVendor = "VMware, Inc.";
  ASSERT_EQ(Save().outcome, SaveOutcome::kSaved);
  const auto rows = Units();
  EXPECT_EQ(rows[0].at("OS").ToText(), "");
  EXPECT_EQ(rows[0].at("UnitType").ToText(), "VM");
  EXPECT_EQ(rows[0].at("DiscoveryStat").ToText(), "2");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(discovery_save, TypeRules) {
  // results holds one entry for each rule that applies, in order, so Server 2008 gives "Server"
  // twice. A type already set blocks the Server 2003 rule but not the VMware vendor rule. The
  // Microsoft vendor counts as a VM only with the full 00:03:FF address, not with the three bytes
  // alone.
  struct Case {
    const char* type;
    const char* os;
    const char* vendor;
    const char* mac;
    std::vector<std::string> results;
  } cases[] = {
      {"", "Windows Server 2008", "", "", {"Server", "Server"}},
      {"", "Windows XP Professional", "", "", {"PC"}},
      {"", "windows ce", "", "", {"ThinClient"}},
      {"PC", "Windows Server 2003", "", "", {}},
      {"PC", "", "VMware, Inc.", "", {"VM"}},
      {"", "VMware ESX 4", "", "", {"Server"}},
      {"", "", "Microsoft Corporation", "00:03:FF:01:02:03", {"VM"}},
      {"", "", "Microsoft Corporation", "00:03:FF", {}},
  };
  for (const Case& c : cases) {
    dat::UnitRecord r;
    r.UnitType = c.type;
    r.OS = c.os;
    r.MacVendor = c.vendor;
    r.PCMAC = c.mac;
    EXPECT_EQ(discovery::TypeRuleResults(r), c.results) << c.os << " " << c.vendor;
  }
}

TEST_F(discovery_save, StatusMessages) {
  // Splitting at ";" gives entries of date, level and text. The empty ones and "x|y", which has
  // two parts, are dropped, leaving two. The space before the first "d" is kept.
  const auto parts = discovery::SplitStatusMessages("; d|Warning|a;;d|Error|b;x|y;");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].date, " d");
  EXPECT_EQ(parts[0].text, "a");
  EXPECT_EQ(parts[1].level, "Error");
  // Text before the first ";" is not an entry, even when it has three parts.
  EXPECT_TRUE(discovery::SplitStatusMessages("lead|x|y").empty());

  f_.Datamaskinnavn = "srv";
  f_.ipAdr = "10.77.0.4";
  f_.ErrorMessage = "; d|Warning|a;;d|Error|b;";
  ASSERT_EQ(Save().outcome, SaveOutcome::kSaved);
  const auto m = Messages();
  // The Info message about the new unit comes first, then the two status entries. Their text goes
  // into both Header and Message, with the unit's name and address added.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].at("Level").ToText(), "Warning");
  EXPECT_EQ(m[1].at("Header").ToText(), "a srv (10.77.0.4)");
  EXPECT_EQ(m[2].at("Message").ToText(), "b srv (10.77.0.4)");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(discovery_save, NothingToSaveAndTooManyErrors) {
  // A cleared record has nothing to identify a unit by, so no row is made.
  EXPECT_EQ(Save().outcome, SaveOutcome::kNothingToSave);
  EXPECT_TRUE(Units().empty());

  f_.Datamaskinnavn = "pc";
  f_.ErrorMessage = ";d|Info|a";
  // A units recordset without most columns: every write of one of them is an error.
  std::unique_ptr<jet::Recordset> full = std::move(units_);
  // The complete recordset is set aside in full, and this one has only three columns, so writes to
  // the others fail until the save gives up.
  ASSERT_TRUE(db_->OpenRecordset("SELECT Datamaskinnavn, MAC, IPAdr FROM Tabell1", &units_,
                                 jet::kOpenDynaset)
                  .ok());
  const discovery::SaveResult r = Save();
  EXPECT_EQ(r.outcome, SaveOutcome::kTooManyErrors)
      << r.errors << " " << r.number << " " << r.description;
  // The save goes on until the count passes the limit. The hook heard of exactly kMaxSaveErrors
  // failures, so the error that ends the save comes back only in the result.
  EXPECT_GT(r.errors, discovery::kMaxSaveErrors);
  // Giving up must leave no half-written unit and no message about it.
  EXPECT_TRUE(Units().empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(failures_.size(), static_cast<std::size_t>(discovery::kMaxSaveErrors));
  EXPECT_EQ(f_.ErrorMessage, dat::Variant(";d|Info|a")) << "the buffer is as it was";
  // The next save goes on.
  units_ = std::move(full);
  failures_.clear();
  f_.Datamaskinnavn = "next";
  // Uses the same database and messages recordset as the failed save, so this also shows that
  // nothing of it is left open or pending.
  EXPECT_EQ(Save().outcome, SaveOutcome::kSaved);
  EXPECT_EQ(Units().size(), 1u);
}

}  // namespace
