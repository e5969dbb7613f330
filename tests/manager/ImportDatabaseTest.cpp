/*
 * Merges one database file into another and checks the rows, the skip reports and the integrity of
 * the target afterwards. The fixture writes a target and a source anew for each test; a test seeds
 * them with Sql or AddRows, runs Merge and reads the target back with ReadRows, Count or Dump.
 * Merge opens the source first, then the target through a Workspace, and both go out of scope when
 * it returns, so the readers come after the merge has let go of the files. A derived fixture gives
 * the target rows of its own and keeps a dump of them, for the tests on refused writes, killed
 * processes and locks.
 */
#include "manager/import/ImportDatabase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using manager::kMergeSteps;
using manager::MergeStep;
using testsupport::TempDir;

// One flag for each merge step, in the order of MergeStep.
constexpr std::array<bool, kMergeSteps> kAll = {true, true, true, true, true};

// Runs one or more statements straight through SQLite, past the jet layer, so a test can seed rows
// and triggers the merge then has to cope with. The ASSERT returns from this helper only, not from
// the test that called it.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
  // err stays null when the statements succeed, and sqlite3_free accepts null.
  sqlite3_free(err);
  sqlite3_close(h);
}

// Hashes the SQL text of the schema and rows instead of the file's bytes, so two states with the
// same content compare equal even if their pages are laid out differently. It needs the sqlite3
// command line tool.
std::string Dump(const std::string& path) {
  return testsupport::RunCommand("sqlite3 '" + path + "' .dump | sha256sum");
}

// Counts the rows the query returns, so it wants a plain SELECT; a SELECT COUNT(*) would give 1.
long Count(const std::string& path, const std::string& sql) {
  return static_cast<long>(dbtest::ReadRows(path, sql).size());
}

class ImportDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::WriteFixture(target_, 0);
    dbtest::WriteFixture(source_, 302);  // an older file
  }

  // Opens a new source and workspace on each call, so only the files carry anything over between
  // two merges in one test. The checks are EXPECTs because a fatal assertion cannot be used in a
  // function that returns a value; the null test further down therefore returns a default result
  // instead of using a database that did not open. lockTimeoutMs is passed on to the workspace and
  // limits the wait for another writer's lock.
  manager::MergeResult Merge(const std::array<bool, kMergeSteps>& steps = kAll,
                             manager::MergeHooks hooks = {}, int lockTimeoutMs = 2000) {
    manager::MergeSource src;
    const jet::Status s = src.Open(source_, target_);
    EXPECT_TRUE(s.ok()) << s.Description();
    jet::Workspace ws;
    ws.SetLockTimeout(lockTimeoutMs);
    std::unique_ptr<jet::Database> db;
    EXPECT_TRUE(ws.OpenDatabase(target_, &db).ok());
    // A fixed clock lets a test look for this exact text in Datoversjon. A clock supplied by the
    // test is kept.
    if (!hooks.now) hooks.now = [] { return std::string("17.12.2026 08:00:00"); };
    if (!db) return {};
    return manager::ImportDatabase(src, *db, steps, hooks);
  }

  // A source of one group, two units with their custom values and messages, one report.
  void SmallSource() {
    Sql(source_,
        "INSERT INTO Groups (Name, gGUID) VALUES ('IT', '{G1}');"
        "INSERT INTO Tabell1 (MAC, Datamaskinnavn, IPAdr, uGUID, gGUID, OS) VALUES "
        "('00:AA:00:00:00:01', 'PC1', '10.0.0.1', '{U1}', '{G1}', 'src os'),"
        "('00:AA:00:00:00:02', 'PC2', '10.0.0.2', '{U2}', '{G1}', 'src os');"
        "INSERT INTO CustomVal (uGUID, CustomValue0) VALUES ('{U1}', 'c1');"
        "INSERT INTO Messages (Date, Level, Header, uGUID) VALUES "
        "('2026-12-01', 'Warning', 'disk', '{U1}'), ('2026-12-02', 'Info', 'boot', '{U2}');"
        "INSERT INTO Reports (rGUID, DisplayName) VALUES ('{R1}', 'All PCs');");
  }

  // Has to stay ahead of the two paths, whose initialisers use it.
  TempDir dir_;
  std::string target_ = (dir_ / "Lumitax.mdb").string();
  std::string source_ = (dir_ / "Other.mdb").string();
};

