// The one way every pass over rows ends: at the end, at a move that fails (a damaged page, a
// lock another connection holds past the timeout), or at a stop asked for. No row is read
// twice and the pass's error is the move's.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <thread>

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/Damage.h"
#include "tests/platform/jet/JetTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kRows = 300;

class walk : public ::testing::Test {
 protected:
  void SetUp() override {
    jet::ClearStop();
    path_ = (dir_ / "walk.mdb").string();
    jet::Workspace ws;
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jettest::MakeUnits(ws, path_, {"Name", "Notes"}, &db).ok());
    ASSERT_TRUE(db->Close().ok());
    // The rows in one statement: IDs 1 … kRows, names r1 … rN.
    testsupport::RunCommand("sqlite3 '" + path_ +
                            "' \"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < " +
                            std::to_string(kRows) +
                            ") INSERT INTO Tabell1 (ID, Name) SELECT i, 'r' || i FROM n\"");
    ws_.SetLockTimeout(300);
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
  }
  void TearDown() override { jet::ClearStop(); }
  std::unique_ptr<jet::Recordset> Open() {
    std::unique_ptr<jet::Recordset> rs;
    EXPECT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs, jet::kOpenDynaset).ok());
    return rs;
  }

  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
};

// What each kind of body does to the pass.
TEST_F(walk, TheBodyEndsThePassOrGivesItsError) {
  auto rs = Open();
  int n = 0;
  EXPECT_TRUE(jet::WalkAll(*rs, [&] { ++n; }).ok());
  EXPECT_EQ(n, kRows);
  EXPECT_TRUE(rs->Eof());
  n = 0;
  EXPECT_TRUE(jet::WalkAll(*rs, [&] { return ++n < 10; }).ok());
  EXPECT_EQ(n, 10);
  EXPECT_EQ(rs->ValueOrNull("Name").ToText(), "r10");  // where the body ended it
  n = 0;
  const jet::Status st = jet::WalkAll(*rs, [&] {
    return ++n == 5 ? jet::Status::Error(jet::kInvalidOperation) : jet::Status();
  });
  EXPECT_EQ(st.Number(), jet::kInvalidOperation);
  EXPECT_EQ(n, 5);
  // An empty set is a pass over no rows, from the first or from where it stands.
  std::unique_ptr<jet::Recordset> none;
  ASSERT_TRUE(
      db_->OpenRecordset("SELECT * FROM Tabell1 WHERE ID < 0", &none, jet::kOpenDynaset).ok());
  n = 0;
  EXPECT_TRUE(jet::WalkAll(*none, [&] { ++n; }).ok());
  EXPECT_TRUE(jet::Walk(*none, [&] { ++n; }).ok());
  EXPECT_EQ(n, 0);
}

// A stop asked for (as a signal handler asks it) ends every pass at its next row with 3059.
TEST_F(walk, AStopEndsThePassAtTheNextRow) {
  auto rs = Open();
  int n = 0;
  const jet::Status st = jet::WalkAll(*rs, [&] {
    if (++n == 7) jet::RequestStop();
  });
  EXPECT_EQ(st.Number(), jet::kOperationCanceled);
  EXPECT_EQ(st.Description(), "Operation canceled by user.");
  EXPECT_EQ(n, 7);
  EXPECT_EQ(jet::WalkAll(*rs, [] {}).Number(), jet::kOperationCanceled);
  jet::ClearStop();
  EXPECT_TRUE(jet::WalkAll(*rs, [] {}).ok());
}

