// The schema upgrade: from the oldest files to the current version, its questions, the version
// row in its odd states, runs that stop and run again, and the errors that end it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <set>

#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "platform/jet/Walk.h"
#include "tests/common/db/DbTestSupport.h"

namespace {

using dbtest::ReadRows;
using dbtest::Row;
using dbtest::TestShell;

// Flags are or-ed into one number, so a single comparison checks both the buttons and the icon of
// a question.
constexpr int kQuestionStyle = ui::kVbYesNo | ui::kVbQuestion;

// Looks the text up at each call, so it follows the language override that SetUp has put in place.
// A constant filled at program start would be read before that override exists.
std::string Question() {
  return strings::LoadResString(strings::kManager, 102);
}

// Runs statements straight through SQLite, past the jet layer, to put a file into a state a test
// needs. A failed ASSERT leaves only this helper, so the calling test goes on. sqlite3_open
// creates a missing file, so a wrong path tends to show up as a failed statement rather than a
// failed open.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  // err stays null when the statement succeeds, hence the fallback to an empty text. sqlite3_free
  // accepts that null too.
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

// Gives the DBVersion of the first row only, so a table with a second row needs its own query, as
// in VersionRowStates. "(none)" tells an empty table from a row that holds an empty text.
std::string VersionText(const std::string& path) {
  const auto rows = ReadRows(path, "SELECT * FROM Version");
  return rows.empty() ? "(none)" : rows[0].at("DBVersion").ToText();
}

// The body of a second program that holds the file's write lock until it is released.
std::function<bool()> WriteLockOn(const std::string& path) {
  // The path is captured by value because the lambda outlives this call. On success the handle
  // stays open: closing it would end the transaction and drop the lock. BEGIN IMMEDIATE takes the
  // write lock at once, where a plain BEGIN would wait for the first write.
  return [path] {
    sqlite3* h = nullptr;
    if (sqlite3_open(path.c_str(), &h) != SQLITE_OK) return false;
    return sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  };
}

// Gives each test its own directory and a path in it, but no file: a test writes the fixture it
// needs, or leaves the file missing on purpose. The language override is state of the whole
// process, so TearDown takes it back for the tests that follow.
class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    path_ = (dir_ / "Lumitax.mdb").string();
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // A file of version 200 with three units and the legacy software table.
  void WriteOldFile(bool versionRow = true) {
    // The two tables are joined by Tabell2.Name = Tabell1.MAC. PC1 has a software row, PC2 has
    // none, PC3 has a quote in its key, and the AA row belongs to no unit. After the upgrade the
    // units' Software is therefore "Word", Null and "Excel".
    dbtest::WriteFixture(path_, 200, versionRow);
    dbtest::AddRows(path_, "Tabell1",
                    {{{"MAC", "00:0C:29:00:00:01"}, {"Datamaskinnavn", "PC1"}, {"MEM", "512 MB"}},
                     {{"MAC", "00:0C:29:00:00:02"}, {"Datamaskinnavn", "PC2"}},
                     {{"MAC", "O'Brien"}, {"Datamaskinnavn", "PC3"}}});
    dbtest::AddRows(path_, "Tabell2",
                    {{{"Name", "00:0C:29:00:00:01"}, {"Software", "Word"}, {"RegSoftWare", "Reg1"}},
                     {{"Name", "O'Brien"}, {"Software", "Excel"}, {"RegSoftWare", "Reg3"}},
                     {{"Name", "AA:AA:AA:AA:AA:AA"}, {"Software", "orphan"}}});
  }

  // Hands over a copy of the path and compares it after the call, so each test that goes through
  // this helper also checks that the upgrade leaves the caller's path as it was.
  db::UpgradeResult Upgrade(TestShell& shell) {
    std::string p = path_;
    const db::UpgradeResult r = db::UpgradeDatabase(p, shell);
    EXPECT_EQ(p, path_);
    return r;
  }

  testsupport::TempDir dir_;
  std::string path_;
};