// Two identical runs separate the tables matched on a key from the one that is only added to:
// groups, units, custom values and reports stay at 1, 2, 1 and 1 rows, while the source's 2
// messages become 4.
TEST_F(ImportDatabaseTest, MergingTwiceUpdatesInPlaceAndAddsMessagesAgain) {
  SmallSource();
  const std::string sourceSum = testsupport::RunCommand("sha256sum < '" + source_ + "'");
  for (int pass = 0; pass < 2; ++pass) {
    const manager::MergeResult r = Merge();
    ASSERT_TRUE(r.ok) << r.failure.Text();
  }
  EXPECT_EQ(Count(target_, "SELECT * FROM Groups"), 1);
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1"), 2);
  EXPECT_EQ(Count(target_, "SELECT * FROM CustomVal"), 1);
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages"), 4);
  EXPECT_EQ(Count(target_, "SELECT * FROM Reports"), 1);
  const auto units = dbtest::ReadRows(target_, "SELECT * FROM Tabell1 ORDER BY MAC");
  EXPECT_EQ(units[0].at("uGUID").ToText(), "{U1}");
  EXPECT_EQ(units[0].at("gGUID").ToText(), "{G1}");
  EXPECT_EQ(units[0].at("Datoversjon").ToText(), "17.12.2026 08:00:00");
  // The source is opened read-only: not a byte of it changes.
  EXPECT_EQ(testsupport::RunCommand("sha256sum < '" + source_ + "'"), sourceSum);
}

TEST_F(ImportDatabaseTest, GroupsMatchByIdentityAloneAndOneMacEndsAsOneUnit) {
  dbtest::AddRows(target_, "Groups", {{{"Name", jet::Value("IT")}, {"gGUID", "{OURS}"}}});
  // The group has the target's name but another gGUID, so it becomes a second group. The MACs of
  // the two units differ only in letter case, so the second row has to find the unit the first one
  // has just added.
  Sql(source_,
      "INSERT INTO Groups (Name, gGUID) VALUES ('IT', '{THEIRS}');"
      "INSERT INTO Tabell1 (MAC, Datamaskinnavn, OS, uGUID) VALUES "
      "('00:aa:00:00:00:01', 'FIRST', 'one', '{S1}'), ('00:AA:00:00:00:01', NULL, 'two', '{S2}');");
  const manager::MergeResult r = Merge();
  ASSERT_TRUE(r.ok) << r.failure.Text();
  EXPECT_EQ(Count(target_, "SELECT * FROM Groups"), 2);
  const auto units = dbtest::ReadRows(target_, "SELECT * FROM Tabell1");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].at("OS").ToText(), "two");  // the later row's non-null values win
  EXPECT_EQ(units[0].at("Datamaskinnavn").ToText(), "FIRST");
  // A found unit keeps its uGUID, so the second row's {S2} is not taken over, unlike its OS.
  EXPECT_EQ(units[0].at("uGUID").ToText(), "{S1}");
}

