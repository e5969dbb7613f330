// Opening the manager's database: the nine recordsets, LastFile, the shell's calls, and files
// that are missing or cannot be opened, which leave the open database as it was.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "common/db/m_DB.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "platform/jet/Walk.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"

namespace {

using dbtest::TestShell;

// Gives each test two current files whose single units are named FIRST and SECOND, so reading one
// name tells which database is open. The open database, the registry and the language are shared
// by the whole process, so they are reset before and after each test.
class OpenDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    // Closes a registry left open by earlier code, so the next access goes to the folder that env_
    // names.
    reg::CloseRegistry();
    // The folder and the file name contain spaces, so the tests of path, folder and LastFile also
    // cover such names.
    std::filesystem::create_directory(dir_ / "Data dir");
    first_ = (dir_ / "Data dir" / "Inventory database of the head office.mdb").string();
    second_ = (dir_ / "second.mdb").string();
    // Version 0 stands for the current schema: the file opens without an upgrade question and has
    // the tables for all nine recordsets.
    dbtest::WriteFixture(first_, 0);
    dbtest::WriteFixture(second_, 0);
    dbtest::AddRows(first_, "Tabell1", {{{"Datamaskinnavn", "FIRST"}}});
    dbtest::AddRows(second_, "Tabell1", {{{"Datamaskinnavn", "SECOND"}}});
    ResetState();
  }
  // Runs before the members are destroyed, so the database and the registry are closed while their
  // folders and the environment variable still exist.
  void TearDown() override {
    ResetState();
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  static void ResetState() {
    db::Db().Release();
    // Release is followed by a fresh state so that the remembered path and folder are cleared too,
    // not just the open objects.
    db::Db() = db::DbState();
  }
  static std::string LastFile() {
    return registry::GetRegValue(reg::kHkeyCurrentUser, db::kManagerKey, "LastFile");
  }
  // Gives "(none)" when there is no units recordset or when moving to its first record fails. It
  // moves the shared rsUnits to the first record, so a test that depends on the current position
  // must not call it in between.
  static std::string FirstUnitName() {
    db::DbState& s = db::Db();
    if (!s.rsUnits || s.rsUnits->MoveFirst().Number() != 0) return "(none)";
    return db::FieldValue(s.rsUnits, "Datamaskinnavn").ToText();
  }
  // Opens the first file and checks that it took.
  void OpenFirst() {
    TestShell shell;
    // OpenDatabase can rewrite its path argument, as the tests for the dialog and for another case
    // show, so it is given a copy.
    std::string p = first_;
    ASSERT_TRUE(db::OpenDatabase(p, shell));
    ASSERT_EQ(db::Db().DatabasePath, first_);
  }
  // Checks the path, the folder with its closing slash, the registry value and a value read
  // through the recordset. A failed open that had replaced just one of them would be noticed.
  void ExpectFirstStillOpen() {
    EXPECT_EQ(db::Db().DatabasePath, first_);
    EXPECT_EQ(db::Db().DatabaseFolder, (dir_ / "Data dir").string() + "/");
    EXPECT_EQ(LastFile(), first_);
    EXPECT_EQ(FirstUnitName(), "FIRST");
  }

  testsupport::TempDir dir_;
  testsupport::TempDir regDir_;
  // Must be declared after regDir_, because members are initialized in declaration order and this
  // one takes its path from regDir_.
  testsupport::ScopedEnv env_{"ZENVOLTA_REGISTRY_DIR", regDir_.path().c_str()};
  std::string first_;
  std::string second_;
};