TEST_F(UpgradeTest, OldFileWithUnitsAndLegacySoftwareReachesTheCurrentSchema) {
  WriteOldFile();
  // One scripted Yes for each question. A file at version 200 passes both points where the upgrade
  // asks.
  TestShell shell({ui::kVbYes, ui::kVbYes});
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kCompleted);

  ASSERT_EQ(shell.prompt.asked().size(), 2u);
  for (const auto& q : shell.prompt.asked()) {
    EXPECT_EQ(q.text, Question());
    EXPECT_EQ(q.style, kQuestionStyle);
    EXPECT_EQ(q.title, shell.ProgramTitle());
  }
  EXPECT_EQ(shell.splashCalls, 1);
  EXPECT_EQ(shell.endCalls, 0);
  EXPECT_EQ(VersionText(path_), "305");

  const std::vector<std::string> tables = dbtest::TableNames(path_);
  // The contents of Tabell2 now live in the Software and RegSoftware columns of Tabell1, so the
  // table itself must be gone, and no TempTable or Lumitax.md2 may be left behind.
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "Tabell2"), 0);
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "TempTable"), 0);
  EXPECT_EQ(dbtest::Table(path_, "Tabell1").Fields().size(), 81u);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Lumitax.md2"));

  const auto units = ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_EQ(units.size(), 3u);
  // A set drops duplicates, so three entries at the end prove that no two units were given the
  // same identity.
  std::set<std::string> guids;
  for (size_t i = 0; i < units.size(); ++i) {
    const Row& u = units[i];
    EXPECT_EQ(u.at("ID"), jet::Value::Long(static_cast<int>(i) + 1));
    EXPECT_EQ(u.at("ActiveState"), jet::Value::Long(1));
    EXPECT_TRUE(u.at("SystemStatus").IsNull());
    EXPECT_TRUE(u.at("gGUID").IsNull());
    // 38 characters are the 32 hex digits of a GUID, its 4 hyphens and the 2 braces around it.
    EXPECT_EQ(u.at("uGUID").ToText().size(), 38u);
    guids.insert(u.at("uGUID").ToText());
  }
  EXPECT_EQ(guids.size(), 3u);
  EXPECT_EQ(units[0].at("MEM").ToText(), "512 MB");
  EXPECT_EQ(units[0].at("Software").ToText(), "Word");
  EXPECT_EQ(units[0].at("RegSoftware").ToText(), "Reg1");
  EXPECT_TRUE(units[1].at("Software").IsNull());
  EXPECT_EQ(units[2].at("Software").ToText(), "Excel");  // a quote in the key is only a text

  jet::Field mem;
  ASSERT_TRUE(dbtest::Table(path_, "Tabell1").GetField("MEM", &mem).ok());
  EXPECT_EQ(mem.Type(), jet::kMemo);
  const auto names = ReadRows(path_, "SELECT * FROM CustomDef");
  ASSERT_EQ(names.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(names[i].at("Value").ToText(), "Custom Value " + std::to_string(i));
  }
  // The upgraded file answers like the supplied one.
  TestShell again;
  // This shell has no scripted answers. The version row now says 305, so the upgrade must complete
  // without asking anything.
  EXPECT_EQ(Upgrade(again), db::UpgradeResult::kCompleted);
  EXPECT_TRUE(again.prompt.asked().empty());
}

TEST_F(UpgradeTest, UnitNumbersSurviveTheRetypeAndTheCompactions) {
  dbtest::WriteFixture(path_, 250);
  dbtest::AddRows(path_, "Tabell1",
                  {{{"Datamaskinnavn", "A"}},
                   {{"Datamaskinnavn", "B"}},
                   {{"Datamaskinnavn", "C"}},
                   {{"Datamaskinnavn", "D"}}});
  // Leaves B and D with the numbers 2 and 4. If a table copy or a compaction numbered the rows
  // afresh they would become 1 and 2, which the checks below would catch.
  Sql(path_, "DELETE FROM Tabell1 WHERE Datamaskinnavn IN ('A', 'C')");
  TestShell shell({ui::kVbYes});
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kCompleted);
  EXPECT_EQ(shell.prompt.asked().size(), 1u);
  const auto units = ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].at("Datamaskinnavn").ToText(), "B");
  EXPECT_EQ(units[0].at("ID"), jet::Value::Long(2));
  EXPECT_EQ(units[1].at("ID"), jet::Value::Long(4));
  dbtest::AddRows(path_, "Tabell1", {{{"Datamaskinnavn", "E"}}});
  // The next number follows the highest one, 4, and does not fill the gaps at 1 and 3.
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1")[2].at("ID"), jet::Value::Long(5));
}

