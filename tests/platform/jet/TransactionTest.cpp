// Transactions of a workspace: what a rollback undoes, what other users see before the commit,
// nesting, open recordsets after a rollback; and rows copied by INSERT INTO ... SELECT.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "tests/platform/jet/JetTestSupport.h"

namespace {

using jet::Value;
using Macs = std::vector<std::string>;

// A second process, forked while this one holds no lock (a child forked during a transaction
// would take SQLite's record of this process's locks for its own), that answers each question
// with what body returns for it.
class Peer {
 public:
  // Forks at construction: the parent returns at once with the child's pid, while the child stays
  // in the loop below and never gets back into the test. Make the Peer before BeginTrans, so that
  // the child inherits no open transaction.
  explicit Peer(const std::function<std::string(char)>& body) {
    if (pipe(ask_) != 0 || pipe(answer_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    char question;
    // A zero byte ends the loop. The child holds a copy of the pipe's write end itself, so a close
    // in the parent would give it no end of file.
    while (read(ask_[0], &question, 1) == 1 && question != 0) {
      const std::string a = body(question);
      // An answer travels as one length byte and then its text, so it is cut to the 255 bytes that
      // such a length can tell.
      const unsigned char n = static_cast<unsigned char>(std::min<size_t>(a.size(), 255));
      (void)!write(answer_[1], &n, 1);
      (void)!write(answer_[1], a.data(), n);
    }
    // _exit and not exit: the child holds copies of the test program's state, and must run none of
    // its exit handlers nor flush its buffered output a second time.
    _exit(0);
  }
  // Sends the ending zero byte and waits for the child before closing the pipes, so no zombie
  // process is left. Without a child there is nothing to end.
  ~Peer() {
    if (pid_ <= 0) return;
    const char end = 0;
    (void)!write(ask_[1], &end, 1);
    int status = 0;
    waitpid(pid_, &status, 0);
    for (int fd : {ask_[0], ask_[1], answer_[0], answer_[1]}) close(fd);
  }
  // Blocks until the child has answered, so question and answer stay in step and a test knows the
  // peer's read or write is over when this returns. A broken pipe gives a text that equals no
  // expected answer.
  std::string Ask(char question) {
    unsigned char n = 0;
    if (write(ask_[1], &question, 1) != 1 || read(answer_[0], &n, 1) != 1) return "<no peer>";
    std::string a(n, '\0');
    // A read from a pipe may give fewer bytes than asked for, so this goes on until all n have
    // come.
    for (size_t got = 0; got < n;) {
      const ssize_t r = read(answer_[0], a.data() + got, n - got);
      if (r <= 0) return "<no peer>";
      got += static_cast<size_t>(r);
    }
    return a;
  }

 private:
  // In both pipes index 0 is the reading end and index 1 the writing end; the parent writes to
  // ask_ and reads from answer_.
  int ask_[2] = {-1, -1};
  int answer_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// The MAC of every row, in stored order, as a connection of its own reads the file.
Macs Stored(const std::string& path) {
  // The order of these declarations matters at the end: the recordset is destroyed first, then the
  // database, then the workspace.
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::Recordset> rs;
  Macs out;
  if (!ws.OpenDatabase(path, &db).ok() || !db->OpenRecordset("SELECT * FROM Tabell1", &rs).ok()) {
    // The failure becomes an element of the list, so the caller's comparison fails and shows the
    // reason.
    out.push_back("<cannot read>");
    return out;
  }
  EXPECT_TRUE(jet::Walk(*rs, [&] {
    out.push_back(rs->ValueOrNull("MAC").ToText());
  }).ok());
  return out;
}

// The MAC of every row a recordset shows, from its first row.
Macs Shown(jet::Recordset& rs) {
  Macs out;
  if (rs.RecordCount() == 0) return out;
  // The pass moves the caller's recordset and leaves it past its last row. What a test checks
  // about the current row has to come before this call.
  EXPECT_TRUE(jet::WalkAll(rs, [&] {
    out.push_back(rs.ValueOrNull("MAC").ToText());
  }).ok());
  return out;
}

// Gives each test a new file with three rows: A, B and C with the IDs 1 to 3. The database is
// opened through ws_, so a transaction begun on ws_ covers what is written through db_ and through
// the recordsets opened on it.
class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "units.mdb").string();
    ASSERT_TRUE(jettest::MakeUnits(ws_, path_, {"MAC", "Datamaskinnavn"}, &db_).ok());
    auto rs = Open("SELECT * FROM Tabell1");
    for (const char* mac : {"A", "B", "C"}) {
      ASSERT_TRUE(jettest::AddRow(*rs, {mac, std::string("PC-") + mac}).ok());
    }
  }

