/*
 * Checks, on a small database, how units are counted by operating-system family, how the software
 * query applies its criteria and how software reports are saved. A test fills db_ with rows, opens
 * it and hands the shared state db::Db() to the function it checks. Expected values are either
 * written out or asked from SQLite on the same file through db_.Sql. TearDown closes the database,
 * so that the next test starts with its own. The report tests add scripted answers for the name
 * box and the overwrite question, and record the nodes that would go into the tree.
 */
#include "manager/reports/SoftwareQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/db/DbState.h"
#include "common/reports/Parameters.h"
#include "common/ui/Prompt.h"
#include "manager/reports/UnitQueryRun.h"
#include "platform/jet/Connection.h"
#include "tests/manager/software/SoftwareDb.h"

namespace reports {
namespace {

using dbtest::Row;
using jet::Value;

// An active unit in group {G1}; tests change single columns afterwards in the returned Row. In reg
// each program starts with ';' and its further fields follow after '|', so ";Acme Zip|1.0" is the
// program Acme Zip.
Row Unit(int id, const char* name, const char* type, const char* os, std::string reg,
         const char* group = "{G1}") {
  Row r{{"ID", id},         {"Datamaskinnavn", name},
        {"OS", os},         {"RegSoftware", std::move(reg)},
        {"gGUID", group},   {"ActiveState", 1},
        {"SystemStatus", 1}};
  // A null type leaves the column out, so it is Null in the table. That is another case than "",
  // which the query treats as the unknown type.
  if (type != nullptr) r["UnitType"] = type;
  return r;
}

// --- Operating-system chart ---

class oschart_counts : public testing::Test {
 protected:
  void TearDown() override { db_.Close(); }
  std::string Bars(const OsCounts& c) {
    std::string out;
    for (const OsBar& b : c.bars)
      out += b.itemId + ":" + b.label + "=" + std::to_string(static_cast<int>(b.value)) + " ";
    return out;
  }
  swtest::SoftwareDb db_;
};

// Unit 5, "Linux 2008 edition", contains the text of two families and is counted in both, while
// unit 6, "OS/2 Warp", is counted in none. The bars therefore add up to the six units only by
// chance.
TEST_F(oschart_counts, EdgeCasesOfTheTwelveFamilies) {
  Row inactive = Unit(4, "c", "PC", "Microsoft Windows XP Professional", "");
  inactive["ActiveState"] = 0;
  db_.Add("Groups", {{{"gGUID", "{O'H}"}, {"Name", "O'Hara"}}, {{"gGUID", "{G1}"}, {"Name", "A"}}});
  db_.Add("Tabell1",
          {Unit(1, "a", "PC", "Windows XP", ""), Unit(2, "b", "PC", "windows xp", ""), inactive,
           Unit(5, "l", "Server", "Linux 2008 edition", "", "{O'H}-1"),
           Unit(6, "o", "Printer", "OS/2 Warp", ""), Unit(7, "n", nullptr, "Linux", "", "{O'H}")});
  db_.Open();
  db::DbState& s = db::Db();
  const OsCounts all = CountOsFamilies(s, "");
  EXPECT_TRUE(all.status.ok());
  // XP three times (lower case and inactive too), 2008 and Linux each from one text; OS/2 none.
  EXPECT_EQ(Bars(all), "1:XP=3 2:W2008=1 3:Linux=2 ");
  EXPECT_EQ(all.maxY, 3);
  EXPECT_EQ(all.bars[0].description, "Windows XP");
  EXPECT_EQ(all.bars[1].description, "Windows Server 2008");
  // "Begins with" the gGUID, its apostrophe a plain character.
  EXPECT_EQ(Bars(CountOsFamilies(s, "{O'H}")), "1:W2008=1 2:Linux=2 ");
  // The dash leaves out unit 7, whose gGUID is just {O'H}; unit 5 in {O'H}-1 still gives both
  // bars. itemId numbers the bars shown, so W2008 is 1 here but 2 without a group.
  EXPECT_EQ(Bars(CountOsFamilies(s, "{O'H}-")), "1:W2008=1 2:Linux=1 ");
  // Afterwards rsUnits2 holds all units, as count(*) finds them.
  ASSERT_TRUE(s.rsUnits2);
  EXPECT_EQ(std::to_string(s.rsUnits2->RecordCount()), db_.Sql("SELECT count(*) FROM Tabell1"));
}

// As wildcards, "{A*" and "{A?}" would both fit {A1} as well. As plain text the first begins {A*}
// alone, so one Windows 7 unit is counted, and the second begins no gGUID.
TEST_F(oschart_counts, WildcardsInTheGroupAreTextAndEmptyGivesNoBars) {
  db_.Add("Tabell1", {Unit(1, "a", "PC", "Windows XP", "", "{A1}"),
                      Unit(2, "b", "PC", "Windows 7", "", "{A*}")});
  db_.Open();
  EXPECT_EQ(Bars(CountOsFamilies(db::Db(), "{A*")), "1:Win7=1 ");
  EXPECT_EQ(Bars(CountOsFamilies(db::Db(), "{A?}")), "");
  const OsCounts none = CountOsFamilies(db::Db(), "{none}");
  EXPECT_TRUE(none.bars.empty());
  EXPECT_EQ(none.maxY, 0);
  db::DbState closed;
  EXPECT_TRUE(CountOsFamilies(closed, "").bars.empty());
}

TEST_F(oschart_counts, EqualsTheSqliteShellsCounts) {
  std::vector<Row> rows;
  const char* systems[] = {"Windows XP",
                           "Windows Vista",
                           "Windows 7 Pro",
                           "Linux",
                           "Netware 6",
                           "Windows 2000",
                           "Microsoft Windows Server 2003",
                           "Windows NT 4",
                           "Windows 98",
                           "Windows 95",
                           "Windows CE",
                           "Server 2008 R2",
                           "other"};
  // 7 and 13 have no common factor, so i * 7 % 13 meets all 13 indexes in 13 steps: i = 1 gives 7,
  // i = 2 gives 1, i = 13 gives 0. 130 units make ten of each system.
  for (int i = 1; i <= 130; ++i) rows.push_back(Unit(i, "u", "PC", systems[i * 7 % 13], ""));
  db_.Add("Tabell1", std::move(rows));
  db_.Open();
  const OsCounts c = CountOsFamilies(db::Db(), "");
  std::string expected, got;
  // The shell counts with the same texts that the chart looks for. Families without units are left
  // out, as they get no bar, and the rest keeps the order of the bars.
  for (const OsFamily& f : OsFamilies()) {
    const std::string n =
        db_.Sql(std::string("SELECT count(*) FROM Tabell1 WHERE OS LIKE '%") + f.contains + "%'");
    if (n != "0") expected += std::string(f.label) + "=" + n + " ";
  }
  for (const OsBar& b : c.bars) got += b.label + "=" + std::to_string(int(b.value)) + " ";
  EXPECT_EQ(got, expected);
}

// --- Software query ---

class SoftwareQueryDb : public testing::Test {
 protected:
  // Nine units that differ where the criteria do. Types are Null, empty, Laptop, Server and PC;
  // ActiveState is 0 in old and Null in nostate. Only neil and old have a MemoryTotal and only
  // neil a CPUSpeed, so the other units fail any comparison with these. beta and zeta carry names
  // that merely resemble Acme Zip, and zeta's ID is too large for a signed 16-bit number.
  void SetUp() override {
    db_.Add("Groups",
            {{{"gGUID", "{G1}"}, {"Name", "Sales"}}, {{"gGUID", "{G2}"}, {"Name", "IT"}}});
    Row nullType = Unit(3, "nulltype", nullptr, "Linux", ";Acme Zip");
    Row empty = Unit(4, "empty", "", "Windows Server 2008", ";Acme Zip");
    Row laptop = Unit(5, "laptop", "Laptop", "Windows XP", ";Acme Zip");
    Row neil = Unit(6, "neil", "Server", "Windows XP", ";Acme Zip", "{G2}");
    neil["User"] = "O'Neil";
    neil["MemoryTotal"] = 1024;
    neil["CPUSpeed"] = 2400;
    Row inactive = Unit(7, "old", "PC", "Windows Vista", ";Acme Zip|2");
    inactive["ActiveState"] = 0;
    inactive["MemoryTotal"] = 256;
    Row noState = Unit(8, "nostate", "PC", "Windows 7", ";Acme Zip");
    // Value() is Null, not 0. "ActiveState <> 0" is not true for Null either, so leaving out
    // inactive units drops this one together with old.
    noState["ActiveState"] = Value();
    db_.Add("Tabell1",
            {Unit(1, "alpha", "PC", "Windows XP", ";Acme Zip|1.0|C:\\|Acme;O'Brien Tools|2"),
             Unit(2, "beta", "PC", "Windows XP", ";Acme*|1;Super Acme Zip"), nullType, empty,
             laptop, neil, inactive, noState,
             Unit(40000, "zeta", "PC", "Windows 2000", ";O'Brien Tools;Acme Zip2")});
    db_.Open();
  }
  void TearDown() override { db_.Close(); }
  // The IDs in rising order, each followed by a space. Keys look like "40000@dbID", and stoi stops
  // at the '@'. Sorting makes the text comparable with the shell's ORDER BY ID.
  std::string Ids(const SoftwareResult& r) {
    std::vector<int> ids;
    for (const SoftwareRow& row : r.rows) ids.push_back(std::stoi(row.key));
    std::sort(ids.begin(), ids.end());
    std::string out;
    for (int id : ids) out += std::to_string(id) + " ";
    return out;
  }
  swtest::SoftwareDb db_;
};

using swquery_builder = SoftwareQueryDb;

// Each case against the sqlite3 shell on the same file: the IDs of the units with Acme Zip.
TEST_F(swquery_builder, CriteriaAgainstTheSqliteShell) {
  // A name counts when it stands between a leading ';' and a following ';', '|' or the end of the
  // text, hence three patterns. The leading ';' keeps out "Super Acme Zip", the closing part "Acme
  // Zip2".
  const std::string zip =
      "(RegSoftware LIKE '%;Acme Zip;%' OR RegSoftware LIKE '%;Acme Zip|%' OR RegSoftware LIKE "
      "'%;Acme Zip')";
  struct Case {
    const char* name;
    UnitCriteria criteria;
    std::string where;  // sqlite's, beside the program test
  };
  const auto types = [](std::vector<int> t) {
    UnitCriteria c;
    c.unitTypes = std::move(t);
    return c;
  };
  // op is the key of an operator, as the cases below show: 1707 begins with, 1708 ends with, 1709
  // contains, 1710 equal, 1711 less, 1712 greater, 1713 not equal, 1714 does not contain.
  const auto cond = [](std::string column, std::string op, std::string value, bool orJoin = false) {
    UnitCriteria c;
    c.conditions = {{std::move(column), std::move(op), std::move(value)}};
    c.orJoined = orJoin;
    return c;
  };
  UnitCriteria memory;
  memory.memory = Criterion{">", "512"};
  UnitCriteria cpu;
  cpu.cpu = Criterion{"=", "2400"};
  UnitCriteria os2008;
  os2008.os = "Windows Server 2008";
  UnitCriteria osXp;
  osXp.os = "Windows XP";
  UnitCriteria group;
  group.groupGuid = "{G2}";
  UnitCriteria inactive;
  inactive.excludeInactive = true;
  UnitCriteria two;
  // neil fits the first condition and old the second, so OR finds both; with AND no unit would be
  // left.
  two.conditions = {{"User", "1710", "O'Neil"}, {"OS", "1709", "Vista"}};
  two.orJoined = true;
  // With no type chosen the filter is UnitType IS NOT NULL: unit 3 falls out, while units 4
  // (empty) and 5 (Laptop) stay, which gives 1 4 5 6 7 8. The case "end" comes out empty on both
  // sides, because beta and zeta end with "ta" but lack Acme Zip.
  const std::vector<Case> cases = {
      {"none", {}, "UnitType IS NOT NULL"},
      {"unknown", types({1438}),
       "UnitType = ''"},
      {"workstations", types({1433}), "UnitType = 'PC'"},
      {"two types", types({1433, 1434}), "UnitType IN ('PC','Server')"},
      {"equal O'Neil", cond("User", "1710", "O'Neil"), "UnitType IS NOT NULL AND User = 'O''Neil'"},
      {"start", cond("Datamaskinnavn", "1707", "al"),
       "UnitType IS NOT NULL AND Datamaskinnavn LIKE 'al%'"},
      {"end", cond("Datamaskinnavn", "1708", "ta"),
       "UnitType IS NOT NULL AND Datamaskinnavn LIKE '%ta'"},
      {"contains", cond("OS", "1709", "xp"), "UnitType IS NOT NULL AND OS LIKE '%xp%'"},
      {"not contains", cond("OS", "1714", "xp"), "UnitType IS NOT NULL AND OS NOT LIKE '%xp%'"},
      {"less text", cond("Datamaskinnavn", "1711", "e"),
       "UnitType IS NOT NULL AND Datamaskinnavn < 'e'"},
      {"not equal number", cond("MemoryTotal", "1713", "1024"),
       "UnitType IS NOT NULL AND MemoryTotal <> 1024"},
      {"greater number", cond("CPUSpeed", "1712", "100"),
       "UnitType IS NOT NULL AND CPUSpeed > 100"},
      {"or joined", two, "UnitType IS NOT NULL AND (User = 'O''Neil' OR OS LIKE '%Vista%')"},
      {"memory", memory, "UnitType IS NOT NULL AND MemoryTotal > 512"},
      {"cpu", cpu, "UnitType IS NOT NULL AND CPUSpeed = 2400"},
      {"os 2008", os2008, "UnitType IS NOT NULL AND OS LIKE '%2008%'"},
      {"os xp", osXp, "UnitType IS NOT NULL AND OS LIKE '%Windows XP%'"},
      {"group", group, "UnitType IS NOT NULL AND gGUID = '{G2}'"},
      {"inactive", inactive, "UnitType IS NOT NULL AND ActiveState <> 0"},
  };
  for (const Case& c : cases) {
    SoftwareQuery q{c.criteria, {"Acme Zip"}};
    const SoftwareResult r = RunSoftwareQuery(db::Db(), q);
    ASSERT_TRUE(r.status.ok()) << c.name << ": " << r.status.Description();
    std::string shell = db_.Sql("SELECT group_concat(ID, ' ') FROM (SELECT ID FROM Tabell1 WHERE " +
                                c.where + " AND " + zip + " ORDER BY ID)");
    // Ids puts a space after the last ID too, but returns "" when there are no rows.
    if (!shell.empty()) shell += " ";
    EXPECT_EQ(Ids(r), shell) << c.name;
  }
}

// The statements seen by the prepare trace. It is static so that the trace lambdas can reach it
// without captures; it keeps its contents between tests and has to be cleared before each
// recording.
std::vector<std::string>& Prepared() {
  static std::vector<std::string> sql;
  return sql;
}

// Tampered parts: refused before any statement on the units, none of the text in the trace.
TEST_F(swquery_builder, TamperedPartsNeverReachSql) {
  UnitCriteria column;
  column.conditions = {{"1=1) OR (x", "1710", "a"}};
  UnitCriteria op;
  op.conditions = {{"User", "LIKE", "a"}};
  UnitCriteria memory;
  memory.memory = Criterion{">", "abc"};
  UnitCriteria number;
  number.conditions = {{"MemoryTotal", "1710", "1 Or 1=1"}};
  Prepared().clear();
  jet::detail::SetPrepareTrace([](const std::string& sql) { Prepared().push_back(sql); });
  for (const UnitCriteria& c : {column, op, memory, number}) {
    const SoftwareResult r = RunSoftwareQuery(db::Db(), {c, {"Acme Zip"}});
    EXPECT_FALSE(r.refused.empty());
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(RunErrorText(r).rfind("3145: ", 0), 0u) << RunErrorText(r);
  }
  // The checks above are EXPECTs, so a failed one does not skip this line and leave the trace on
  // for later tests.
  jet::detail::SetPrepareTrace(nullptr);
  for (const std::string& sql : Prepared()) {
    for (const char* typed : {"1=1", "LIKE", "abc", "Acme"}) {
      EXPECT_EQ(sql.find(typed), std::string::npos) << sql;
    }
  }
}

// Typed texts are bound: the trace holds none of them.
TEST_F(swquery_builder, TypedTextsAreBoundParameters) {
  UnitCriteria c;
  // neil is the one unit that fits user, system and group together, so "6 " shows that all three
  // values reached the engine.
  c.conditions = {{"User", "1710", "O'Neil"}};
  c.os = "Windows XP";
  c.groupGuid = "{G2}";
  Prepared().clear();
  jet::detail::SetPrepareTrace([](const std::string& sql) { Prepared().push_back(sql); });
  const SoftwareResult r = RunSoftwareQuery(db::Db(), {c, {"Acme Zip"}});
  jet::detail::SetPrepareTrace(nullptr);
  EXPECT_EQ(Ids(r), "6 ");
  // Without a recorded statement the loop below would compare nothing and pass.
  ASSERT_FALSE(Prepared().empty());
  for (const std::string& sql : Prepared())
    for (const char* typed : {"Neil", "Windows XP", "G2", "Acme"})
      EXPECT_EQ(sql.find(typed), std::string::npos) << sql;
}

using swquery_run = SoftwareQueryDb;

TEST_F(swquery_run, RowsMarksAndTheMatcher) {
  const SoftwareResult r =
      RunSoftwareQuery(db::Db(), {UnitCriteria(), {"Acme Zip", "O'Brien Tools", "Acme*"}});
  ASSERT_TRUE(r.status.ok()) << r.status.Description();
  std::map<std::string, std::string> marks;
  for (const SoftwareRow& row : r.rows) {
    std::string m;
    for (const std::string& x : row.marks) m += x.empty() ? "-" : x;
    marks[row.text] = m;
  }
  // alpha has two programs in one row; "Acme*" is itself only (not Acme Zip), "Super Acme
  // Zip" and "Acme Zip2" are other programs; Null and "Laptop" types are out with none checked.
  EXPECT_EQ(marks, (std::map<std::string, std::string>{{"alpha", "XX-"},
                                                       {"beta", "--X"},
                                                       {"empty", "X--"},
                                                       {"laptop", "X--"},
                                                       {"neil", "X--"},
                                                       {"nostate", "X--"},
                                                       {"old", "X--"},
                                                       {"zeta", "-X-"}}));
  for (const SoftwareRow& row : r.rows) {
    if (row.text == "zeta") {
      EXPECT_EQ(row.key, "40000@dbID");
    }
    if (row.text == "nostate" || row.text == "old") {
      EXPECT_EQ(row.icon, "workstation-inactive") << row.text;
    }
  }
  EXPECT_EQ(db::Db().rsUnits2->RecordCount(), 9);
}

TEST_F(swquery_run, NoProgramNoDatabaseAndATitle) {
  const SoftwareResult none = RunSoftwareQuery(db::Db(), {UnitCriteria(), {}});
  EXPECT_TRUE(none.status.ok());
  EXPECT_TRUE(none.rows.empty());
  db::DbState closed;
  EXPECT_TRUE(RunSoftwareQuery(closed, {UnitCriteria(), {"Acme Zip"}}).rows.empty());
  // A number in brackets at the end is an old count and is replaced. Other text in brackets
  // belongs to the title, and the count goes behind it.
  EXPECT_EQ(TitleWithCount("Software Report (12)", 3), "Software Report (3)");
  EXPECT_EQ(TitleWithCount("Licences (EU)", 2), "Licences (EU) (2)");
  EXPECT_EQ(TitleWithCount("(x)", 0), "(x) (0)");
  // The programs share the width, 9000 / 3 = 3000, but a column gets at least 1500: 9000 / 7 would
  // be 1285.
  EXPECT_EQ(ProgramColumnWidth(9000, 3), 3000);
  EXPECT_EQ(ProgramColumnWidth(9000, 7), 1500);
}

TEST_F(swquery_run, AnEngineErrorKeepsTheRowsAndRsUnits2) {
  // A clause the engine cannot run ends the run; rsUnits2 still ends on the whole table.
  db_.Sql("ALTER TABLE Tabell1 RENAME COLUMN ActiveState TO Gone");
  // Opened again so that the run works on the table without ActiveState. The query needs that
  // column even though the criteria do not ask to leave out inactive units.
  db_.Close();
  db_.Open();
  const SoftwareResult r = RunSoftwareQuery(db::Db(), {UnitCriteria(), {"Acme Zip"}});
  EXPECT_FALSE(r.status.ok());
  EXPECT_FALSE(RunErrorText(r).empty());
  ASSERT_TRUE(db::Db().rsUnits2);
  EXPECT_EQ(db::Db().rsUnits2->RecordCount(), 9);
}

// --- Saved software reports ---

class swreports_save : public SoftwareQueryDb {
 protected:
  // Adds an open Reports recordset, a dynaset because saving adds and edits rows. askName hands
  // out names_ in turn and then "", and newGuid counts up from {R1}, so a GUID also shows how
  // often it was called.
  void SetUp() override {
    SoftwareQueryDb::SetUp();
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db::Db().DB->OpenRecordset(db::kSqlReports, &rs, jet::kOpenDynaset).ok());
    db::Db().rsReports = std::move(rs);
    // env_ keeps the address of prompt_, so tests assign a new script to prompt_ itself and the
    // pointer stays valid.
    env_.prompt = &prompt_;
    env_.askName = [this] {
      if (names_.empty()) return std::string();
      std::string n = names_.front();
      names_.erase(names_.begin());
      return n;
    };
    env_.addNode = [this](const std::string& guid, const std::string& name) {
      nodes_.push_back(guid + " " + name);
    };
    env_.newGuid = [this] { return "{R" + std::to_string(++guids_) + "}"; };
  }
  std::string Rows() {
    return db_.Sql(
        "SELECT group_concat(rGUID || '/' || DisplayName || '/' || ReportType || '/' "
        "|| Parameters, ' # ') FROM Reports");
  }
  ui::ScriptedPrompt prompt_;
  SaveReportEnv env_;
  std::vector<std::string> names_;
  std::vector<std::string> nodes_;
  int guids_ = 0;
};

TEST_F(swreports_save, NewRowThenNodeAndTheOverwriteQuestion) {
  names_ = {"Mine"};
  EXPECT_EQ(SaveSoftwareReport(db::Db(), "||;|;|||| AND |0", env_), "{R1}");
  EXPECT_EQ(Rows(), "{R1}/Mine/Software/||;|;|||| AND |0");
  EXPECT_EQ(nodes_, std::vector<std::string>{"{R1} Mine"});

  // Cancel stores nothing; No asks again and a new name is a new row.
  prompt_ = ui::ScriptedPrompt({ui::kVbCancel, ui::kVbNo, ui::kVbYes});
  // Each save under the taken name uses up one answer: Cancel for "changed", No for "second", Yes
  // for "third".
  names_ = {"Mine"};
  EXPECT_EQ(SaveSoftwareReport(db::Db(), "changed", env_), std::nullopt);
  names_ = {"Mine", "Other"};
  EXPECT_EQ(SaveSoftwareReport(db::Db(), "second", env_), "{R2}");
  // Yes overwrites: the rGUID and the node stay.
  names_ = {"Mine"};
  EXPECT_EQ(SaveSoftwareReport(db::Db(), "third", env_), "{R1}");
  EXPECT_EQ(Rows(), "{R1}/Mine/Software/third # {R2}/Other/Software/second");
  EXPECT_EQ(nodes_, (std::vector<std::string>{"{R1} Mine", "{R2} Other"}));
  ASSERT_EQ(prompt_.asked().size(), 3u);
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbQuestion | ui::kVbYesNoCancel);
  // An empty name, also after No, stores nothing.
  prompt_ = ui::ScriptedPrompt({ui::kVbNo});
  names_ = {"Mine", ""};
  EXPECT_EQ(SaveSoftwareReport(db::Db(), "fourth", env_), std::nullopt);
  EXPECT_EQ(Rows(), "{R1}/Mine/Software/third # {R2}/Other/Software/second");
}