// A damaged page under row 200's long text: the pass reads rows 1 … 199 once each, then ends
// with the engine's error for the file; a hand loop over the moves ends as well.
TEST_F(walk, ADamagedRowEndsThePassAfterTheRowsBeforeIt) {
  ASSERT_TRUE(db_->Close().ok());
  testsupport::RunCommand("sqlite3 '" + path_ +
                          "' \"UPDATE Tabell1 SET Notes = hex(randomblob(20000)) WHERE ID = 200\"");
  ASSERT_TRUE(dbdamage::Damage(path_, dbdamage::Kind::kUnitLongText));
  ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
  auto rs = Open();
  std::map<std::string, int> seen;
  const jet::Status st = jet::WalkAll(*rs, [&] { ++seen[rs->ValueOrNull("Name").ToText()]; });
  EXPECT_EQ(st.Number(), jet::kUnrecognizedFormat) << st.Description();
  EXPECT_EQ(seen.size(), 199u);
  for (const auto& [name, times] : seen) EXPECT_EQ(times, 1) << name;
  EXPECT_FALSE(seen.contains("r200"));
  EXPECT_TRUE(rs->Eof());
  // The moves themselves report the end: the old loop's shape can spin no more.
  ASSERT_TRUE(rs->MoveFirst().ok());
  int moves = 0;
  jet::Status last;
  for (; !rs->Eof() && moves <= kRows; ++moves) last = rs->MoveNext();
  EXPECT_EQ(moves, 199);
  EXPECT_EQ(last.Number(), jet::kUnrecognizedFormat);
}

// Another connection takes the write lock while the pass is under way and keeps it past the
// lock timeout: the pass ends with the lock error once, each row it read counted once.
TEST_F(walk, ALockTakenMidWalkEndsThePassOnce) {
  auto rs = Open();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
  std::map<std::string, int> seen;
  bool locked = false;
  const jet::Status st = jet::WalkAll(*rs, [&] {
    ++seen[rs->ValueOrNull("Name").ToText()];
    if (seen.size() == 10 && !locked) {
      locked = sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
  });
  ASSERT_TRUE(locked) << sqlite3_errmsg(holder);
  EXPECT_EQ(st.Number(), jet::kTableLockedWhileOpening) << st.Description();
  EXPECT_GT(seen.size(), 10u);
  EXPECT_LT(seen.size(), static_cast<size_t>(kRows));
  for (const auto& [name, times] : seen) EXPECT_EQ(times, 1) << name;
  EXPECT_TRUE(rs->Eof());
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // Once the lock is gone, a new pass reads every row.
  seen.clear();
  EXPECT_TRUE(jet::WalkAll(*rs, [&] { ++seen[rs->ValueOrNull("Name").ToText()]; }).ok());
  EXPECT_EQ(seen.size(), static_cast<size_t>(kRows));
}

// A stop asked while another connection holds the lock ends the wait at once, and what waited
// gives the stop (3059), not the lock's error: a program asked to end does not take it for
// another's lock (log it, repair, ask the user).
TEST_F(walk, AStopDuringALockWaitGivesTheStopNotTheLock) {
  jet::Workspace patient;
  patient.SetLockTimeout(600000);  // a wait no test would sit out
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(patient.OpenDatabase(path_, &db).ok());
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto read = [](jet::Database& on) {
    std::unique_ptr<jet::Recordset> rs;
    return on.OpenRecordset("SELECT * FROM Tabell1", &rs, jet::kOpenDynaset);
  };
  const auto write = [](jet::Database& on) {
    return on.Execute("UPDATE Tabell1 SET Notes = 'x' WHERE ID = 1");
  };
  // Without a stop the short wait of db_ runs out and gives the lock's own error.
  EXPECT_NE(read(*db_).Number(), jet::kOperationCanceled);
  EXPECT_NE(write(*db_).Number(), jet::kOperationCanceled);

  jet::RequestStop();
  EXPECT_EQ(read(*db).Number(), jet::kOperationCanceled) << read(*db).Description();
  EXPECT_EQ(write(*db).Number(), jet::kOperationCanceled) << write(*db).Description();
  {
    jet::Workspace other;
    std::unique_ptr<jet::Database> opened;
    const jet::Status st = other.OpenDatabase(path_, &opened);
    EXPECT_EQ(st.Number(), jet::kOperationCanceled) << st.Description();
  }
  // Asked from another thread while the wait may be under way.
  jet::ClearStop();
  std::thread stopper([] { jet::RequestStop(); });
  const jet::Status waited = write(*db);
  stopper.join();
  EXPECT_EQ(waited.Number(), jet::kOperationCanceled) << waited.Description();

  jet::ClearStop();
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_TRUE(write(*db).ok());
}

}  // namespace