TEST_F(OpenDatabaseTest, OpensTheNineRecordsetsAndRemembersTheFile) {
  TestShell shell;
  std::string p = first_;
  EXPECT_TRUE(db::OpenDatabase(p, shell));
  EXPECT_TRUE(shell.prompt.asked().empty());
  ExpectFirstStillOpen();
  const db::DbState& s = db::Db();
  EXPECT_TRUE(s.WS && s.DB);
  for (const db::RecordsetPtr& rs : {s.rsUnits, s.rsUnits2, s.rsMessages, s.rsGroups, s.rsCustomDef,
                                     s.rsCustomVal, s.rsReports, s.rsLicense, s.rsImportRules}) {
    EXPECT_TRUE(rs);
  }
  // The two units recordsets must be separate objects, so that moving in one does not move the
  // other.
  EXPECT_NE(s.rsUnits, s.rsUnits2);
  EXPECT_EQ(s.rsCustomDef->RecordCount(), 10);
  // The main window is still hidden: its start-up shows the first section itself.
  EXPECT_EQ(shell.calls,
            (std::vector<std::string>{"lock", "LoadTreeView", "LoadtvwMenu2", "unlock"}));

  // Opens the second file over the first with a visible window. The one difference in the calls is
  // the section click, which has to come before the unlock.
  TestShell visible;
  visible.visible = true;
  p = second_;
  EXPECT_TRUE(db::OpenDatabase(p, visible));
  EXPECT_EQ(visible.calls, (std::vector<std::string>{"lock", "LoadTreeView", "LoadtvwMenu2",
                                                     "zvBNav_Click 0", "unlock"}));
  EXPECT_EQ(db::Db().DatabasePath, second_);
  EXPECT_EQ(db::Db().DatabaseFolder, dir_.path().string() + "/");
  EXPECT_EQ(LastFile(), second_);
  EXPECT_EQ(FirstUnitName(), "SECOND");
}

TEST_F(OpenDatabaseTest, MissingFileIsShownAndChangesNothing) {
  OpenFirst();
  const std::string missing = (dir_ / "gone.mdb").string();
  TestShell shell;
  std::string p = missing;
  EXPECT_FALSE(db::OpenDatabase(p, shell));
  ASSERT_EQ(shell.prompt.asked().size(), 1u);
  EXPECT_EQ(shell.prompt.asked()[0].text, "File not found " + missing);
  EXPECT_EQ(shell.prompt.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(shell.splashCalls, 1);
  // No shell call, not even the lock, is made for a file that is not found.
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(p, missing);
  ExpectFirstStillOpen();
  // The failed open must not create an empty file under the missing name.
  EXPECT_FALSE(std::filesystem::exists(missing));

  // A folder of that name is no file either.
  std::filesystem::create_directory(missing);
  TestShell folder;
  EXPECT_FALSE(db::OpenDatabase(p, folder));
  EXPECT_EQ(folder.prompt.asked().size(), 1u);
  ExpectFirstStillOpen();
  // Removes the folder so that the path is missing again for the Norwegian message.
  std::filesystem::remove(missing);

  strings::SetLanguageOverride(strings::Language::kNorwegian);
  TestShell norwegian;
  EXPECT_FALSE(db::OpenDatabase(p, norwegian));
  EXPECT_EQ(norwegian.prompt.asked()[0].text, "Finner ikke filen " + missing);
}

// Files that exist but do not open as an inventory database: the upgrade says why, and the
// database that was open stays open with its recordsets.
TEST_F(OpenDatabaseTest, FileThatDoesNotOpenKeepsThePreviousDatabase) {
  OpenFirst();
  const std::string garbage = (dir_ / "garbage.mdb").string();
  testsupport::WriteFile(garbage, "not a database at all");
  const std::string foreign = (dir_ / "foreign.mdb").string();
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &h), SQLITE_OK);
    // Creating a table makes SQLite write the file; opening alone would leave it without contents.
    // The result is a valid SQLite file that lacks the inventory tables, while the other file is
    // no database at all.
    sqlite3_exec(h, "CREATE TABLE Other (x INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  for (const std::string& file : {garbage, foreign}) {
    SCOPED_TRACE(file);
    // A yes is kept ready in case the file leads to a question before it fails. The checks
    // therefore look at the last message and not at how many there were.
    TestShell shell({ui::kVbYes});
    std::string p = file;
    EXPECT_FALSE(db::OpenDatabase(p, shell));
    EXPECT_FALSE(shell.prompt.asked().empty());
    EXPECT_EQ(shell.prompt.asked().back().style, ui::kVbCritical);
    // A file that cannot be opened does not end the program, unlike a refused upgrade.
    EXPECT_EQ(shell.endCalls, 0);
    EXPECT_TRUE(shell.calls.empty());
    ExpectFirstStillOpen();
  }
  EXPECT_EQ(testsupport::ReadFile(garbage), "not a database at all");
}

