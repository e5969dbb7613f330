// Changing a column's type by rebuilding its table, and compacting a file in place.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "common/db/m_Manager.h"
#include "tests/common/db/DbTestSupport.h"

namespace {

using dbtest::ReadRows;
using dbtest::TestShell;

// Prepares a version 254 table, where MEM is still text, with values that are easy to lose in a
// copy: an empty text, a null and a text with an apostrophe. Deleting C and D leaves a gap in the
// IDs, so renumbering during a rebuild would show.
class RetypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "inventory.mdb").string();
    dbtest::WriteFixture(path_, 254);
    dbtest::AddRows(path_, "Tabell1",
                    {{{"MEM", "256 MB"}, {"MAC", "A"}, {"UserValue1", ""}},
                     {{"MEM", "512 MB"}, {"MAC", "B"}},
                     {{"MEM", jet::Value()}, {"MAC", "C"}},
                     {{"MEM", "1 GB"}, {"MAC", "D"}},
                     {{"MEM", "it's 2 GB"}, {"MAC", "E"}}});
    auto db = dbtest::Open(path_);
    ASSERT_TRUE(db->Execute("DELETE FROM Tabell1 WHERE MAC = 'C' OR MAC = 'D'").ok());
    jet::TableDef td;
    ASSERT_TRUE(db->GetTableDef("Tabell1", &td).ok());
    jet::Index byId = td.CreateIndex("ID");
    byId.AppendField(byId.CreateField("ID"));
    ASSERT_TRUE(td.AppendIndex(byId).ok());
    jet::Index byMac = td.CreateIndex("MacIndex");
    byMac.AppendField(byMac.CreateField("MAC"));
    ASSERT_TRUE(td.AppendIndex(byMac).ok());
  }

  // Opens the file for this one call and closes it on return, so the checks that follow read what
  // was really stored.
  bool Retype(const std::string& table, const std::string& column, int type, TestShell& shell) {
    auto db = dbtest::Open(path_);
    return db::ChangeFieldType(table, column, type, *db, shell);
  }

  testsupport::TempDir dir_;
  std::string path_;
};

TEST_F(RetypeTest, TextToMemoKeepsRowsValuesNumbersAndIndexes) {
  const auto before = ReadRows(path_, "SELECT * FROM Tabell1");
  // The second round finds the column already memo and names it in another case. It must succeed
  // as well and leave the same table.
  for (const char* name : {"MEM", "mem"}) {
    SCOPED_TRACE(name);
    TestShell shell;
    EXPECT_TRUE(Retype("Tabell1", name, jet::kMemo, shell));
    EXPECT_TRUE(shell.prompt.asked().empty());
    const jet::TableDef td = dbtest::Table(path_, "Tabell1");
    EXPECT_EQ(td.Name(), "Tabell1");
    ASSERT_EQ(td.Fields().size(), 61u);
    // The column keeps its position and its spelling, even when the caller wrote "mem".
    EXPECT_EQ(td.Fields()[5].Name(), "MEM");
    EXPECT_EQ(td.Fields()[5].Type(), jet::kMemo);
    EXPECT_EQ(td.Fields()[0].Type(), jet::kText);
    jet::Field id;
    ASSERT_TRUE(td.GetField("ID", &id).ok());
    EXPECT_TRUE(id.IsCounter());
    ASSERT_EQ(td.Indexes().size(), 2u);
    // Rebuilding must carry over the uniqueness of each index: the one on ID is unique, MacIndex
    // is not.
    for (const jet::Index& idx : td.Indexes()) EXPECT_EQ(idx.Unique(), idx.Name() == "ID");
    EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1"), before);
  }
  ASSERT_EQ(before.size(), 3u);
  // Unit E keeps its ID 5 although just three rows are left; a copy that numbered anew would give
  // it 3.
  EXPECT_EQ(before[2].at("ID"), jet::Value::Long(5));
  EXPECT_EQ(before[0].at("UserValue1"), jet::Value::Text(""));
  // New units go on numbering after the highest number.
  dbtest::AddRows(path_, "Tabell1", {{{"MAC", "F"}}});
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1 WHERE MAC = 'F'")[0].at("ID"),
            jet::Value::Long(6));
  const auto tables = dbtest::TableNames(path_);
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "TempTable"), 0);
}

TEST_F(RetypeTest, LeftoverWorkTableIsReplaced) {
  {
    auto db = dbtest::Open(path_);
    // Here Tabell1 still exists, so the TempTable found beside it is mere leftover and may be
    // dropped.
    jet::TableDef td = db->CreateTableDef("TempTable");
    ASSERT_TRUE(td.AppendField(td.CreateField("Junk", jet::kText)).ok());
    ASSERT_TRUE(db->AppendTableDef(td).ok());
  }
  TestShell shell;
  EXPECT_TRUE(Retype("tabell1", "HDC", jet::kMemo, shell));
  const auto tables = dbtest::TableNames(path_);
  EXPECT_EQ(std::count(tables.begin(), tables.end(), "TempTable"), 0);
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1").size(), 3u);
}

