// Opening database files: missing files and folders, files that are no database, exclusive and
// read-only opens, locks held by another process, and compaction.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "platform/jet/Workspace.h"
#include "tests/platform/jet/JetTestSupport.h"

namespace {

// Runs a database layer against real files in a temporary folder and checks which error number
// each way of opening, locking or compacting gives. SetUp makes a one-row database and lets go of
// it, so each test starts with a file nobody holds. OpenNumber probes whether an open would
// succeed without keeping it. Where another process must hold the file, a child process opens it
// and gives up its pointer without closing, so the lock lasts as long as the child does.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recordset and the database are locals, destroyed in reverse order when SetUp returns.
    // Without that the exclusive opens and compactions in the tests would meet the fixture's own
    // handle.
    path_ = (dir_ / "Lumitax.mdb").string();
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(jettest::MakeUnits(ws_, path_, {"MAC"}, &db).ok());
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
    ASSERT_TRUE(jettest::AddRow(*rs, {"00:0C:29:AB:CD:EF"}).ok());
    // Set after the file has been made, so it governs the opens and writes of the test bodies. A
    // workspace created inside a child does not share it and has to set its own.
    ws_.SetLockTimeout(100);
  }

  // The number is taken before the local database is destroyed, so even a successful open, which
  // gives 0, has let go of the file by the time the caller looks at the result.
  int OpenNumber(const std::string& path, bool exclusive = false, bool readOnly = false) {
    std::unique_ptr<jet::Database> db;
    return ws_.OpenDatabase(path, &db, exclusive, readOnly).Number();
  }

  // Declared before ws_, so the folder object is destroyed after the workspace.
  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
};

TEST_F(DatabaseTest, FilesThatCannotBeOpenedGiveTheEngineErrors) {
  // A missing file in a folder that exists and a missing folder are told apart by two different
  // numbers.
  EXPECT_EQ(OpenNumber((dir_ / "missing.mdb").string()), jet::kFileNotFound);
  EXPECT_EQ(OpenNumber((dir_ / "no" / "folder.mdb").string()), jet::kInvalidPath);
  testsupport::WriteFile(dir_ / "text.mdb", "Standard Jet DB, but really a text file\n");
  testsupport::WriteFile(dir_ / "empty.mdb", "");
  std::unique_ptr<jet::Database> db;
  jet::Status s = ws_.OpenDatabase((dir_ / "text.mdb").string(), &db);
  EXPECT_EQ(s.Number(), jet::kUnrecognizedFormat);
  EXPECT_EQ(s.Description(),
            "Unrecognized database format '" + (dir_ / "text.mdb").string() + "'.");
  // SQLite itself takes an empty file for a new, empty database, so the layer has to refuse this
  // one explicitly.
  EXPECT_EQ(OpenNumber((dir_ / "empty.mdb").string()), jet::kUnrecognizedFormat);
  // A file whose header is right but whose pages are not.
  std::string damaged = testsupport::ReadFile(path_).substr(0, 100) + std::string(4000, 'x');
  testsupport::WriteFile(dir_ / "damaged.mdb", damaged);
  std::unique_ptr<jet::Database> d;
  s = ws_.OpenDatabase((dir_ / "damaged.mdb").string(), &d);
  // The damage may show at the open or only when the first page is read, so the query runs only if
  // the open got through. Either way the same number must come out.
  if (s.ok()) {
    std::unique_ptr<jet::Recordset> rs;
    s = d->OpenRecordset("SELECT * FROM Tabell1", &rs);
  }
  EXPECT_EQ(s.Number(), jet::kUnrecognizedFormat);
  EXPECT_EQ(ws_.CreateDatabase(path_, &db).Number(), jet::kDatabaseExists);
  // A name in another case finds the file, as on the platform the files come from.
  EXPECT_EQ(OpenNumber((dir_ / "LUMITAX.MDB").string()), 0);
  EXPECT_EQ(ws_.UserName(), "admin");
}