TEST_F(OpenDatabaseTest, EmptyPathAsksTheDialog) {
  OpenFirst();
  TestShell cancelled;
  std::string p;
  // An empty path brings up the dialog. Without a prepared answer it counts as cancelled, and p
  // stays empty.
  EXPECT_FALSE(db::OpenDatabase(p, cancelled));
  EXPECT_EQ(cancelled.dialogCalls, 1);
  EXPECT_TRUE(p.empty());
  ExpectFirstStillOpen();

  TestShell chosen;
  chosen.dialogAnswer = second_;
  EXPECT_FALSE(chosen.dialogAnswer.empty());
  // p is still empty from the cancelled call, so the dialog is asked again; this time the chosen
  // path is written back to p.
  EXPECT_TRUE(db::OpenDatabase(p, chosen));
  EXPECT_EQ(p, second_);
  EXPECT_EQ(LastFile(), second_);
  EXPECT_EQ(FirstUnitName(), "SECOND");
}

TEST_F(OpenDatabaseTest, NameInAnotherCaseFindsTheFile) {
  TestShell shell;
  std::string p = (dir_ / "SECOND.MDB").string();
  EXPECT_TRUE(db::OpenDatabase(p, shell));
  // The caller's path is replaced by the name as it stands on disk: SECOND.MDB comes back as
  // second.mdb.
  EXPECT_EQ(p, second_);
  EXPECT_EQ(db::Db().DatabasePath, second_);
}

TEST_F(OpenDatabaseTest, OldFileIsUpgradedBeforeTheRecordsetsOpen) {
  const std::string old = (dir_ / "old.mdb").string();
  dbtest::WriteFixture(old, 200);
  dbtest::AddRows(old, "Tabell1", {{{"Datamaskinnavn", "OLD"}}});
  // One yes for each of the two questions that this upgrade asks.
  TestShell shell({ui::kVbYes, ui::kVbYes});
  std::string p = old;
  EXPECT_TRUE(db::OpenDatabase(p, shell));
  EXPECT_EQ(shell.prompt.asked().size(), 2u);
  EXPECT_TRUE(db::FieldExists(db::Db().rsUnits, "ActiveState"));
  // The unit was written before the upgrade, so the 1 shows that existing rows also get the new
  // column's default.
  EXPECT_EQ(db::FieldValue(db::Db().rsUnits, "ActiveState"), jet::Value::Long(1));
  EXPECT_TRUE(db::Db().rsImportRules);
}

// An upgrade that another program stopped still lets the file open, with the recordsets of
// the tables it has; those of a previous database do not stay behind.
TEST_F(OpenDatabaseTest, FileWhoseUpgradeStoppedOpensWithTheTablesItHas) {
  OpenFirst();
  const std::string old = (dir_ / "old.mdb").string();
  dbtest::WriteFixture(old, 200);
  dbtest::AddRows(old, "Tabell1", {{{"Datamaskinnavn", "OLD"}}});
  // Another process holds the file open, which stops the upgrade. The objects are static because
  // locals would be closed when the function returns, and the file would be free again.
  dbtest::Child holder([&] {
    static jet::Workspace ws;
    static std::unique_ptr<jet::Database> db;
    return ws.OpenDatabase(old, &db).ok();
  });
  ASSERT_TRUE(holder.ok());
  TestShell shell({ui::kVbYes, ui::kVbYes});
  std::string p = old;
  EXPECT_TRUE(db::OpenDatabase(p, shell));
  // The first two prompts are the questions answered with yes; the third is the message that the
  // upgrade stopped. OpenDatabase still returns true.
  ASSERT_EQ(shell.prompt.asked().size(), 3u);
  EXPECT_EQ(shell.prompt.asked()[2].style, ui::kVbCritical);
  const db::DbState& s = db::Db();
  EXPECT_EQ(s.DatabasePath, old);
  EXPECT_EQ(LastFile(), old);
  EXPECT_EQ(FirstUnitName(), "OLD");
  EXPECT_TRUE(db::FieldExists(s.rsUnits, "UserInfo"));
  EXPECT_FALSE(db::FieldExists(s.rsUnits, "CPUSpeed"));
  // The first database had filled these pointers. They must now be null, so code that uses them
  // has to check for a missing table.
  EXPECT_FALSE(s.rsMessages);
  EXPECT_FALSE(s.rsCustomDef);
  EXPECT_FALSE(s.rsImportRules);
}