// A found unit keeps its identity: the target's own rows of it and the merged ones end under
// it, and the source's custom values update its row.
TEST_F(ImportDatabaseTest, AFoundUnitKeepsItsIdentityAndTakesTheSourcesRows) {
  dbtest::AddRows(target_, "Groups", {{{"Name", jet::Value("Ours")}, {"gGUID", "{GO}"}}});
  // The first unit can be found by its MAC. The second has neither MAC nor uGUID and can only be
  // found by its name.
  dbtest::AddRows(
      target_, "Tabell1",
      {{{"MAC", jet::Value("00:AA:00:00:00:01")}, {"uGUID", "{OWN}"}, {"gGUID", "{GO}"}},
       {{"Datamaskinnavn", jet::Value("NAMED")}, {"IPAdr", "10.9.9.9"}}});
  dbtest::AddRows(target_, "Messages", {{{"Header", jet::Value("old")}, {"uGUID", "{OWN}"}}});
  dbtest::AddRows(target_, "CustomVal", {{{"uGUID", jet::Value("{OWN}")}, {"CustomValue1", "k"}}});
  SmallSource();
  // No MAC, the same name: found by name; no identity at all: skipped.
  Sql(source_,
      "INSERT INTO Tabell1 (Datamaskinnavn, uGUID, OS) VALUES ('named', '{U3}', 'by name');"
      "INSERT INTO Tabell1 (OS) VALUES ('nobody');");
  std::vector<long> skipped;
  manager::MergeHooks hooks;
  hooks.unitSkipped = [&](long row) { skipped.push_back(row); };
  // With the first and last flags off, neither groups nor reports are merged; the last two checks
  // of this test hold that down.
  const manager::MergeResult r = Merge({false, true, true, true, false}, hooks);
  ASSERT_TRUE(r.ok) << r.failure.Text();
  // Source rows are counted from 1: PC1, PC2 and 'named' come before the row without any identity,
  // which makes it row 4.
  EXPECT_EQ(skipped, std::vector<long>{4});
  const auto units = dbtest::ReadRows(target_, "SELECT * FROM Tabell1 ORDER BY ID");
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].at("uGUID").ToText(), "{OWN}");
  EXPECT_EQ(units[0].at("gGUID").ToText(), "{GO}");  // groups not merged: its own kept
  EXPECT_EQ(units[0].at("OS").ToText(), "src os");
  EXPECT_EQ(units[1].at("OS").ToText(), "by name");
  // The stored row had no uGUID before the merge, so it must have received one; which one is left
  // open.
  EXPECT_FALSE(units[1].at("uGUID").ToText().empty());
  EXPECT_TRUE(units[2].at("gGUID").IsNull());  // added without its group
  EXPECT_EQ(units[2].at("uGUID").ToText(), "{U2}");
  // One is the target's own "old" message. The other is the source's "disk" message, which came in
  // under {U1} and was moved to the found unit's {OWN}.
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages WHERE uGUID = '{OWN}'"), 2);
  const auto custom = dbtest::ReadRows(target_, "SELECT * FROM CustomVal");
  // The source's {U1} row updated the row under {OWN} instead of adding a second one. It has no
  // CustomValue1, so the stored "k" survives beside the new "c1".
  ASSERT_EQ(custom.size(), 1u);
  EXPECT_EQ(custom[0].at("CustomValue0").ToText(), "c1");
  EXPECT_EQ(custom[0].at("CustomValue1").ToText(), "k");
  EXPECT_EQ(Count(target_, "SELECT * FROM Groups"), 1);
  EXPECT_EQ(Count(target_, "SELECT * FROM Reports"), 0);
}

// A unit whose MAC is not known is looked up by name and address together, an empty value
// searched for as the empty text (an absent one finds nothing).
TEST_F(ImportDatabaseTest, AnUnknownMacFindsNameAndAddressWithAnEmptyValueAsEmptyText) {
  Sql(target_,
      "INSERT INTO Tabell1 (MAC, Datamaskinnavn, IPAdr, OS) VALUES "
      "('00:CC:00:00:00:01', 'PC9', '', 'mine'), ('00:CC:00:00:00:02', '', '10.0.0.9', 'mine'),"
      "('00:CC:00:00:00:03', 'PC8', NULL, 'mine');");
  // None of these MACs is in the target. The first row searches for name 'pc9' with address '',
  // which matches PC9 regardless of letter case; the second searches for name '' with 10.0.0.9.
  // The third searches for PC8 with '', but the stored address is Null, so nothing is found and
  // the 3 stored units become 4.
  Sql(source_,
      "INSERT INTO Tabell1 (MAC, Datamaskinnavn, IPAdr, OS) VALUES "
      "('00:DD:00:00:00:01', 'pc9', NULL, 'nine'), ('00:DD:00:00:00:02', NULL, '10.0.0.9', 'ip'),"
      "('00:DD:00:00:00:03', 'PC8', NULL, 'eight');");
  const manager::MergeResult r = Merge();
  ASSERT_TRUE(r.ok) << r.failure.Text();
  // The first two are found (and take the source's MAC), the third is added.
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1 WHERE IPAdr = '' AND OS = 'nine'"), 1);
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1 WHERE Datamaskinnavn = '' AND OS = 'ip'"), 1);
  // A Null address is not the empty text.
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1 WHERE OS = 'mine'"), 1);
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1 WHERE OS = 'eight'"), 1);
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1"), 4);
}