  // A failure is recorded with its SQL but does not end the test, since a function that returns a
  // value cannot use ASSERT.
  std::unique_ptr<jet::Recordset> Open(const std::string& sql) {
    std::unique_ptr<jet::Recordset> rs;
    const jet::Status s = db_->OpenRecordset(sql, &rs);
    EXPECT_TRUE(s.ok()) << sql << ": " << s.Description();
    return rs;
  }

  // Members are destroyed from the last to the first, so the database and the workspace are gone
  // before the directory that holds their file.
  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
};

TEST_F(TransactionTest, AFailureBetweenWritesRollsEveryWriteBack) {
  // Opened before the transaction begins, yet the row added through it below belongs to the
  // transaction and is rolled back with the SQL writes.
  auto rs = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(ws_.BeginTrans().ok());
  EXPECT_EQ(ws_.TransactionLevel(), 1);
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('D')").ok());
  ASSERT_TRUE(jettest::AddRow(*rs, {"E"}).ok());
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE MAC = 'A'").ok());
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET Datamaskinnavn = 'x' WHERE MAC = 'B'").ok());
  // The next write fails: a text too long for its field.
  EXPECT_EQ(db_->Execute("UPDATE Tabell1 SET MAC = '" + std::string(300, 'x') + "'").Number(),
            jet::kFieldTooSmall);
  // Nothing of it has reached the file yet.
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"}));
  // The failed statement did not end the transaction: its level is still open, and this call takes
  // it from 1 to 0.
  ASSERT_TRUE(ws_.Rollback().ok());
  EXPECT_EQ(ws_.TransactionLevel(), 0);
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"}));
  auto b = Open("SELECT * FROM Tabell1 WHERE MAC = 'B'");
  EXPECT_EQ(b->ValueOrNull("Datamaskinnavn").ToText(), "PC-B");
  // Numbering goes on as if the rolled-back rows had never been.
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('F')").ok());
  auto f = Open("SELECT * FROM Tabell1 WHERE MAC = 'F'");
  // A, B and C hold 1 to 3. D and E were numbered within the transaction, but after the rollback
  // the next number is 4 again and not 6.
  EXPECT_EQ(f->ValueOrNull("ID"), Value::Long(4));
}

// Makes one text of the rows for the peer's answer: A, B, C gives "ABC". It needs no separator
// while the MACs are single letters.
std::string Join(const Macs& macs) {
  std::string out;
  for (const std::string& m : macs) out += m;
  return out;
}

TEST_F(TransactionTest, OthersSeeNothingUntilTheCommit) {
  // A lambda cannot capture a member by its name, and a copy keeps the body independent of the
  // fixture.
  const std::string path = path_;
  Peer peer([path](char q) -> std::string {
    if (q == 'r') return Join(Stored(path));
    // A write waits for the lock and gives up.
    jet::Workspace ws;
    // Kept short, because the test waits in Ask until this attempt has given up.
    ws.SetLockTimeout(100);
    std::unique_ptr<jet::Database> db;
    if (!ws.OpenDatabase(path, &db).ok()) return "<cannot open>";
    return std::to_string(db->Execute("INSERT INTO Tabell1 (MAC) VALUES ('Z')").Number());
  });
  // Asked before the transaction, to show that the peer can read the file at all. Only then does
  // the same answer during the transaction say something about isolation.
  ASSERT_EQ(peer.Ask('r'), "ABC");
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('D')").ok());
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE MAC = 'A'").ok());
  EXPECT_EQ(peer.Ask('r'), "ABC");
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"})) << "nor another connection of this process";
  EXPECT_EQ(peer.Ask('w'), std::to_string(jet::kUpdateLocked));
  ASSERT_TRUE(ws_.CommitTrans().ok());
  EXPECT_EQ(peer.Ask('r'), "BCD");
  // The same write now gets the lock. 0 is the number of a status without error, and the row Z is
  // really added, so a later read would show it too.
  EXPECT_EQ(peer.Ask('w'), "0");
}

// Traced: level 1 adds D, a first inner level adds E and is rolled back, a second one deletes B
// and is committed. The outer commit then writes what is left, so A, B, C becomes A, C, D.
TEST_F(TransactionTest, NestedLevelsCommitIntoTheOneAround) {
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('D')").ok());
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('E')").ok());
  ASSERT_TRUE(ws_.Rollback().ok());  // E only
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE MAC = 'B'").ok());
  ASSERT_TRUE(ws_.CommitTrans().ok());
  EXPECT_EQ(ws_.TransactionLevel(), 1);
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"})) << "committed only into the outer level";
  ASSERT_TRUE(ws_.CommitTrans().ok());
  EXPECT_EQ(Stored(path_), (Macs{"A", "C", "D"}));

  // Five levels deep, and no deeper.
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(ws_.BeginTrans().ok()) << i;
  // The refused sixth begin opens no level: the four commits and one rollback below close exactly
  // the five that succeeded.
  EXPECT_EQ(ws_.BeginTrans().Number(), jet::kTooManyTransactions);
  // Done at level 5 and then committed four times, down to level 1. The rollback of that last
  // level still undoes it, as an inner commit is only as lasting as the level around it.
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1").ok());
  for (int i = 5; i >= 2; --i) ASSERT_TRUE(ws_.CommitTrans().ok()) << i;
  ASSERT_TRUE(ws_.Rollback().ok());
  EXPECT_EQ(Stored(path_), (Macs{"A", "C", "D"}));
}

TEST_F(TransactionTest, CommitOrRollbackWithoutBeginGives3034) {
  const std::string text =
      "You tried to commit or rollback a transaction without first beginning a transaction.";
  // Both calls are made through a member pointer with the same expectations. A refused call leaves
  // the level at 0, so the second starts from the same state as the first.
  for (auto end : {&jet::Workspace::CommitTrans, &jet::Workspace::Rollback}) {
    const jet::Status s = (ws_.*end)();
    EXPECT_EQ(s.Number(), 3034);
    EXPECT_EQ(s.Description(), text);
  }
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(ws_.CommitTrans().ok());
  // A finished pair of begin and commit leaves no level behind, so both calls are refused again as
  // at the start.
  EXPECT_EQ(ws_.CommitTrans().Number(), jet::kCommitWithoutBegin);
  EXPECT_EQ(ws_.Rollback().Number(), jet::kCommitWithoutBegin);
  // A workspace without databases still counts its levels.
  jet::Workspace empty;
  ASSERT_TRUE(empty.BeginTrans().ok());
  EXPECT_TRUE(empty.Rollback().ok());
  EXPECT_EQ(empty.Rollback().Number(), jet::kCommitWithoutBegin);
}

TEST_F(TransactionTest, ADynasetSeesItsOwnUncommittedRows) {
  auto rs = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(jettest::AddRow(*rs, {"D"}).ok());
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET Datamaskinnavn = 'new' WHERE MAC = 'A'").ok());
  ASSERT_TRUE(rs->MoveFirst().ok());
  // The change was made by SQL after rs was opened, and rs shows it: moving to a row gives its
  // present values, not those from the opening.
  EXPECT_EQ(rs->ValueOrNull("Datamaskinnavn").ToText(), "new");
  ASSERT_TRUE(rs->Delete().ok());
  EXPECT_EQ(Shown(*rs), (Macs{"B", "C", "D"}));
  ASSERT_TRUE(rs->FindFirst("MAC = 'D'").ok());
  // A search that finds nothing is told by NoMatch and not by the status, so both are checked.
  EXPECT_FALSE(rs->NoMatch());
  auto opened = Open("SELECT * FROM Tabell1 ORDER BY MAC DESC");
  EXPECT_EQ(Shown(*opened), (Macs{"D", "C", "B"}));
  ASSERT_TRUE(ws_.CommitTrans().ok());
  EXPECT_EQ(Shown(*rs), (Macs{"B", "C", "D"}));
  EXPECT_EQ(Stored(path_), (Macs{"B", "C", "D"}));
}

// Three recordsets meet the same rollback: one that made changes itself, one that only watched,
// and one opened inside the transaction. They differ in the keys they hold and in the row they
// stand on, and afterwards all must show A, B, C.
TEST_F(TransactionTest, RollbackPutsOpenRecordsetsBackInStep) {
  auto before = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(before->MoveNext().ok());  // on B
  auto other = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(jettest::AddRow(*before, {"D"}).ok());
  // Adding D did not move the recordset. It still stands on B, so the edit and the delete both
  // concern B.
  ASSERT_TRUE(before->Edit().ok());
  ASSERT_TRUE(before->SetValue("Datamaskinnavn", "edited").ok());
  ASSERT_TRUE(before->Update().ok());
  ASSERT_TRUE(before->Delete().ok());  // B
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE MAC = 'C'").ok());
  // D is not shown here either: it was added through another recordset after this one was opened,
  // while rows deleted elsewhere do drop out of it.
  EXPECT_EQ(Shown(*other), Macs{"A"}) << "B and C found gone";
  auto inside = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(inside->MoveLast().ok());  // on D
  ASSERT_TRUE(ws_.Rollback().ok());

  // The deleted row is back as the current row, with its old values.
  EXPECT_FALSE(before->Eof());
  EXPECT_EQ(before->ValueOrNull("MAC").ToText(), "B");
  EXPECT_EQ(before->ValueOrNull("Datamaskinnavn").ToText(), "PC-B");
  // D, which this recordset had added itself, no longer counts, and B and C count again.
  EXPECT_EQ(before->RecordCount(), 3);
  EXPECT_EQ(Shown(*before), (Macs{"A", "B", "C"}));
  EXPECT_EQ(Shown(*other), (Macs{"A", "B", "C"}));
  // A recordset opened within the transaction reads its keys again; its row D is gone.
  EXPECT_TRUE(inside->Bof());
  EXPECT_EQ(Shown(*inside), (Macs{"A", "B", "C"}));
  // The number of the rolled-back row is given again, and shows once.
  ASSERT_TRUE(jettest::AddRow(*before, {"E"}).ok());
  // E gets the number 4 that D had. If the recordset still held D's key, row 4 would be listed
  // twice.
  EXPECT_EQ(Shown(*before), (Macs{"A", "B", "C", "E"}));
  jet::Bookmark b = 0;
  ASSERT_TRUE(before->FindFirst("MAC = 'E'").ok());
  ASSERT_TRUE(before->GetBookmark(&b).ok());
  // The bookmark of the found row and LastModified both give E's number, 4. The search in between
  // has not changed LastModified.
  EXPECT_EQ(b, 4);
  EXPECT_EQ(before->LastModified(), 4);
}

// Here the recordset was open before the transaction and stands on a row that the rollback
// removes. It ends at Eof, whereas one opened within the transaction goes back to Bof, and
// MovePrevious leads from there to C.
TEST_F(TransactionTest, RollbackOfTheAddedCurrentRowLeavesTheRecordsetAfterItsLastRow) {
  auto rs = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(jettest::AddRow(*rs, {"D"}).ok());
  ASSERT_TRUE(rs->MoveLast().ok());
  ASSERT_EQ(rs->ValueOrNull("MAC").ToText(), "D");
  ASSERT_TRUE(ws_.Rollback().ok());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 3);
  ASSERT_TRUE(rs->MovePrevious().ok());
  EXPECT_EQ(rs->ValueOrNull("MAC").ToText(), "C");
}