// The version row in each of its states, and how many questions each asks.
TEST_F(UpgradeTest, VersionRowStates) {
  // rowsAfter lists the DBVersion of every row in order, not just the first, because one of the
  // cases ends with two rows.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> prepare;
    size_t questions;
    std::vector<std::string> rowsAfter;
  };
  auto at = [](int v) { return [v](const std::string& p) { dbtest::WriteFixture(p, v); }; };
  // The text t is spliced into the statement as an SQL literal, so it brings its own quotes:
  // "'150'" stores a text, while "NULL" stores a real Null. The fixture keeps the schema of
  // version v whatever the row says.
  auto withText = [](int v, const char* t) {
    return [v, t](const std::string& p) {
      dbtest::WriteFixture(p, v);
      Sql(p, std::string("UPDATE Version SET DBVersion = ") + t);
    };
  };
  // A missing, empty, Null, non-numeric or too low version is handled like 200 and asks both
  // questions. 252 is past the first question and asks one, and 256 and 305 ask none. The empty
  // first row becomes 305 with a second row, 200, after it. A newer version such as 400 completes
  // and keeps its number.
  const Case cases[] = {
      {"no table", [](const std::string& p) { dbtest::WriteFixture(p, 200, false); }, 2, {"305"}},
      {"no row",
       [](const std::string& p) {
         dbtest::WriteFixture(p, 200);
         Sql(p, "DELETE FROM Version");
       },
       2,
       {"305"}},
      {"empty first row", withText(200, "''"), 2, {"305", "200"}},
      {"Null", withText(200, "NULL"), 2, {"305"}},
      {"not a number", withText(200, "'abc'"), 2, {"305"}},
      {"below 200", withText(200, "'150'"), 2, {"305"}},
      {"252", withText(251, "'252'"), 1, {"305"}},
      {"256", at(256), 0, {"305"}},
      {"305", at(305), 0, {"305"}},
      {"newer", withText(305, "'400'"), 0, {"400"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so the file of the case before has to go first.
    std::filesystem::remove(path_);
    c.prepare(path_);
    // Two answers are scripted for every case, also where fewer are used. The count of questions
    // asked is what tells the cases apart.
    TestShell shell({ui::kVbYes, ui::kVbYes});
    EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kCompleted);
    EXPECT_EQ(shell.prompt.asked().size(), c.questions);
    std::vector<std::string> rows;
    for (const Row& r : ReadRows(path_, "SELECT * FROM Version")) {
      rows.push_back(r.at("DBVersion").ToText());
    }
    EXPECT_EQ(rows, c.rowsAfter);
    EXPECT_EQ(dbtest::Table(path_, "Tabell1").Fields().size(), 81u);
  }
}

TEST_F(UpgradeTest, NoAtTheFirstQuestionEndsTheProgramAndChangesNothingElse) {
  WriteOldFile(false);
  TestShell shell({ui::kVbNo});
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kRefused);
  EXPECT_EQ(shell.endCalls, 1);
  EXPECT_EQ(shell.prompt.asked().size(), 1u);
  // The file was written without its version, so the 200 read here was stored before the question
  // was answered. That is the one change a refusal leaves.
  EXPECT_EQ(VersionText(path_), "200");
  // 39 columns are the old table, against 81 in the current schema, so no column was added before
  // the answer.
  EXPECT_EQ(dbtest::Table(path_, "Tabell1").Fields().size(), 39u);
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell2").size(), 3u);
}

TEST_F(UpgradeTest, NoAtTheSecondQuestionKeepsTheFirstStepsAndTheOldVersion) {
  WriteOldFile();
  TestShell shell({ui::kVbYes, ui::kVbNo});
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kRefused);
  EXPECT_EQ(shell.endCalls, 1);
  EXPECT_EQ(VersionText(path_), "200");
  // 61 columns lie between the old 39 and the final 81: the steps before the second question are
  // done and Tabell2 is gone, yet the version still says 200. The next run therefore starts from
  // 200 on a file that is already partly changed.
  EXPECT_EQ(dbtest::Table(path_, "Tabell1").Fields().size(), 61u);
  const std::vector<std::string> tables = dbtest::TableNames(path_);
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "Tabell2"), 0);
  // Run again, it asks both questions again and finishes.
  TestShell again({ui::kVbYes, ui::kVbYes});
  EXPECT_EQ(Upgrade(again), db::UpgradeResult::kCompleted);
  EXPECT_EQ(again.prompt.asked().size(), 2u);
  // The second run finds no Tabell2 to take software from, so the text moved by the first run has
  // to survive the repeated steps.
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1")[0].at("Software").ToText(), "Word");
}