TEST_F(DatabaseTest, ExclusiveOpenKeepsOthersOut) {
  std::unique_ptr<jet::Database> mine;
  ASSERT_TRUE(ws_.OpenDatabase(path_, &mine, true).ok());
  // The refusal holds within one workspace too: a second open through ws_ fails while mine is
  // alive, for writing and for reading alike.
  EXPECT_EQ(OpenNumber(path_), jet::kCantOpenFile);
  EXPECT_EQ(OpenNumber(path_, false, true), jet::kCantOpenFile);
  mine.reset();
  // Exclusive and read-only together still shut others out, although this database cannot be
  // changed itself.
  ASSERT_TRUE(ws_.OpenDatabase(path_, &mine, true, true).ok());
  EXPECT_EQ(OpenNumber(path_), jet::kCantOpenFile);
  EXPECT_FALSE(mine->Updatable());
  mine.reset();
  {
    std::string path = path_;
    jettest::Child other([path] {
      jet::Workspace ws;
      ws.SetLockTimeout(100);
      std::unique_ptr<jet::Database> db;
      // Releasing the pointer keeps the Database destructor from running when the lambda returns,
      // so the child goes on holding the file.
      return ws.OpenDatabase(path, &db, true).ok() && (db.release(), true);
    });
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(OpenNumber(path_), jet::kCantOpenFile);
    // SQLite's own readers are kept out as well.
    sqlite3* h = nullptr;
    // sqlite3_open succeeds on a locked file because SQLite touches it only with the first
    // statement. The busy result therefore belongs to the SELECT below.
    ASSERT_EQ(sqlite3_open(path_.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, "SELECT count(*) FROM Tabell1", nullptr, nullptr, nullptr),
              SQLITE_BUSY);
    sqlite3_close(h);
  }
  // The child went out of scope with the block above, and its lock with it.
  EXPECT_EQ(OpenNumber(path_), 0);
}

TEST_F(DatabaseTest, ExclusiveOpenWaitsForEveryoneToLeave) {
  std::string path = path_;
  jettest::Child other([path] {
    jet::Workspace ws;
    std::unique_ptr<jet::Database> db;
    return ws.OpenDatabase(path, &db).ok() && (db.release(), true);
  });
  ASSERT_TRUE(other.ok());
  // An exclusive open that meets ordinary users gives kFileInUse, whereas any open that meets an
  // exclusive holder gives kCantOpenFile. Shared and read-only opens still pass beside the child.
  EXPECT_EQ(OpenNumber(path_, true), jet::kFileInUse);
  EXPECT_EQ(OpenNumber(path_), 0);
  EXPECT_EQ(OpenNumber(path_, false, true), 0);
  other.Release();
  EXPECT_EQ(OpenNumber(path_, true), 0);
}

TEST_F(DatabaseTest, LocksOfAnotherProcessGiveTheLockErrors) {
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(ws_.OpenDatabase(path_, &db).ok());
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
  std::string path = path_;
  {
    // A writer in the middle of its transaction.
    jettest::Child writer([path] {
      sqlite3* h = nullptr;
      // BEGIN IMMEDIATE takes SQLite's write lock at once but leaves readers alone. The handle is
      // left open with the transaction unfinished, so the lock stays after the lambda returns.
      return sqlite3_open(path.c_str(), &h) == SQLITE_OK &&
             sqlite3_exec(h, "BEGIN IMMEDIATE; INSERT INTO Tabell1 (MAC) VALUES ('w')", nullptr,
                          nullptr, nullptr) == SQLITE_OK;
    });
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(rs->Edit().ok());
    ASSERT_TRUE(rs->SetValue("MAC", "x").ok());
    jet::Status s = rs->Update();
    EXPECT_EQ(s.Number(), jet::kUpdateLocked);
    // Edit and SetValue only fill a buffer, so the lock is first met in Update. The failed Update
    // keeps that buffer, which lets a caller try again or cancel.
    EXPECT_EQ(rs->EditMode(), jet::kEditInProgress);
    jet::TableDef td;
    ASSERT_TRUE(db->GetTableDef("Tabell1", &td).ok());
    // The same lock gives another number for a change to the table's design than for a change to
    // its rows.
    s = td.AppendField(jet::Field("Extra", jet::kText));
    EXPECT_EQ(s.Number(), jet::kTableLockedByUser);
    EXPECT_EQ(s.Description(), "Couldn't lock table 'Tabell1'; currently in use by another user.");
    EXPECT_EQ(db->Execute("DELETE FROM Tabell1").Number(), jet::kUpdateLocked);
    // Readers still read.
    ASSERT_TRUE(rs->CancelUpdate().ok());
    ASSERT_TRUE(rs->MoveFirst().ok());
  }
  {
    // A writer that holds the file while it commits.
    jettest::Child committer([path] {
      sqlite3* h = nullptr;
      // BEGIN EXCLUSIVE shuts out readers as well, so here even opening a recordset fails, where
      // the writer above still let rows be read.
      return sqlite3_open(path.c_str(), &h) == SQLITE_OK &&
             sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    });
    ASSERT_TRUE(committer.ok());
    std::unique_ptr<jet::Recordset> other;
    EXPECT_EQ(db->OpenRecordset("SELECT * FROM Tabell1", &other).Number(),
              jet::kTableLockedWhileOpening);
  }
  // The recordset opened before both locks is used again here, so neither failure may have spoiled
  // it.
  EXPECT_TRUE(rs->Edit().ok());
  EXPECT_TRUE(rs->SetValue("MAC", "after").ok());
  EXPECT_TRUE(rs->Update().ok());
}