TEST_F(TransactionTest, TableChangesAreRolledBackWithTheRows) {
  ASSERT_TRUE(ws_.BeginTrans().ok());
  // Replaces the table in steps: make Copy, fill it, delete Tabell1, give Copy its name. The
  // rollback has to undo the definitions as well as the rows.
  jet::TableDef copy = db_->CreateTableDef("Copy");
  ASSERT_TRUE(copy.AppendField(copy.CreateField("MAC", jet::kText)).ok());
  ASSERT_TRUE(db_->AppendTableDef(copy).ok());
  ASSERT_TRUE(db_->Execute("INSERT INTO Copy (MAC) SELECT MAC FROM Tabell1").ok());
  ASSERT_TRUE(db_->DeleteTableDef("Tabell1").ok());
  ASSERT_TRUE(copy.SetName("Tabell1").ok());
  ASSERT_TRUE(ws_.Rollback().ok());
  jet::TableDef td;
  EXPECT_EQ(db_->GetTableDef("Copy", &td).Number(), jet::kItemNotFound);
  ASSERT_TRUE(db_->GetTableDef("Tabell1", &td).ok());
  // ID, MAC and Datamaskinnavn. The copy was given only MAC, so the count tells the original table
  // from the renamed one.
  EXPECT_EQ(td.Fields().size(), 3u);
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"}));
}