// A rebuild cut off after the old table went finds its copy under the work table's name: the
// copy gets the table's name back instead of being removed.
TEST_F(RetypeTest, InterruptedRebuildIsFinished) {
  {
    auto db = dbtest::Open(path_);
    jet::TableDef td;
    ASSERT_TRUE(db->GetTableDef("Tabell1", &td).ok());
    // Renaming produces the state after an interruption: no Tabell1, and the rows under TempTable.
    // Dropping TempTable here would lose all the units.
    ASSERT_TRUE(td.SetName("TempTable").ok());
  }
  TestShell shell;
  EXPECT_TRUE(Retype("Tabell1", "Printer", jet::kMemo, shell));
  const auto units = ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[2].at("MEM").ToText(), "it's 2 GB");
}

TEST_F(RetypeTest, FailuresLeaveTheTableAsItWas) {
  const auto before = ReadRows(path_, "SELECT * FROM Tabell1");
  struct Case {
    const char* table;
    const char* column;
    int type;
    std::string message;
    int style;
  };
  // The first case fails before anything is copied and gives a mild warning. The second fails
  // during the copy and gives a critical message.
  const Case cases[] = {
      {"Tabell9", "MEM", jet::kMemo, "Table Tabell9 Not found.", ui::kVbExclamation},
      // "256 MB" is no number: the copy is incomplete, so the old table stays.
      {"Tabell1", "MEM", jet::kLong, "Error copying records To table TempTable.", ui::kVbCritical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TestShell shell;
    EXPECT_FALSE(Retype(c.table, c.column, c.type, shell));
    ASSERT_FALSE(shell.prompt.asked().empty());
    // Only the last message is compared, since a more detailed one may come before it.
    EXPECT_EQ(shell.prompt.asked().back().text, c.message);
    EXPECT_EQ(shell.prompt.asked().back().style, c.style);
    EXPECT_EQ(shell.prompt.asked().back().title, "");
    EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1"), before);
    jet::Field mem;
    ASSERT_TRUE(dbtest::Table(path_, "Tabell1").GetField("MEM", &mem).ok());
    EXPECT_EQ(mem.Type(), jet::kText);
    const auto tables = dbtest::TableNames(path_);
    EXPECT_EQ(std::count(tables.begin(), tables.end(), "TempTable"), 0);
  }
}

// A failure at any step of the rebuild, even after the old table was deleted, rolls the whole
// rebuild back: the old table keeps every row with its ID, its column types and its indexes.
TEST_F(RetypeTest, AFailureInTheMiddleLeavesTheOldTableWhole) {
  const auto before = ReadRows(path_, "SELECT * FROM Tabell1");
  struct Case {
    const char* step;
    const char* message;
  };
  // A failure to delete the old table is reported with the same text as a failed copy; a failed
  // rename has its own.
  const Case cases[] = {
      {"copy", "Error copying records To table TempTable."},
      {"delete", "Error copying records To table TempTable."},
      {"rename", "Error renaming table TempTable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // The function is called with the name of each step and returns a disk error at the chosen
    // one, so the rebuild stops exactly there.
    db::SetRebuildFaultForTesting([&](std::string_view step) {
      return step == c.step ? jet::Status::Error(jet::kDiskFull) : jet::Status();
    });
    TestShell shell;
    EXPECT_FALSE(Retype("Tabell1", "MEM", jet::kMemo, shell));
    // Cleared before the fatal check below, which could leave the test early and let the fault act
    // on later tests.
    db::SetRebuildFaultForTesting(nullptr);
    // The description of the error comes first, then the message for the step that failed.
    ASSERT_EQ(shell.prompt.asked().size(), 2u);
    EXPECT_EQ(shell.prompt.asked()[0].text, "Not enough space on disk.");
    EXPECT_EQ(shell.prompt.asked()[1].text, c.message);
    EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1"), before);
    const jet::TableDef td = dbtest::Table(path_, "Tabell1");
    jet::Field mem;
    ASSERT_TRUE(td.GetField("MEM", &mem).ok());
    EXPECT_EQ(mem.Type(), jet::kText);
    EXPECT_EQ(td.Indexes().size(), 2u);
    const auto tables = dbtest::TableNames(path_);
    EXPECT_EQ(std::count(tables.begin(), tables.end(), "TempTable"), 0);
  }
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[2].at("ID"), jet::Value::Long(5));
  // The same file retypes once nothing fails.
  TestShell shell;
  EXPECT_TRUE(Retype("Tabell1", "MEM", jet::kMemo, shell));
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1"), before);
}

// The rebuild is the caller's workspace transaction nested in its own: it goes only as far as
// the caller commits.
TEST_F(RetypeTest, RebuildWithinTheCallersTransactionIsRolledBackWithIt) {
  const auto before = ReadRows(path_, "SELECT * FROM Tabell1");
  {
    // This test needs the workspace itself to control the outer transaction, so it does not use
    // Retype.
    jet::Workspace ws;
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(ws.OpenDatabase(path_, &db).ok());
    ASSERT_TRUE(ws.BeginTrans().ok());
    TestShell shell;
    EXPECT_TRUE(db::ChangeFieldType("Tabell1", "MEM", jet::kMemo, *db, shell));
    jet::TableDef td;
    ASSERT_TRUE(db->GetTableDef("Tabell1", &td).ok());
    jet::Field mem;
    ASSERT_TRUE(td.GetField("MEM", &mem).ok());
    EXPECT_EQ(mem.Type(), jet::kMemo);
    // The rebuild has ended its own nested transaction, and the caller's is still open at level 1.
    EXPECT_EQ(ws.TransactionLevel(), 1);
    ASSERT_TRUE(ws.Rollback().ok());
  }
  jet::Field mem;
  ASSERT_TRUE(dbtest::Table(path_, "Tabell1").GetField("MEM", &mem).ok());
  EXPECT_EQ(mem.Type(), jet::kText);
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1"), before);
}

// Deleting A, the first row, gives compacting something to remove and leaves B as the first unit
// with ID 2.
class CompactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "inventory.mdb").string();
    dbtest::WriteFixture(path_, 0);
    dbtest::AddRows(path_, "Tabell1", {{{"MAC", "A"}}, {{"MAC", "B"}}, {{"MAC", "C"}}});
    auto db = dbtest::Open(path_);
    ASSERT_TRUE(db->Execute("DELETE FROM Tabell1 WHERE MAC = 'A'").ok());
  }
  testsupport::TempDir dir_;
  std::string path_;
};