TEST_F(ImportDatabaseTest, NoStepCheckedWritesNothing) {
  SmallSource();
  const std::string before = Dump(target_);
  const manager::MergeResult r = Merge({false, false, false, false, false});
  // Choosing no step counts as a successful merge, not as a failure.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(Dump(target_), before);
}

TEST_F(ImportDatabaseTest, NoRowCapsOnLargeTables) {
  // Each recursive query runs one past its limit test: i = 10000 still passes i < 10001 and yields
  // 10001 as the last row. The counts lie one above 10000 and 1000, so a cap at either round
  // number would lose a row. The hexadecimal counter keeps the MACs distinct, ending in 2711 for
  // 10001.
  Sql(source_,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10001) "
      "INSERT INTO Tabell1 (MAC, uGUID) SELECT printf('00:BB:00:00:%04X', i), "
      "printf('{U%d}', i) FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
      "INSERT INTO Groups (Name, gGUID) SELECT 'G' || i, printf('{G%d}', i) FROM n;");
  const manager::MergeResult r = Merge();
  ASSERT_TRUE(r.ok) << r.failure.Text();
  EXPECT_EQ(r.written[static_cast<int>(MergeStep::kUnits)], 10001);
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1"), 10001);
  EXPECT_EQ(Count(target_, "SELECT * FROM Groups"), 1001);
}

TEST_F(ImportDatabaseTest, TheSourceMustBeAnotherDatabase) {
  manager::MergeSource src;
  // A merge of a file into itself is refused already when the source is opened, before any step
  // can run.
  EXPECT_EQ(src.Open(target_, target_).Number(), jet::kCantOpenFile);
  const std::string text = (dir_ / "notes.mdb").string();
  testsupport::WriteFile(text, "not a database at all, just some words in a file\n");
  EXPECT_EQ(src.Open(text, target_).Number(), jet::kUnrecognizedFormat);
  // A refused open leaves the source closed, and the same object can then be opened on another
  // file, as happens next.
  EXPECT_FALSE(src.IsOpen());
  // A file without the optional tables: only the units can be merged.
  dbtest::WriteFixture((dir_ / "old.mdb").string(), 250);
  ASSERT_TRUE(src.Open((dir_ / "old.mdb").string(), target_).ok());
  EXPECT_TRUE(src.HasTable(MergeStep::kUnits));
  EXPECT_FALSE(src.HasTable(MergeStep::kGroups));
  EXPECT_FALSE(src.HasTable(MergeStep::kReports));
}

// A killed merge or another's write lock leave the target as it was; a refused value or row
// is passed over.
class AllOrNothingTest : public ImportDatabaseTest {
 protected:
  // The stored unit shares its MAC with the source's PC1, so a merge has one unit to edit and one
  // to add. The dump is taken last, because rows seeded after it would look like changes made by
  // the merge.
  void SetUp() override {
    ImportDatabaseTest::SetUp();
    dbtest::AddRows(target_, "Tabell1",
                    {{{"MAC", jet::Value("00:AA:00:00:00:01")}, {"OS", "mine"}}});
    dbtest::AddRows(target_, "Messages", {{{"Header", jet::Value("mine")}}});
    SmallSource();
    before_ = Dump(target_);
  }
  // SQLite prints the single line "ok" for a sound file; callers compare with the line break
  // included.
  std::string Integrity() {
    return testsupport::RunCommand("sqlite3 '" + target_ + "' 'PRAGMA integrity_check'");
  }
  std::string before_;
};