TEST_F(TransactionTest, ATransactionObjectRollsBackUnlessCommitted) {
  {
    // Left without a commit at the end of the block, so its destructor does the rollback that the
    // checks below look for.
    jet::Transaction tx(*db_);
    ASSERT_TRUE(tx.Started().ok());
    EXPECT_EQ(ws_.TransactionLevel(), 1) << "the transaction of the database's workspace";
    ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1").ok());
  }
  EXPECT_EQ(ws_.TransactionLevel(), 0);
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"}));
  {
    jet::Transaction outer(ws_);
    ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE MAC = 'A'").ok());
    ASSERT_TRUE(ws_.BeginTrans().ok());
    // The level is 2 here, and the object may only commit its own level, 1. The refusal leaves
    // both levels open; the rollback after it takes them down to 0 in one call.
    EXPECT_EQ(outer.Commit().Number(), jet::kInvalidOperation) << "an inner level is open";
    EXPECT_TRUE(outer.Rollback().ok()) << "rolls back the inner level too";
    EXPECT_EQ(ws_.TransactionLevel(), 0);
    EXPECT_EQ(outer.Commit().Number(), jet::kCommitWithoutBegin);
  }
  // A database outlives the workspace that opened it, and so does its transaction.
  std::unique_ptr<jet::Database> db;
  {
    // Ends with this block while db lives on, so the Transaction below has only the database to
    // start from.
    jet::Workspace ws;
    ASSERT_TRUE(ws.OpenDatabase(path_, &db).ok());
  }
  {
    jet::Transaction tx(*db);
    ASSERT_TRUE(tx.Started().ok());
    ASSERT_TRUE(db->Execute("DELETE FROM Tabell1 WHERE MAC = 'B'").ok());
    ASSERT_TRUE(tx.Commit().ok());
  }
  // Only B is missing: the deletion of A was rolled back with the outer transaction above.
  EXPECT_EQ(Stored(path_), (Macs{"A", "C"}));
}