// A run that an error stops after the identities and the custom value names were made leaves
// the version as it was; the next run repeats those steps without touching what they made.
TEST_F(UpgradeTest, RunStoppedAfterItsIdentitiesRepeatsNothingItMade) {
  WriteOldFile();
  // An object the upgrade cannot replace stops it at step 280.
  Sql(path_, "CREATE VIEW Reports AS SELECT 1 AS x");
  TestShell first({ui::kVbYes, ui::kVbYes});
  EXPECT_EQ(Upgrade(first), db::UpgradeResult::kStopped);
  // Two questions and then the error box, which goes through the same prompt and so is recorded as
  // a third entry.
  ASSERT_EQ(first.prompt.asked().size(), 3u);
  const auto& message = first.prompt.asked()[2];
  EXPECT_EQ(message.style, ui::kVbCritical);
  EXPECT_NE(message.text.find(":"), std::string::npos);
  // This sentence is expected in Norwegian even under the English override, so it is compared as a
  // literal instead of being looked up as Question does.
  EXPECT_NE(message.text.find("\r\n\r\nFeil under oppdatering av databasen."), std::string::npos);
  EXPECT_EQ(VersionText(path_), "200");
  const auto unitsBefore = ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_EQ(unitsBefore.size(), 3u);
  // Shows that the first run got as far as the identities. Without it the comparison after the
  // second run would say nothing about keeping them.
  ASSERT_FALSE(unitsBefore[0].at("uGUID").IsNull());
  // Gives the second run something to spoil: a message that refers to the first unit by its uGUID,
  // and a custom name the user has changed. New identities would cut the link, and default names
  // written again would turn "Cost centre" back into "Custom Value 3".
  dbtest::AddRows(path_, "Messages", {{{"uGUID", unitsBefore[0].at("uGUID")}, {"Header", "x"}}});
  Sql(path_, "UPDATE CustomDef SET Value = 'Cost centre' WHERE ID = 3");

  Sql(path_, "DROP VIEW Reports");
  TestShell second({ui::kVbYes, ui::kVbYes});
  EXPECT_EQ(Upgrade(second), db::UpgradeResult::kCompleted);
  EXPECT_EQ(VersionText(path_), "305");
  const auto unitsAfter = ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_EQ(unitsAfter.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(unitsAfter[i].at("uGUID"), unitsBefore[i].at("uGUID"));
    EXPECT_EQ(unitsAfter[i].at("ID"), unitsBefore[i].at("ID"));
  }
  EXPECT_EQ(unitsAfter[0].at("Software").ToText(), "Word");
  const auto names = ReadRows(path_, "SELECT * FROM CustomDef");
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[3].at("Value").ToText(), "Cost centre");
  // A repeated run must update the version row it finds and not add another.
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Version").size(), 1u);
}

// Step 303 run again makes active only the units that have no state yet.
TEST_F(UpgradeTest, RepeatedActiveStepKeepsInactiveUnits) {
  dbtest::WriteFixture(path_, 303);
  // The schema is that of 303 while the row says 302, so step 303 runs on a table that already has
  // ActiveState. The stored 0 must stay and only the Null become 1.
  Sql(path_, "UPDATE Version SET DBVersion = '302'");
  dbtest::AddRows(path_, "Tabell1",
                  {{{"Datamaskinnavn", "off"}, {"ActiveState", jet::Value::Long(0)}},
                   {{"Datamaskinnavn", "new"}, {"ActiveState", jet::Value()}}});
  TestShell shell;
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kCompleted);
  const auto units = ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].at("ActiveState"), jet::Value::Long(0));
  EXPECT_EQ(units[1].at("ActiveState"), jet::Value::Long(1));
  EXPECT_EQ(VersionText(path_), "305");
}

TEST_F(UpgradeTest, TableLockedByAnotherProgramStopsWithItsDescription) {
  // From 303 there is still work to do but no question to ask, so the only entry in the prompt is
  // the error box.
  dbtest::WriteFixture(path_, 303);
  dbtest::Child holder(WriteLockOn(path_));
  ASSERT_TRUE(holder.ok());
  TestShell shell;
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kStopped);
  ASSERT_EQ(shell.prompt.asked().size(), 1u);
  EXPECT_EQ(shell.prompt.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(shell.prompt.asked()[0].text.find("Feil"), std::string::npos);
  // The lock goes before the file is read again, so the checks below see what the upgrade left and
  // do not depend on the other process.
  holder.Release();
  EXPECT_EQ(VersionText(path_), "303");
  const std::vector<std::string> tables = dbtest::TableNames(path_);
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "ImportRules"), 0);
}