// A value the target refuses leaves its column as it was, in a new row and in a found one; the
// rest of the row and of the merge is written, and the skip is told and counted.
TEST_F(AllOrNothingTest, ARefusedValueLeavesItsColumnAndTheMergeGoesOn) {
  // The target refuses 300 characters in Header and in OS. The source can hold them because Sql
  // writes past the jet layer.
  const std::string tooLong(300, 'h');
  Sql(source_, "INSERT INTO Messages (Date, Level, Header) VALUES ('2026-12-03', 'Crit', '" +
                   tooLong + "');"
                   "UPDATE Tabell1 SET OS = '" + tooLong + "', IPHost = 'pc1.lan' "
                   "WHERE MAC = '00:AA:00:00:00:01';");
  Sql(target_, "UPDATE Tabell1 SET uGUID = '{U1}'");
  std::vector<std::string> told;
  manager::MergeHooks hooks;
  hooks.skipped = [&told](const manager::MergeSkip& skip) { told.push_back(skip.Text()); };
  const manager::MergeResult r = Merge(kAll, hooks);
  ASSERT_TRUE(r.ok) << r.failure.Text();
  EXPECT_EQ(r.skippedValues, 2);
  EXPECT_EQ(r.skippedRows, 0);
  ASSERT_EQ(told.size(), 2u);
  // rfind from position 0 can only match at the start, so this is a prefix test: table, source
  // row, column and error number, with the rest of the text left open. The long message is row 3
  // because SmallSource put two messages before it.
  EXPECT_EQ(told[0].rfind("Tabell1, row 1, OS: 3163 ", 0), 0u) << told[0];
  EXPECT_EQ(told[1].rfind("Messages, row 3, Header: 3163 ", 0), 0u) << told[1];
  const auto crit = dbtest::ReadRows(target_, "SELECT * FROM Messages WHERE Level = 'Crit'");
  ASSERT_EQ(crit.size(), 1u);
  // A new row has no earlier value to fall back on, so the refused column ends as Null; the found
  // unit below keeps its stored "mine".
  EXPECT_TRUE(crit[0].at("Header").IsNull());
  EXPECT_EQ(crit[0].at("Date").ToText(), "2026-12-03");
  const auto pc1 = dbtest::ReadRows(target_, "SELECT * FROM Tabell1 WHERE Datamaskinnavn = 'PC1'");
  ASSERT_EQ(pc1.size(), 1u);
  EXPECT_EQ(pc1[0].at("OS").ToText(), "mine");
  EXPECT_EQ(pc1[0].at("IPHost").ToText(), "pc1.lan");
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages"), 4);  // its own and the source's three
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1"), 2);
  EXPECT_EQ(Count(target_, "SELECT * FROM Groups"), 1);
  EXPECT_EQ(Count(target_, "SELECT * FROM Reports"), 1);
}