TEST_F(TransactionTest, ADatabaseOpenedWithinTheTransactionJoinsIt) {
  ASSERT_TRUE(ws_.BeginTrans().ok());
  const std::string second = (dir_ / "second.mdb").string();
  std::unique_ptr<jet::Database> db2;
  // The second database is made after the begin, with no begin of its own. One rollback on the
  // workspace has to undo the writes in both files.
  ASSERT_TRUE(jettest::MakeUnits(ws_, second, {"MAC"}, &db2).ok());
  ASSERT_TRUE(db2->Execute("INSERT INTO Tabell1 (MAC) VALUES ('X')").ok());
  ASSERT_TRUE(db_->Execute("INSERT INTO Tabell1 (MAC) VALUES ('D')").ok());
  ASSERT_TRUE(ws_.Rollback().ok());
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"}));
  jet::TableDef td;
  EXPECT_EQ(db2->GetTableDef("Tabell1", &td).Number(), jet::kItemNotFound)
      << "the table made within it is gone too";
}

TEST_F(TransactionTest, TheWriteLockIsTakenAtTheBegin) {
  const std::string path = path_;
  jettest::Child writer([path] {
    // Static, so that the workspace and its open transaction outlive the body's return and the
    // child goes on holding the lock until it is released.
    static jet::Workspace ws;
    static std::unique_ptr<jet::Database> db;
    return ws.OpenDatabase(path, &db).ok() && ws.BeginTrans().ok() &&
           db->Execute("INSERT INTO Tabell1 (MAC) VALUES ('W')").ok();
  });
  ASSERT_TRUE(writer.ok());
  jet::Workspace quick;
  quick.SetLockTimeout(100);
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(quick.OpenDatabase(path_, &db).ok());
  // The begin itself fails, before a write is tried, and must leave the level at 0. Otherwise the
  // begin after the release would open a second level and its commit would store nothing.
  EXPECT_EQ(quick.BeginTrans().Number(), jet::kUpdateLocked);
  EXPECT_EQ(quick.TransactionLevel(), 0);
  writer.Release();
  // The writer ended without a commit: its row never was.
  ASSERT_TRUE(quick.BeginTrans().ok());
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C"}));
  ASSERT_TRUE(db->Execute("INSERT INTO Tabell1 (MAC) VALUES ('D')").ok());
  EXPECT_TRUE(quick.CommitTrans().ok());
  EXPECT_EQ(Stored(path_), (Macs{"A", "B", "C", "D"}));
}