TEST_F(DatabaseTest, CompactionRefusesWhileTheFileIsOpen) {
  const std::string target = (dir_ / "Lumitax.md2").string();
  {
    std::unique_ptr<jet::Database> db;
    // A read-only open in this very process is enough to stop compaction.
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db, false, true).ok());
    EXPECT_EQ(jet::CompactDatabase(path_, target).Number(), jet::kDatabaseOpenedByUser);
  }
  {
    std::string path = path_;
    jettest::Child other([path] {
      jet::Workspace ws;
      std::unique_ptr<jet::Database> db;
      return ws.OpenDatabase(path, &db).ok() && (db.release(), true);
    });
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(jet::CompactDatabase(path_, target).Number(), jet::kDatabaseOpenedByUser);
  }
  {
    // Damaged while another process has it open: still theirs, never judged nor copied.
    const std::string held = (dir_ / "held.mdb").string();
    std::filesystem::copy_file(path_, held);
    jettest::Child other([held] {
      jet::Workspace ws;
      std::unique_ptr<jet::Database> db;
      return ws.OpenDatabase(held, &db).ok() && (db.release(), true);
    });
    ASSERT_TRUE(other.ok());
    std::string bytes = testsupport::ReadFile(held);
    // These 100 bytes are the whole SQLite file header. Without it the file would count as an
    // unrecognized format, so the expected number proves that the check for other users comes
    // before the look at the contents.
    std::fill(bytes.begin(), bytes.begin() + 100, 'x');
    testsupport::WriteFile(held, bytes);
    EXPECT_EQ(jet::CompactDatabase(held, (dir_ / "held.md2").string()).Number(),
              jet::kDatabaseOpenedByUser);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "held.md2"));
  }
  // The refused runs must leave no target behind, since an existing target is itself refused, as
  // the second run further down shows.
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(jet::CompactDatabase((dir_ / "none.mdb").string(), target).Number(),
            jet::kFileNotFound);
  testsupport::WriteFile(dir_ / "text.mdb", "not a database");
  EXPECT_EQ(jet::CompactDatabase((dir_ / "text.mdb").string(), target).Number(),
            jet::kUnrecognizedFormat);
  ASSERT_TRUE(jet::CompactDatabase(path_, target).ok());
  EXPECT_EQ(jet::CompactDatabase(path_, target).Number(), jet::kDatabaseExists);
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(ws_.OpenDatabase(target, &db).ok());
  std::unique_ptr<jet::Recordset> rs;
  // The stored text is in upper case and the literal in lower case, so this checks the copied row
  // and the comparison without regard to case in the compacted file.
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1 Where MAC = '00:0c:29:ab:cd:ef'", &rs).ok());
  EXPECT_EQ(rs->RecordCount(), 1);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(target.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* mode = nullptr;
  sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &mode, nullptr);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "delete");
  sqlite3_finalize(mode);
  sqlite3_close(h);
}

}  // namespace