TEST_F(CompactTest, TargetIsThePathWithItsLastCharacterReplaced) {
  EXPECT_EQ(db::CompactTarget("/inv/inventory.mdb"), "/inv/inventory.md2");
  // The last character is replaced whatever it is; no extension is looked for, so "x" becomes "2".
  EXPECT_EQ(db::CompactTarget("/inv/x"), "/inv/2");
}

TEST_F(CompactTest, CompactsInPlaceKeepingEveryRow) {
  const auto before = ReadRows(path_, "SELECT * FROM Tabell1");
  const jet::Status s = db::CompactDatabaseFile(path_);
  ASSERT_TRUE(s.ok()) << s.Description();
  EXPECT_EQ(ReadRows(path_, "SELECT * FROM Tabell1"), before);
  // B still has ID 2, so compacting does not renumber the rows.
  EXPECT_EQ(before[0].at("ID"), jet::Value::Long(2));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    files.push_back(e.path().filename().string());
  }
  // The compacted copy must have taken the place of the original, with no work file left in the
  // folder.
  EXPECT_EQ(files, std::vector<std::string>{"inventory.mdb"});
}

TEST_F(CompactTest, RefusedCasesLeaveTheFileUntouched) {
  const std::string before = testsupport::ReadFile(path_);
  {
    // A file already standing at the target path belongs to someone else, so compacting must
    // refuse and leave it alone.
    testsupport::WriteFile(dir_ / "inventory.md2", "someone's file");
    EXPECT_EQ(db::CompactDatabaseFile(path_).Number(), jet::kDatabaseExists);
    EXPECT_EQ(testsupport::ReadFile(dir_ / "inventory.md2"), "someone's file");
    // Removed so that the next two cases are refused for the open database and not for the
    // existing target.
    std::filesystem::remove(dir_ / "inventory.md2");
  }
  {
    // An open handle in this same process is enough for a refusal. It closes at the end of the
    // block, so the next case tests the other process alone.
    auto mine = dbtest::Open(path_);
    EXPECT_EQ(db::CompactDatabaseFile(path_).Number(), jet::kDatabaseOpenedByUser);
  }
  {
    dbtest::Child other([&] {
      // Static, so that the database stays open in the child after the function returns.
      static jet::Workspace ws;
      static std::unique_ptr<jet::Database> db;
      return ws.OpenDatabase(path_, &db).ok();
    });
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(db::CompactDatabaseFile(path_).Number(), jet::kDatabaseOpenedByUser);
  }
  EXPECT_EQ(testsupport::ReadFile(path_), before);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "inventory.md2"));
}

}  // namespace