TEST_F(TransactionTest, AWorkspaceMayHoldTheFileTwice) {
  std::unique_ptr<jet::Database> again;
  ASSERT_TRUE(ws_.OpenDatabase(path_, &again).ok());
  // The workspace has two connections to one file, and the file takes one writer at a time. The
  // begin must still succeed and not wait for a lock the workspace holds itself.
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE MAC = 'A'").ok());
  auto rs = Open("SELECT * FROM Tabell1");
  EXPECT_EQ(rs->RecordCount(), 2);
  std::unique_ptr<jet::Recordset> other;
  ASSERT_TRUE(again->OpenRecordset("SELECT * FROM Tabell1", &other).ok());
  EXPECT_EQ(other->RecordCount(), 3) << "the second connection reads the file as committed";
  ASSERT_TRUE(ws_.CommitTrans().ok());
  EXPECT_EQ(Stored(path_), (Macs{"B", "C"}));
}

// Rows copied from one table into another in one statement.
class InsertSelectTest : public TransactionTest {
 protected:
  // The base SetUp comes first, as it makes db_ and the source rows. ID is a plain number here and
  // may repeat, which the copy of Target into itself needs; Name holds three characters, so "PC-B"
  // is too long for it.
  void SetUp() override {
    TransactionTest::SetUp();
    jet::TableDef td = db_->CreateTableDef("Target");
    jet::Field id = td.CreateField("ID", jet::kLong);
    ASSERT_TRUE(td.AppendField(id).ok());
    jet::Field name = td.CreateField("Name", jet::kText, 3);
    ASSERT_TRUE(td.AppendField(name).ok());
    ASSERT_TRUE(db_->AppendTableDef(td).ok());
  }

  // Gives each row as "ID:Name" in stored order, such as "3:C", so a comparison also shows the
  // order in which the rows were inserted.
  std::vector<std::string> Target() {
    std::vector<std::string> out;
    auto rs = Open("SELECT * FROM Target");
    EXPECT_TRUE(jet::Walk(*rs, [&] {
      out.push_back(rs->ValueOrNull("ID").ToText() + ":" + rs->ValueOrNull("Name").ToText());
    }).ok());
    return out;
  }
};