// Asked to end while another program holds the lock (SIGTERM in the manager's start-up): the
// upgrade stops without a box that would keep the program from ending, and writes nothing.
TEST_F(UpgradeTest, AStopDuringTheLockWaitEndsWithoutABox) {
  dbtest::WriteFixture(path_, 303);
  dbtest::Child holder(WriteLockOn(path_));
  ASSERT_TRUE(holder.ok());
  // Set before the upgrade starts, so the request is already pending when the upgrade meets the
  // lock.
  jet::RequestStop();
  TestShell shell;
  const db::UpgradeResult r = Upgrade(shell);
  // Cleared right after the call and before any check, because the request is not tied to this
  // shell or file and would otherwise reach the tests that follow.
  jet::ClearStop();
  EXPECT_EQ(r, db::UpgradeResult::kStopped);
  // The text after << is evaluated only when the check fails, so asked()[0] is never read from an
  // empty list.
  EXPECT_TRUE(shell.prompt.asked().empty()) << shell.prompt.asked()[0].text;
  holder.Release();
  EXPECT_EQ(VersionText(path_), "303");
}

TEST_F(UpgradeTest, CompactionRefusedWhileAnotherProgramHoldsTheFile) {
  WriteOldFile();
  dbtest::Child holder([&] {
    // Static objects keep the database open after the lambda has returned, for as long as the
    // child lives. The child takes no write lock here, so the upgrade gets through both questions
    // before it is refused.
    static jet::Workspace ws;
    static std::unique_ptr<jet::Database> db;
    return ws.OpenDatabase(path_, &db).ok();
  });
  ASSERT_TRUE(holder.ok());
  TestShell shell({ui::kVbYes, ui::kVbYes});
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kStopped);
  ASSERT_EQ(shell.prompt.asked().size(), 3u);
  // rfind with start position 0 can match only at the beginning, so this checks that the text
  // starts with the number.
  EXPECT_EQ(shell.prompt.asked()[2].text.rfind("3356:", 0), 0u) << shell.prompt.asked()[2].text;
  holder.Release();
  EXPECT_EQ(VersionText(path_), "200");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Lumitax.md2"));
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1").size(), 3u);

  TestShell again({ui::kVbYes, ui::kVbYes});
  EXPECT_EQ(Upgrade(again), db::UpgradeResult::kCompleted);
  EXPECT_EQ(VersionText(path_), "305");
}

TEST_F(UpgradeTest, FileThatIsNoDatabaseOffersARepairThatCannotDamageIt) {
  testsupport::WriteFile(path_, "Standard Jet DB, or anything else");
  {
    TestShell shell({ui::kVbNo});
    EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kRefused);
    ASSERT_EQ(shell.prompt.asked().size(), 1u);
    // The repair offer has its own text, 108, and the critical icon, unlike the upgrade questions.
    // No ends the program. Yes, in the block below, tries the repair, gets error 3343 and leaves
    // ending the program to the caller.
    EXPECT_EQ(shell.prompt.asked()[0].text, strings::LoadResString(strings::kManager, 108));
    EXPECT_EQ(shell.prompt.asked()[0].style, ui::kVbYesNo | ui::kVbCritical);
    EXPECT_EQ(shell.endCalls, 1);
  }
  {
    TestShell shell({ui::kVbYes});
    EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kStopped);
    ASSERT_EQ(shell.prompt.asked().size(), 2u);
    EXPECT_EQ(shell.prompt.asked()[1].text.rfind("3343:", 0), 0u);
    EXPECT_EQ(shell.endCalls, 0);
  }
  // Compared byte for byte after both answers, so neither the refused nor the attempted repair
  // wrote to the file.
  EXPECT_EQ(testsupport::ReadFile(path_), "Standard Jet DB, or anything else");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Lumitax.md2"));
}

TEST_F(UpgradeTest, MissingFileEndsWithAMessage) {
  TestShell shell;
  EXPECT_EQ(Upgrade(shell), db::UpgradeResult::kStopped);
  ASSERT_EQ(shell.prompt.asked().size(), 1u);
  EXPECT_EQ(shell.prompt.asked()[0].style, ui::kVbCritical);
  // Opening must not create the file as a side effect, or the next start would find an empty
  // database instead of a missing one.
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// The database check runs without windows: the question goes to the prompt it is given.
TEST_F(UpgradeTest, RunsOverAHeadlessShell) {
  WriteOldFile();
  ui::ScriptedPrompt prompt({ui::kVbNo});
  db::HeadlessShell shell(prompt);
  std::string p = path_;
  // Called directly because the Upgrade helper takes a TestShell. EndRequested stands where the
  // other tests count endCalls.
  EXPECT_EQ(db::UpgradeDatabase(p, shell), db::UpgradeResult::kRefused);
  EXPECT_TRUE(shell.EndRequested());
  EXPECT_EQ(prompt.asked().size(), 1u);
}

}  // namespace