TEST_F(OpenDatabaseTest, RefusedUpgradeEndsTheProgram) {
  OpenFirst();
  const std::string old = (dir_ / "old.mdb").string();
  dbtest::WriteFixture(old, 200);
  TestShell shell({ui::kVbNo});
  std::string p = old;
  EXPECT_FALSE(db::OpenDatabase(p, shell));
  // The test shell just counts the request to end, so the test can go on to see that the first
  // database was left open.
  EXPECT_EQ(shell.endCalls, 1);
  EXPECT_TRUE(shell.calls.empty());
  ExpectFirstStillOpen();
}

TEST_F(OpenDatabaseTest, RequeryShowsUnitsThatAnotherProgramAdded) {
  OpenFirst();
  // Holding the old recordset lets the test see below that the requery puts a new object in its
  // place and leaves this one with its count of 1.
  db::RecordsetPtr kept = db::Db().rsUnits;
  db::RecordsetPtr groups = db::Db().rsGroups;
  // The rows are added in a separate process with its own workspace, as another program would do
  // it. Any failing step returns false and stops the test.
  ASSERT_TRUE(dbtest::InChild([&] {
    jet::Workspace ws;
    std::unique_ptr<jet::Database> other;
    std::unique_ptr<jet::Recordset> rs;
    if (!ws.OpenDatabase(first_, &other).ok()) return false;
    if (!other->OpenRecordset("SELECT * FROM Tabell1", &rs).ok()) return false;
    if (!rs->AddNew().ok() || !rs->SetValue("Datamaskinnavn", "ADDED").ok()) return false;
    if (!rs->Update().ok()) return false;
    std::unique_ptr<jet::Recordset> g;
    if (!other->OpenRecordset("SELECT * FROM Groups", &g).ok() || !g->AddNew().ok()) return false;
    return g->SetValue("Name", "G").ok() && g->Update().ok();
  }));
  EXPECT_EQ(db::Db().rsUnits->RecordCount(), 1);
  db::RequeryRecordsets();
  const db::DbState& s = db::Db();
  EXPECT_NE(s.rsUnits, kept);
  EXPECT_EQ(kept->RecordCount(), 1);
  for (const db::RecordsetPtr& rs : {s.rsUnits, s.rsUnits2}) {
    // The last record is the added one, so the name check below reads ADDED and not FIRST.
    ASSERT_TRUE(rs->MoveLast().ok());
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(db::FieldValue(rs, "Datamaskinnavn").ToText(), "ADDED");
  }
  // The requery renews the two units recordsets but not this one: the group added by the other
  // process stays unseen and the count remains 0.
  EXPECT_EQ(s.rsGroups, groups);
  EXPECT_EQ(s.rsGroups->RecordCount(), 0);
}

TEST_F(OpenDatabaseTest, RulesComeByOrderAndMessagesByDateText) {
  // The orders 10, 1 and 2 are chosen to tell numbers from text. By number they give first,
  // second, third; as text 10 would come before 2 and "third" would be in the middle.
  dbtest::AddRows(first_, "ImportRules",
                  {{{"Name", "third"}, {"Order", jet::Value::Long(10)}},
                   {{"Name", "first"}, {"Order", jet::Value::Long(1)}},
                   {{"Name", "second"}, {"Order", jet::Value::Long(2)}}});
  // All three texts mean the same day, so sorting by real dates could not separate them. As text,
  // "12/31/2008" comes before "2008-12-31", and that before "31.12.2008".
  dbtest::AddRows(first_, "Messages",
                  {{{"Date", "2008-12-31"}, {"Header", "b"}},
                   {{"Date", "12/31/2008"}, {"Header", "a"}},
                   {{"Date", "31.12.2008"}, {"Header", "c"}}});
  // The rows are added before the file is opened, so the recordsets contain them from the start.
  OpenFirst();
  auto column = [](const db::RecordsetPtr& rs, const char* name) {
    std::vector<std::string> out;
    EXPECT_TRUE(jet::WalkAll(*rs, [&] { out.push_back(db::FieldValue(rs, name).ToText()); }).ok());
    return out;
  };
  EXPECT_EQ(column(db::Db().rsImportRules, "Name"),
            (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(column(db::Db().rsMessages, "Header"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(OpenDatabaseTest, RequeryWithoutADatabaseDoesNothing) {
  // SetUp has left no open database, so this call has to cope with null recordsets and leave the
  // state empty.
  db::RequeryRecordsets();
  EXPECT_FALSE(db::Db().rsUnits);
  EXPECT_TRUE(db::Db().DatabasePath.empty());
}

}  // namespace