TEST_F(swreports_save, OverwritingAUnitReportMakesItSoftware) {
  db_.Sql(
      "INSERT INTO Reports (rGUID, DisplayName, Parameters, ReportType) VALUES "
      "('{U}', 'Units', 'x', '')");
  // The row was inserted past the open recordset, which must be read again before the save can
  // find the name.
  EXPECT_TRUE(db::Db().rsReports->Requery().ok());
  prompt_ = ui::ScriptedPrompt({ui::kVbYes});
  names_ = {"Units"};
  EXPECT_EQ(SaveSoftwareReport(db::Db(), "p", env_), "{U}");
  EXPECT_EQ(Rows(), "{U}/Units/Software/p");
  EXPECT_TRUE(nodes_.empty());
}

TEST_F(swreports_save, AReadOnlyDatabaseShowsTheEngineAndAddsNoNode) {
  db_.Close();
  std::filesystem::permissions(db_.path(), std::filesystem::perms::owner_read);
  db::DbState& s = db::Db();
  s.DatabasePath = db_.path();
  std::unique_ptr<jet::Database> database;
  jet::Workspace ws;
  ASSERT_TRUE(ws.OpenDatabase(db_.path(), &database, false, true).ok());
  s.DB = std::move(database);
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(s.DB->OpenRecordset(db::kSqlReports, &rs, jet::kOpenDynaset).ok());
  s.rsReports = std::move(rs);
  names_ = {"Mine"};
  EXPECT_EQ(SaveSoftwareReport(s, "p", env_), std::nullopt);
  EXPECT_TRUE(nodes_.empty());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbCritical);
  EXPECT_NE(prompt_.asked()[0].text.find(": "), std::string::npos);
  std::filesystem::permissions(db_.path(), std::filesystem::perms::owner_all);
}

TEST(swreports_parameters, TheExampleRoundTripsThroughTheReader) {
  // Nine fields parted by '|': unit types, programs, memory, processor speed, system, group,
  // conditions, joiner and the inactive check box. The literal is split after \xA4 because a hex
  // escape takes in all hex digits that follow, so \xA4208 would be read as one character.
  const std::string example =
      "1433;1434|Acme Viewer;Acme Zip|>;512|;|Windows XP||1709\xC2\xA4"
      "208\xC2\xA4Intel| AND |1";
  const ReportParameters p = ReadParameters(example);
  EXPECT_EQ(WriteParameters(p), example);
  // A list key ends with '@' and a number. Only that last part is cut off, so the '@' inside the
  // value survives.
  EXPECT_EQ(ConditionFromKey("1709\xC2\xA4"
                             "208\xC2\xA4"
                             "a@b@3"),
            "1709\xC2\xA4"
            "208\xC2\xA4"
            "a@b");
  ReportParameters bar;
  // A '|' inside a value would be taken for the end of its field when the text is read back.
  bar.conditions = {{"1709", "208", "x|y", ""}};
  EXPECT_TRUE(UnstorableValue(bar).has_value());
}

}  // namespace
}  // namespace reports