TEST_F(InsertSelectTest, CopiesRowsByPositionWithTheirValuesConverted) {
  long n = 0;
  ASSERT_TRUE(db_->Execute("INSERT INTO Target ([Name], ID) SELECT MAC, [Tabell1].[ID] FROM "
                           "Tabell1 WHERE MAC <> 'b' ORDER BY MAC DESC",
                           &n)
                  .ok());
  // The comparison ignores case, so 'b' leaves out row B and two rows remain. Name and ID are
  // listed in the opposite order to the table's fields, so "3:C" shows that values follow the
  // list.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Target(), (std::vector<std::string>{"3:C", "1:A"}));
  // Literal values in the query stay values.
  ASSERT_TRUE(db_->Execute("INSERT INTO Target (Name) SELECT MAC FROM Tabell1 WHERE "
                           "Datamaskinnavn = 'x'' OR ''1''=''1'",
                           &n)
                  .ok());
  // The doubled quotes make one text, x' OR '1'='1, which equals no Datamaskinnavn. Read as a
  // condition it would have copied all three rows.
  EXPECT_EQ(n, 0);
  // A table into itself copies each row once.
  ASSERT_TRUE(db_->Execute("INSERT INTO Target (ID, Name) SELECT ID, Name FROM Target", &n).ok());
  // The rows being added are not read again by the same statement: 2 are read and 2 written, which
  // makes 4.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Target().size(), 4u);
}

TEST_F(InsertSelectTest, ARowThatDoesNotFitLeavesTheTargetAsItWas) {
  struct Case {
    const char* sql;
    int number;
  };
  // The failures come from a value too long, a value that is no number, a field unknown in the
  // source or in the target, a missing table, and one value for Target's two fields. An unknown
  // name counts as a parameter without a value.
  const Case cases[] = {
      // PC-B does not fit in three characters; the row before it is taken out again.
      {"INSERT INTO Target (ID, Name) SELECT ID, Datamaskinnavn FROM Tabell1 ORDER BY MAC DESC",
       jet::kFieldTooSmall},
      {"INSERT INTO Target (ID, Name) SELECT Datamaskinnavn, MAC FROM Tabell1",
       jet::kConversionError},
      {"INSERT INTO Target (ID, Name) SELECT ID, Nothing FROM Tabell1", jet::kTooFewParameters},
      {"INSERT INTO Target (ID, Nothing) SELECT ID, MAC FROM Tabell1", jet::kTooFewParameters},
      {"INSERT INTO Target (ID, Name) SELECT ID, MAC FROM Missing", jet::kNoSuchTable},
      {"INSERT INTO Target SELECT ID FROM Tabell1", jet::kSyntaxInInsert},
  };
  // Makes C's value fit, so the first case, which goes from C downwards, inserts 3:C before it
  // fails on "PC-B". Without this the first row would fail and there would be nothing to take out.
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET Datamaskinnavn = 'C' WHERE MAC = 'C'").ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Starts at -1, so the 0 expected below must have been set by the failing Execute.
    long n = -1;
    EXPECT_EQ(db_->Execute(c.sql, &n).Number(), c.number);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(Target().empty());
  }
  // Within the caller's transaction a failed copy leaves the transaction's other writes.
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(db_->Execute("INSERT INTO Target (ID, Name) VALUES (9, 'Z')").ok());
  EXPECT_EQ(db_->Execute(cases[0].sql).Number(), jet::kFieldTooSmall);
  // The copy's own first row, 3:C, is undone while 9:Z from the earlier statement stays. The
  // transaction remains usable and can be committed.
  EXPECT_EQ(Target(), std::vector<std::string>{"9:Z"});
  ASSERT_TRUE(ws_.CommitTrans().ok());
  EXPECT_EQ(Target(), std::vector<std::string>{"9:Z"});
}

}  // namespace