// A row whose write fails is not written, and the next rows are: new rows and found ones, in
// every step the failure can reach, with the bookmarks of the rows after it still right.
TEST_F(AllOrNothingTest, ARowWhoseWriteFailsIsSkippedAndTheNextIsWritten) {
  Sql(source_,
      "INSERT INTO Messages (Date, Header, uGUID) VALUES ('2026-12-03', 'bad', '{U2}'),"
      "('2026-12-04', 'after', '{U2}');"
      "INSERT INTO Tabell1 (MAC, Datamaskinnavn, OS) VALUES ('00:AA:00:00:00:03', 'PC3', 'bad'),"
      "('00:AA:00:00:00:04', 'PC4', 'four'), ('00:AA:00:00:00:04', 'PC4', 'again');");
  // RAISE(ABORT) undoes the failing statement but keeps the transaction open, so the merge can go
  // on with the next row. The three triggers cover a new message, a new unit and an edit. The last
  // one tests both the old and the new OS, so it stops only the change from 'mine' to 'src os'.
  Sql(target_,
      "CREATE TRIGGER refuse_message BEFORE INSERT ON Messages WHEN NEW.Header = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER refuse_unit BEFORE INSERT ON Tabell1 WHEN NEW.OS = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER refuse_edit BEFORE UPDATE ON Tabell1 WHEN NEW.OS = 'src os' "
      "AND OLD.OS = 'mine' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  std::vector<std::string> told;
  manager::MergeHooks hooks;
  hooks.skipped = [&told](const manager::MergeSkip& skip) { told.push_back(skip.Text()); };
  const manager::MergeResult r = Merge(kAll, hooks);
  ASSERT_TRUE(r.ok) << r.failure.Text();
  EXPECT_EQ(r.skippedRows, 3);
  EXPECT_EQ(r.skippedValues, 0);
  ASSERT_EQ(told.size(), 3u);
  // The skips arrive in step order, units before messages. PC1 and PC3 are unit rows 1 and 3, and
  // 'bad' is message row 3, after 'disk' and 'boot'.
  EXPECT_EQ(told[0].rfind("Tabell1, row 1: ", 0), 0u) << told[0];  // the found unit's edit
  EXPECT_EQ(told[1].rfind("Tabell1, row 3: ", 0), 0u) << told[1];
  EXPECT_EQ(told[2].rfind("Messages, row 3: ", 0), 0u) << told[2];
  const auto pc1 = dbtest::ReadRows(target_, "SELECT * FROM Tabell1 WHERE MAC = '00:AA:00:00:00:01'");
  ASSERT_EQ(pc1.size(), 1u);
  EXPECT_EQ(pc1[0].at("OS").ToText(), "mine");
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1 WHERE Datamaskinnavn = 'PC3'"), 0);
  // The unit after the refused one is added, and the source's second row of it finds it.
  const auto pc4 = dbtest::ReadRows(target_, "SELECT * FROM Tabell1 WHERE Datamaskinnavn = 'PC4'");
  ASSERT_EQ(pc4.size(), 1u);
  // Both source rows for PC4 were written to one unit, the second over the first.
  EXPECT_EQ(pc4[0].at("OS").ToText(), "again");
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1"), 3);  // PC1, PC2, PC4
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages WHERE Header = 'bad'"), 0);
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages WHERE Header = 'after'"), 1);
  // The target's own message plus 'disk', 'boot' and 'after'.
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages"), 4);
  EXPECT_EQ(Integrity(), "ok\n");
}

TEST_F(AllOrNothingTest, AKillInAnyStepLeavesTheTargetWhole) {
  for (int step = 0; step < kMergeSteps; ++step) {
    // Each step gets a process of its own to die in. SIGKILL cannot be caught, so no destructor or
    // rollback runs in the child, and any recovery has to happen when the file is next opened,
    // here by the integrity check.
    const pid_t pid = fork();
    if (pid == 0) {
      manager::MergeHooks hooks;
      hooks.progress = [step](MergeStep s, long row, long) {
        if (static_cast<int>(s) == step && row == 1) raise(SIGKILL);
      };
      Merge(kAll, hooks);
      // Reached only if the hook never fired; the child then ends normally and the WIFSIGNALED
      // check fails. _exit keeps the child from running the test program's own exit work.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "step " << step;
    EXPECT_EQ(Integrity(), "ok\n") << "step " << step;
    // Because a killed merge leaves the content as it was, the next step starts from the same
    // target.
    EXPECT_EQ(Dump(target_), before_) << "step " << step;
  }
}

TEST_F(AllOrNothingTest, AnotherWritersLockFailsTheMergeAndKeepsItsWrites) {
  sqlite3* h = nullptr;  // the child's
  // BEGIN IMMEDIATE takes SQLite's write lock at once, and the open transaction holds it. The
  // second callback commits, which must not happen before Release, or the merge would meet no
  // lock.
  testsupport::Child other(
      [this, &h] {
        if (sqlite3_open(target_.c_str(), &h) != SQLITE_OK) return false;
        return sqlite3_exec(h, "BEGIN IMMEDIATE; INSERT INTO Messages (Header) VALUES ('theirs')",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
      },
      [&h] { sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr); });
  ASSERT_TRUE(other.ok());
  // The lock is not given up until Release below, so waiting the default 2000 ms would only slow
  // the test.
  const manager::MergeResult r = Merge(kAll, {}, 200);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure.number, jet::kUpdateLocked);
  EXPECT_NE(r.failure.Text().find("3218"), std::string::npos);
  other.Release();
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages WHERE Header = 'theirs'"), 1);
  // "mine" and "theirs": neither of the source's two messages got in.
  EXPECT_EQ(Count(target_, "SELECT * FROM Messages"), 2);
  EXPECT_EQ(Count(target_, "SELECT * FROM Groups"), 0);
  EXPECT_EQ(Count(target_, "SELECT * FROM Tabell1"), 1);
}

}  // namespace
