// Recordsets: moving, finding with criteria texts, editing, and what a dynaset sees of
// changes made by others.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/jet/Connection.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "tests/platform/jet/JetTestSupport.h"

namespace {

using jet::Value;

// Drives recordsets over a small table of four rows: moving, finding, editing, action queries and
// errors, and then what is seen when rows change underneath. A dynaset fixes the set of its rows
// when it opens, but reads their values again as it moves. The later tests therefore change the
// file through a second recordset, plain SQLite or another process, and check that nothing read
// ahead, shared or remembered is passed off as current. Open and Text report a failure where it
// happens and let the test go on.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Each test gets its own database file with four rows, and db_ stays open on it. A test that needs
// another kind of open has to let go of db_ first.
class RecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "units.mdb").string();
    ASSERT_TRUE(jettest::MakeUnits(
                    ws_, path_, {"MAC", "Datamaskinnavn", "Order", "Date", "User", "Level"}, &db_)
                    .ok());
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
    // Everything is text, the numbers and dates too, so the tests have to convert where they want
    // date order. ID comes after these six fields and is left to the counter, which numbers the
    // rows 1 to 4.
    const char* rows[][6] = {
        {"00:0C:29:AB:CD:EF", "SRV-01", "1", "12/31/2008", "admin", "Warning"},
        {"00:0C:29:00:00:01", "O'Brien", "2", "1/5/2009", "bø", "Error"},
        {"00:0C:29:00:00:02", "pc-æble", "3", "2/1/2009", "Ærlig", "Info"},
        {"00:0C:29:00:00:03", "PC-04", "4", "3/1/2009", "Anne", "Info"},
    };
    for (auto& r : rows) {
      ASSERT_TRUE(jettest::AddRow(*rs, {r[0], r[1], r[2], r[3], r[4], r[5]}).ok());
    }
  }

  // A failed open is recorded with its SQL, but the pointer is still returned and may be empty, so
  // a caller that goes on after a failure should check it first.
  std::unique_ptr<jet::Recordset> Open(const std::string& sql) {
    std::unique_ptr<jet::Recordset> rs;
    jet::Status s = db_->OpenRecordset(sql, &rs);
    EXPECT_TRUE(s.ok()) << sql << ": " << s.Description();
    return rs;
  }

  // When the read fails the test is marked as failed and the text of an untouched Value comes
  // back.
  std::string Text(jet::Recordset& rs, const char* field) {
    Value v;
    jet::Status s = rs.GetValue(field, &v);
    EXPECT_TRUE(s.ok()) << s.Description();
    return v.ToText();
  }

  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  // Declared last, so the database is destroyed before the workspace that opened it and before the
  // folder.
  std::unique_ptr<jet::Database> db_;
};

TEST_F(RecordsetTest, MovesOverTheRowsAndReportsTheEnds) {
  auto rs = Open("SELECT * FROM Tabell1");
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_FALSE(rs->Bof());
  EXPECT_EQ(Text(*rs, "datamaskinnavn"), "SRV-01");
  int n = 0;
  while (!rs->Eof()) {
    ++n;
    // The move from the last row to the end is still a success. Only the next one, made at the
    // end, has no record to leave, so four moves pass and the fifth fails.
    ASSERT_TRUE(rs->MoveNext().ok());
  }
  EXPECT_EQ(n, 4);
  EXPECT_EQ(rs->MoveNext().Number(), jet::kNoCurrentRecord);
  Value v;
  EXPECT_EQ(rs->GetValue("MAC", &v).Number(), jet::kNoCurrentRecord);
  // Standing past the end is no dead state: a move to a known row brings the recordset back.
  ASSERT_TRUE(rs->MoveLast().ok());
  EXPECT_EQ(Text(*rs, "MAC"), "00:0C:29:00:00:03");
  // Positions count from 0, so the last of four rows is at 3.
  EXPECT_EQ(rs->AbsolutePosition(), 3);
  ASSERT_TRUE(rs->MovePrevious().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "pc-æble");
}

struct FindCase {
  const char* criteria;
  const char* found;  // Datamaskinnavn of the row found, "" for no match
};

TEST_F(RecordsetTest, FindFirstTakesTheCriteriaForms) {
  // Not covers the whole comparison after it, and And binds tighter than Or, which is how the row
  // of user admin is found although its name does not begin with PC. Doubled quotes keep a text
  // that looks like an extra condition inside one literal, so it matches nothing. The set [!s-z]
  // shuts out the S of the first row, since sets ignore case as well.
  const FindCase cases[] = {
      {"[MAC] = '00:0c:29:ab:cd:ef'", "SRV-01"},
      {"MAC = \"00:0C:29:00:00:02\"", "pc-æble"},
      {"[Datamaskinnavn] = 'O''Brien'", "O'Brien"},
      {"[MAC] = 'O''Brien'", ""},
      {"[MAC] = 'x'' Or ''1''=''1'", ""},
      {"[User] Like '*Ø*'", "O'Brien"},
      {"[User] = 'ærlig'", "pc-æble"},
      {"Datamaskinnavn = 'PC-ÆBLE'", "pc-æble"},
      {"Datamaskinnavn Like 'pc-?*' And Not Level = 'Info'", ""},
      {"Datamaskinnavn Like 'PC-*' And Level <> 'info' Or User = 'admin'", "SRV-01"},
      {"Level Is Null", ""},
      {"Level Is Not Null", "SRV-01"},
      {"ID > 2 And ID <= 3", "pc-æble"},
      {"[ID] = 4", "PC-04"},
      {"[Order] = '2'", "O'Brien"},
      {"Tabell1.Datamaskinnavn Like 'srv*'", "SRV-01"},
      {"Datamaskinnavn Like '[op]*'", "O'Brien"},
      {"Datamaskinnavn Like '[!s-z]*'", "O'Brien"},
      {"Datamaskinnavn Like 'PC-##'", "PC-04"},
      {"Datamaskinnavn Like '[pc*'", ""},
      {"Right(Datamaskinnavn, 2) = '04'", "PC-04"},
      {"Datamaskinnavn In ('pc-04', 'nothing')", "PC-04"},
      {"CVDate([Date]) = #1/5/2009#", "O'Brien"},
      {"CVDate([Date]) > #1/15/2009# And CVDate([Date]) < #2009-02-15#", "pc-æble"},
      {"Level Not Like 'i*' And Level Not Like 'w*'", "O'Brien"},
      {"(ID Between 2 And 3) And Not (Level = 'Error')", "pc-æble"},
  };
  auto rs = Open("SELECT * FROM Tabell1");
  for (const FindCase& c : cases) {
    // Every case starts from the first row, so the place where the case before it ended cannot
    // influence the result.
    ASSERT_TRUE(rs->MoveFirst().ok());
    jet::Status s = rs->FindFirst(c.criteria);
    ASSERT_TRUE(s.ok()) << c.criteria << ": " << s.Description();
    // An empty name stands for no match; the current row is then not looked at.
    if (*c.found == '\0') {
      EXPECT_TRUE(rs->NoMatch()) << c.criteria;
    } else {
      EXPECT_FALSE(rs->NoMatch()) << c.criteria;
      EXPECT_EQ(Text(*rs, "Datamaskinnavn"), c.found) << c.criteria;
    }
  }
}

// Criteria that differ only in their literals share one statement: each find must bind its
// own values, also after more criteria than the recordset keeps have come and gone.
TEST_F(RecordsetTest, FindsThatDifferOnlyInTheirLiteralsEachFindTheirOwnRow) {
  const char* names[] = {"SRV-01", "O'Brien", "pc-æble", "PC-04"};
  auto rs = Open("SELECT * FROM Tabell1");
  // Even rounds search from the front and odd ones from the back. IDs are unique, so both must
  // land on the same row, and a value left bound from the previous find would show as a wrong
  // name.
  for (int round = 0; round < 10; ++round) {
    for (int id = 1; id <= 5; ++id) {
      const std::string c = "[ID] = " + std::to_string(id);
      ASSERT_TRUE((round % 2 == 0 ? rs->FindFirst(c) : rs->FindLast(c)).ok()) << c;
      // There is no row 5, so each round also has a find that fails between finds that succeed.
      if (id == 5) {
        EXPECT_TRUE(rs->NoMatch()) << c;
      } else {
        ASSERT_FALSE(rs->NoMatch()) << c;
        EXPECT_EQ(Text(*rs, "Datamaskinnavn"), names[id - 1]) << c;
      }
    }
    // Another field with a text that changes each round, so the ID finds of the next round come
    // after a different criterion.
    const std::string other = "[Datamaskinnavn] = 'x" + std::to_string(round) + "'";
    ASSERT_TRUE(rs->FindFirst(other).ok());
    EXPECT_TRUE(rs->NoMatch()) << other;
  }
}

TEST_F(RecordsetTest, BadCriteriaGiveTheEngineErrors) {
  auto rs = Open("SELECT * FROM Tabell1");
  // A quote that is never closed gives the expression error here, while the same slip in a SELECT
  // makes the whole statement invalid.
  EXPECT_EQ(rs->FindFirst("[MAC] = 'x").Number(), jet::kSyntaxInExpressionBare);
  EXPECT_EQ(rs->FindFirst("MAC = = 'x'").Number(), jet::kSyntaxInExpressionBare);
  // In criteria an unknown field is reported as an unknown name; in a query it is taken for a
  // parameter without a value and gives kTooFewParameters.
  EXPECT_EQ(rs->FindFirst("[Nothing] = 1").Number(), jet::kUnknownName);
  EXPECT_EQ(rs->FindFirst("ID = 'abc'").Number(), jet::kTypeMismatchInCriteria);
  EXPECT_EQ(rs->FindFirst("Nofunction(MAC) = 1").Number(), jet::kUndefinedFunction);
  // The row stays where it was after a failed or fruitless find.
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "SRV-01");
  ASSERT_TRUE(rs->FindFirst("MAC = 'none'").ok());
  EXPECT_TRUE(rs->NoMatch());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "SRV-01");
}

TEST_F(RecordsetTest, FindNextLastAndPreviousWalkTheMatches) {
  // The matches are rows 3 and 4. In the table's own order row 3 comes first and sorted by name
  // row 4 does, so the second query shows that the search follows the recordset's order and not
  // the ID.
  for (const char* sql :
       {"SELECT * FROM Tabell1", "SELECT * FROM Tabell1 Order by Datamaskinnavn"}) {
    SCOPED_TRACE(sql);
    auto rs = Open(sql);
    std::vector<std::string> forward;
    ASSERT_TRUE(rs->FindFirst("Level = 'info'").ok());
    while (!rs->NoMatch()) {
      forward.push_back(Text(*rs, "Datamaskinnavn"));
      // FindNext starts after the current row, and the loop ends when it finds nothing more.
      ASSERT_TRUE(rs->FindNext("Level = 'info'").ok());
    }
    std::vector<std::string> backward;
    ASSERT_TRUE(rs->FindLast("Level = 'INFO'").ok());
    while (!rs->NoMatch()) {
      backward.push_back(Text(*rs, "Datamaskinnavn"));
      ASSERT_TRUE(rs->FindPrevious("Level = 'INFO'").ok());
    }
    // Asserted before the two elements are indexed. Walking back must give the same matches in
    // reverse.
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_EQ(backward, (std::vector<std::string>{forward[1], forward[0]}));
  }
}

TEST_F(RecordsetTest, OrderByIgnoresCaseAndTakesQualifiedAndReservedNames) {
  auto rs = Open("SELECT * FROM Tabell1 Order by Tabell1.Datamaskinnavn DESC");
  std::vector<std::string> names;
  EXPECT_TRUE(jet::Walk(*rs, [&] {
    names.push_back(Text(*rs, "Datamaskinnavn"));
  }).ok());
  // Æ sorts after the digits and ASCII letters, as its code does.
  EXPECT_EQ(names, (std::vector<std::string>{"SRV-01", "pc-æble", "PC-04", "O'Brien"}));
  // Order is a keyword as well as a field here; the brackets make it a field name.
  auto byOrder = Open("SELECT * FROM tabell1 Order by [Order] desc");
  EXPECT_EQ(Text(*byOrder, "ID"), "4");
  // The two info rows are sorted by their text converted to a date, so the March row comes before
  // the February one.
  auto byLevel = Open("SELECT * FROM Tabell1 Where level='info' Order by cvdate(Date) DESC");
  EXPECT_EQ(byLevel->RecordCount(), 2);
  EXPECT_EQ(Text(*byLevel, "Datamaskinnavn"), "PC-04");
}

TEST_F(RecordsetTest, QueriesTheQueryWindowsBuild) {
  // In the second case rows 2 to 4 pass the level test, but only one of their users has an r,
  // found without regard to case. In the third no MAC holds ";x|", and three of the four end in 0
  // and one more character.
  const std::pair<const char*, long> cases[] = {
      {"SELECT * FROM Tabell1 Where (Level Like '*' Or Level Not Like '*')", 4},
      {"SELECT * FROM Tabell1 Where (Level = 'Info' Or Level = 'Error') And (User Like '*R*')", 1},
      {"Select * From Tabell1 Where Tabell1.MAC Like '*;x|*' or Right(Tabell1.MAC,2) Like '0?'", 3},
      {"SELECT * FROM Tabell1 Where ID <> 0 And ID > 1", 3},
  };
  // A field set to itself: the right side is read as a field and not as a parameter or text, and
  // the counts below need the values to stay as they were.
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET Level = Level").ok());
  for (const auto& [sql, count] : cases) {
    auto rs = Open(sql);
    // Open may return nothing after a failure, so this stops the test before the pointer is used.
    ASSERT_TRUE(rs) << sql;
    EXPECT_EQ(rs->RecordCount(), count) << sql;
  }
}

struct QueryError {
  const char* sql;
  int number;
};

TEST_F(RecordsetTest, BadQueriesGiveTheEngineErrors) {
  // An unknown table and an unknown field give different numbers, because the field is taken for a
  // parameter. A DELETE parses but yields no rows, so it is refused as an operation and not as
  // syntax.
  const QueryError cases[] = {
      {"SELECT * FROM Nothing", jet::kNoSuchTable},
      {"SELECT * FROM Tabell1 WHERE Nothing = 1", jet::kTooFewParameters},
      {"SELECT * FROM Tabell1 WHERE", jet::kSyntaxInWhere},
      {"SELECT * FROM Tabell1 WHERE MAC = 'x' MAC", jet::kSyntaxInWhere},
      {"SELECT * FROM Tabell1 ORDER MAC", jet::kSyntaxInOrderBy},
      {"SELECT * Tabell1", jet::kSyntaxInFrom},
      {"SELEC * FROM Tabell1", jet::kInvalidSqlStatement},
      {"SELECT * FROM Tabell1 WHERE MAC = 'x", jet::kInvalidSqlStatement},
      {"DELETE FROM Tabell1", jet::kInvalidOperation},
  };
  for (const QueryError& c : cases) {
    std::unique_ptr<jet::Recordset> rs;
    EXPECT_EQ(db_->OpenRecordset(c.sql, &rs).Number(), c.number) << c.sql;
  }
}

TEST_F(RecordsetTest, EmptyRecordsetHasNoCurrentRecord) {
  auto rs = Open("SELECT * FROM Tabell1 Where MAC = 'none'");
  // Both ends are true at once only when there are no rows, which is how a caller can tell an
  // empty recordset from one that has run off an end.
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_EQ(rs->MoveFirst().Number(), jet::kNoCurrentRecord);
  EXPECT_EQ(rs->MoveLast().Number(), jet::kNoCurrentRecord);
  EXPECT_EQ(rs->MoveNext().Number(), jet::kNoCurrentRecord);
  EXPECT_EQ(rs->MovePrevious().Number(), jet::kNoCurrentRecord);
  EXPECT_EQ(rs->Edit().Number(), jet::kNoCurrentRecord);
  EXPECT_EQ(rs->Delete().Number(), jet::kNoCurrentRecord);
  EXPECT_EQ(jet::ErrorText(jet::kNoCurrentRecord), "No current record.");
  // A row added to an empty recordset is there after a move to the first row.
  ASSERT_TRUE(jettest::AddRow(*rs, {"none"}).ok());
  // The recordset counts a row it has added itself without a Requery, but does not move to it.
  EXPECT_EQ(rs->RecordCount(), 1);
  ASSERT_TRUE(rs->MoveFirst().ok());
  EXPECT_EQ(Text(*rs, "MAC"), "none");
}

TEST_F(RecordsetTest, EditsAreCheckedAgainstTheFields) {
  auto rs = Open("SELECT * FROM Tabell1");
  // Both Update and SetValue need Edit or AddNew first and give the same number without it.
  EXPECT_EQ(rs->Update().Number(), jet::kUpdateWithoutEdit);
  EXPECT_EQ(rs->SetValue("MAC", "x").Number(), jet::kUpdateWithoutEdit);
  ASSERT_TRUE(rs->Edit().ok());
  // A refused value does not end the edit: the good values set around it are still saved by the
  // Update below.
  EXPECT_EQ(rs->SetValue("ID", 9).Number(), jet::kFieldNotUpdatable);
  EXPECT_EQ(rs->SetValue("MAC", std::string(256, 'x')).Number(), jet::kFieldTooSmall);
  // The size counts characters, not bytes: 255 of these letters take 510 bytes in UTF-8 and still
  // fit a field of 255.
  EXPECT_TRUE(rs->SetValue("MAC", Repeat("ø", 255)).ok());
  EXPECT_EQ(rs->SetValue("Nothing", "x").Number(), jet::kItemNotFound);
  // Null and empty text stay apart through saving and reading back. The empty one is accepted
  // because the fixture's fields allow zero length.
  ASSERT_TRUE(rs->SetValue("user", Value()).ok());
  ASSERT_TRUE(rs->SetValue("Level", "").ok());
  ASSERT_TRUE(rs->Update().ok());
  Value v;
  ASSERT_TRUE(rs->GetValue("User", &v).ok());
  EXPECT_TRUE(v.IsNull());
  ASSERT_TRUE(rs->GetValue("Level", &v).ok());
  EXPECT_FALSE(v.IsNull());
  EXPECT_EQ(v.AsText(), "");
  ASSERT_TRUE(rs->Edit().ok());
  ASSERT_TRUE(rs->SetValue("MAC", "changed").ok());
  ASSERT_TRUE(rs->CancelUpdate().ok());
  // The cancelled text is gone, and the row still shows what the first Update saved.
  EXPECT_EQ(Text(*rs, "MAC"), Repeat("ø", 255));
}

TEST_F(RecordsetTest, AddNewKeepsThePositionAndNumbersTheRow) {
  auto rs = Open("SELECT * FROM Tabell1");
  // Steps off the first row, so that the check below can tell a position that was kept from one
  // that was reset to the start.
  ASSERT_TRUE(rs->MoveNext().ok());
  ASSERT_TRUE(rs->AddNew().ok());
  Value id;
  ASSERT_TRUE(rs->GetValue("ID", &id).ok());
  // The counter gives its number only when the row is saved, so a caller cannot read the new ID
  // between AddNew and Update.
  EXPECT_TRUE(id.IsNull());
  ASSERT_TRUE(rs->SetValue("MAC", "new").ok());
  ASSERT_TRUE(rs->Update().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "O'Brien");
  EXPECT_EQ(rs->RecordCount(), 5);
  // The way to a row just added: Update leaves the old row current, and LastModified gives the
  // bookmark of the new one.
  ASSERT_TRUE(rs->SetBookmark(rs->LastModified()).ok());
  EXPECT_EQ(Text(*rs, "MAC"), "new");
  EXPECT_EQ(Text(*rs, "ID"), "5");
  ASSERT_TRUE(rs->MoveLast().ok());
  EXPECT_EQ(Text(*rs, "MAC"), "new");
}

TEST_F(RecordsetTest, DeletedRowsAreSkipped) {
  auto rs = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(rs->MoveNext().ok());
  jet::Bookmark deleted;
  ASSERT_TRUE(rs->GetBookmark(&deleted).ok());
  ASSERT_TRUE(rs->Delete().ok());
  Value v;
  // After Delete the recordset still stands on the deleted row. Reading or editing it is an error
  // until a move leaves it.
  EXPECT_EQ(rs->GetValue("MAC", &v).Number(), jet::kRecordDeleted);
  EXPECT_EQ(rs->Edit().Number(), jet::kRecordDeleted);
  EXPECT_EQ(rs->RecordCount(), 3);
  ASSERT_TRUE(rs->MoveNext().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "pc-æble");
  ASSERT_TRUE(rs->MovePrevious().ok());
  // Going back from row 3 passes over the hole and lands on row 1.
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "SRV-01");
  // The bookmark was taken while the row existed; it must be refused and not lead to a neighbour.
  EXPECT_EQ(rs->SetBookmark(deleted).Number(), jet::kNotValidBookmark);
  auto fresh = Open("SELECT * FROM Tabell1");
  EXPECT_EQ(fresh->RecordCount(), 3);
}

TEST_F(RecordsetTest, DynasetSeesEditsOfItsRowsButNotRowsAddedElsewhere) {
  auto rs = Open("SELECT * FROM Tabell1");
  const std::string path = path_;
  jettest::Child other([path] {
    sqlite3* h = nullptr;
    // One batch adds a row, edits rows 1 and 2 and deletes row 3, so every kind of outside change
    // is in the file before the recordset moves again.
    const bool ok = sqlite3_open(path.c_str(), &h) == SQLITE_OK &&
                    sqlite3_exec(h,
                                 "INSERT INTO Tabell1 (MAC) VALUES ('added'); "
                                 "UPDATE Tabell1 SET Datamaskinnavn = 'changed' WHERE ID = 1; "
                                 "UPDATE Tabell1 SET [User] = 'edited' WHERE ID = 2; "
                                 "DELETE FROM Tabell1 WHERE ID = 3",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
  });
  ASSERT_TRUE(other.ok());
  // The next row was read ahead when the recordset opened; the move reads it again.
  ASSERT_TRUE(rs->MoveNext().ok());
  EXPECT_EQ(Text(*rs, "User"), "edited");
  ASSERT_TRUE(rs->MoveFirst().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "changed");
  // The added row is outside the set of rows fixed at the open, so a find misses it too, although
  // the criteria fit.
  ASSERT_TRUE(rs->FindFirst("MAC = 'added'").ok());
  EXPECT_TRUE(rs->NoMatch());
  std::vector<std::string> names;
  EXPECT_TRUE(jet::WalkAll(*rs, [&] {
    names.push_back(Text(*rs, "Datamaskinnavn"));
  }).ok());
  // The deleted row is passed over and the edited one shows its new name, still without the added
  // row.
  EXPECT_EQ(names, (std::vector<std::string>{"changed", "O'Brien", "PC-04"}));
  ASSERT_TRUE(rs->Requery().ok());
  // Requery builds the set anew: four rows, less the deleted one, plus the added one.
  EXPECT_EQ(rs->RecordCount(), 4);
  ASSERT_TRUE(rs->FindFirst("MAC = 'ADDED'").ok());
  EXPECT_FALSE(rs->NoMatch());
  EXPECT_EQ(Text(*rs, "ID"), "5");
}

// A writer killed in its commit leaves the file's change counter raised over a hot journal;
// the next reader rolls it back, and the next commit brings the same counter with other rows.
// Neither the keyset nor the rows read ahead may stand for that commit.
TEST_F(RecordsetTest, ACommitCutShortLeavesNoKeysetOrRowsThatPassForTheNextCommit) {
  ASSERT_TRUE(jettest::HaveShell());
  const std::filesystem::path shim = testsupport::BinaryDir() / "tools/liblt_killshim.so";
  ASSERT_TRUE(std::filesystem::exists(shim));
  // SQLite keeps its change counter as four bytes at offset 24 of the file, highest byte first. It
  // is read from the raw file because a reader going through SQLite could roll the journal back
  // and so alter the very state being examined.
  const auto counter = [&] {
    unsigned char b[4] = {};
    std::ifstream f(path_, std::ios::binary);
    f.seekg(24);
    f.read(reinterpret_cast<char*>(b), 4);
    return (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  };
  const std::string journal = path_ + "-journal";
  // The shell killed at each step of its commit in turn, until it died with its pages written.
  const auto cutShort = [&] {
    for (int point = 1; point <= 8; ++point) {
      const auto before = counter();
      int status = -1;
      testsupport::RunCommand("LD_PRELOAD=" + shim.string() + " LT_KILL_AT_CALL=" +
                                  std::to_string(point) + " sqlite3 " + path_ +
                                  " \"INSERT INTO Tabell1 (MAC) VALUES ('cut short')\" 2>&1",
                              &status);
      // All three must hold: the shell died, its journal is still there, and the counter has
      // moved. That means the pages had reached the file but the commit was not finished, which
      // SQLite will undo at the next read.
      if (status != 0 && std::filesystem::exists(journal) && counter() != before) return true;
      testsupport::RunCommand("sqlite3 " + path_ + " \"SELECT 1\" >/dev/null 2>&1");
    }
    return false;
  };
  const auto commit = [&] {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &h), SQLITE_OK);
    // Changes one row and adds another in a single transaction, so the counter goes up once, to
    // the value that the cut-short commit had already shown.
    EXPECT_EQ(sqlite3_exec(h,
                           "BEGIN; UPDATE Tabell1 SET Datamaskinnavn = 'changed' WHERE ID = 2; "
                           "INSERT INTO Tabell1 (MAC) VALUES ('added'); COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
  };

  auto rs = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(cutShort());
  // The rows are read again, which rolls the dead commit back: still four rows and no journal.
  ASSERT_TRUE(rs->Requery().ok());
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_FALSE(std::filesystem::exists(journal));
  ASSERT_TRUE(cutShort());
  // The second cut is met by a move instead of a Requery. The move reads from the file rolled back
  // to its earlier counter, and the commit that follows raises it once more.
  ASSERT_TRUE(rs->MoveFirst().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "SRV-01");
  commit();
  // Past the interval within which moves take the rows read ahead as they are.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(rs->MoveNext().ok());
  // Row 2 may have been read ahead under that same counter value, so the old name here would mean
  // that the counter alone had been believed.
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "changed");
  ASSERT_TRUE(rs->Requery().ok());
  // The four old rows and the added one. The row of the killed shell must not be among them.
  EXPECT_EQ(rs->RecordCount(), 5);
  ASSERT_TRUE(rs->FindFirst("MAC = 'added'").ok());
  EXPECT_FALSE(rs->NoMatch());
  ASSERT_TRUE(rs->FindFirst("MAC = 'cut short'").ok());
  EXPECT_TRUE(rs->NoMatch());
}

TEST_F(RecordsetTest, FieldsByNameAndIndex) {
  auto rs = Open("SELECT Datamaskinnavn, [mac] FROM Tabell1 Where ID = 2");
  ASSERT_EQ(rs->FieldCount(), 2);
  // The query wrote mac, but the field is reported with the table's own spelling.
  EXPECT_EQ(rs->FieldInfo(1).Name(), "MAC");
  EXPECT_EQ(rs->FieldInfo(1).Type(), jet::kText);
  EXPECT_EQ(rs->FieldInfo(1).Size(), 255);
  EXPECT_EQ(rs->FieldIndex("DATAMASKINNAVN"), 0);
  // A field the table has but the query did not select gives -1.
  EXPECT_EQ(rs->FieldIndex("ID"), -1);
  Value v;
  ASSERT_TRUE(rs->GetValue(0, &v).ok());
  EXPECT_EQ(v.AsText(), "O'Brien");
  // Two fields were selected, so index 2 is just past the end and an error, not an empty value.
  EXPECT_EQ(rs->GetValue(2, &v).Number(), jet::kItemNotFound);
  // ValueOrNull turns a missing field into Null, so it cannot tell an absent field from an empty
  // one.
  EXPECT_TRUE(rs->ValueOrNull("ID").IsNull());
}

TEST_F(RecordsetTest, ExecuteRunsActionQueries) {
  // Receives the number of rows each statement touched: two info rows for the update and one user
  // beginning with b for the delete.
  long n = 0;
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET Level = 'Seen' WHERE Level = 'info'", &n).ok());
  EXPECT_EQ(n, 2);
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE [User] Like 'b*'", &n).ok());
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(
      db_->Execute("INSERT INTO Tabell1 (MAC, Datamaskinnavn) VALUES ('m', 'It''s')", &n).ok());
  EXPECT_EQ(n, 1);
  // The counterpart of opening a recordset on a DELETE: Execute takes no statement that returns
  // rows.
  EXPECT_EQ(db_->Execute("SELECT * FROM Tabell1").Number(), jet::kCantExecuteSelect);
  EXPECT_EQ(db_->Execute("UPDATE Tabell1 SET ID = 7").Number(), jet::kFieldNotUpdatable);
  // The size limit applies to values in an UPDATE as well as to SetValue; 300 characters do not
  // fit 255.
  EXPECT_EQ(db_->Execute("UPDATE Tabell1 SET MAC = '" + std::string(300, 'x') + "'").Number(),
            jet::kFieldTooSmall);
  auto rs = Open("SELECT * FROM Tabell1 Where Level = 'seen'");
  EXPECT_EQ(rs->RecordCount(), 2);
  auto added = Open("SELECT * FROM Tabell1 Where Datamaskinnavn = 'it''s'");
  EXPECT_EQ(added->RecordCount(), 1);
}

TEST_F(RecordsetTest, ReadOnlyDatabaseRefusesChanges) {
  // The writable database is let go first, so that the read-only one is the only one open.
  db_.reset();
  std::unique_ptr<jet::Database> ro;
  ASSERT_TRUE(ws_.OpenDatabase(path_, &ro, false, true).ok());
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(ro->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
  // The refusal comes when the edit begins, not when it is saved, so no buffer is ever filled.
  EXPECT_EQ(rs->Edit().Number(), jet::kReadOnly);
  EXPECT_EQ(rs->AddNew().Number(), jet::kReadOnly);
  EXPECT_EQ(ro->Execute("DELETE FROM Tabell1").Number(), jet::kReadOnly);
  EXPECT_EQ(rs->RecordCount(), 4);
}

TEST_F(RecordsetTest, ClosedDatabaseInvalidatesItsRecordsets) {
  auto rs = Open("SELECT * FROM Tabell1");
  ASSERT_TRUE(db_->Close().ok());
  // The recordset object outlives its database. Its calls must report an invalid object rather
  // than reach for a closed connection.
  EXPECT_EQ(rs->MoveNext().Number(), jet::kObjectInvalid);
  Value v;
  EXPECT_EQ(rs->GetValue("MAC", &v).Number(), jet::kObjectInvalid);
}

TEST_F(RecordsetTest, TableTypeRecordsetHasNoFind) {
  // A bare table name instead of a SELECT opens the table type, which counts rows but cannot
  // search them.
  auto rs = Open("Tabell1");
  EXPECT_EQ(rs->Type(), jet::kOpenTable);
  EXPECT_EQ(rs->RecordCount(), 4);
  EXPECT_EQ(rs->FindFirst("ID = 1").Number(), jet::kOperationNotSupported);
}

}  // namespace

// A pass over a few fields reads those alone; the other fields of its current row come when
// asked for, and every road back (edit, bookmark, find, the fields set again) sees whole rows.
TEST_F(RecordsetTest, ReadFieldsGiveTheSameValuesAsWholeRows) {
  auto whole = Open("SELECT * FROM Tabell1");
  auto rs = Open("SELECT * FROM Tabell1");
  const int mac = rs->FieldIndex("MAC"), user = rs->FieldIndex("User");
  // From here on a move of rs reads MAC alone, while whole keeps reading complete rows and serves
  // as the measure.
  rs->SetReadFields({mac});
  std::vector<std::string> seen, expected;
  EXPECT_TRUE(jet::WalkAll(*rs, [&] {
    // A field of the set is there to look at; one outside it waits to be read.
    const Value* peeked = rs->PeekValue(mac);
    Value got;
    ASSERT_TRUE(rs->GetValue(mac, &got).ok());
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(*peeked, got);
    // A null pointer means not at hand: the field lies outside the set or the index outside the
    // row. Peeking does not fetch anything.
    EXPECT_EQ(rs->PeekValue(user), nullptr);
    EXPECT_EQ(rs->PeekValue(-1), nullptr);
    EXPECT_EQ(rs->PeekValue(rs->FieldCount()), nullptr);
    // Every other row asks for a field outside the set.
    seen.push_back(Text(*rs, "MAC") + (seen.size() % 2 ? "|" + Text(*rs, "User") : ""));
  }).ok());
  EXPECT_EQ(rs->PeekValue(mac), nullptr);  // at the end: no current record
  EXPECT_TRUE(jet::WalkAll(*whole, [&] {
    expected.push_back(Text(*whole, "MAC") +
                       (expected.size() % 2 ? "|" + Text(*whole, "User") : ""));
  }).ok());
  // The odd counts, rows 2 and 4, also asked for User, so partial rows and rows completed later
  // are both compared with the whole ones.
  EXPECT_EQ(seen, expected);
  // Our own edit, then the partial row: it shows the edit, the lacking field read now.
  ASSERT_TRUE(rs->MoveFirst().ok());
  ASSERT_TRUE(whole->MoveFirst().ok());
  ASSERT_TRUE(whole->Edit().ok());
  ASSERT_TRUE(whole->SetValue("User", Value("root")).ok());
  ASSERT_TRUE(whole->Update().ok());
  // Away and back, so that row 1 is read again after the other recordset has changed it.
  ASSERT_TRUE(rs->MoveNext().ok());
  ASSERT_TRUE(rs->MovePrevious().ok());
  EXPECT_EQ(Text(*rs, "User"), "root");
  // Edit starts from the whole row; an update keeps the fields not changed.
  ASSERT_TRUE(rs->Edit().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "SRV-01");
  ASSERT_TRUE(rs->SetValue(mac, Value("00:00:00:00:00:00")).ok());
  ASSERT_NE(rs->PeekValue(mac), nullptr);  // an edit shows its buffer
  EXPECT_EQ(*rs->PeekValue(mac), Value("00:00:00:00:00:00"));
  ASSERT_TRUE(rs->Update().ok());
  // Only MAC was set. Saving a partial row must not blank the fields that had not been read.
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "SRV-01");
  EXPECT_EQ(Text(*rs, "MAC"), "00:00:00:00:00:00");
  // The fields set again while standing on a partial row: the row stays whole.
  ASSERT_TRUE(rs->MoveNext().ok());
  // An empty set means whole rows again. The current row was read under the old set, so its other
  // fields must still be available.
  rs->SetReadFields({});
  EXPECT_EQ(Text(*rs, "User"), "bø");
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "O'Brien");
  rs->SetReadFields({user});
  // The criterion uses a field outside the set, and the row found must still give Level when
  // asked.
  ASSERT_TRUE(rs->FindFirst("Datamaskinnavn = 'PC-04'").ok());
  EXPECT_EQ(Text(*rs, "Level"), "Info");
  jet::Bookmark b = 0;
  ASSERT_TRUE(rs->GetBookmark(&b).ok());
  ASSERT_TRUE(rs->MoveFirst().ok());
  ASSERT_TRUE(rs->SetBookmark(b).ok());
  EXPECT_EQ(Text(*rs, "Order"), "4");
  // A row that another program deleted after the move: its other fields are an error.
  ASSERT_TRUE(rs->MoveFirst().ok());
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "DELETE FROM Tabell1 WHERE ID = 1", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  Value v;
  // User belongs to the set and was read with the move, so it is still there. Level would have to
  // be fetched from a row that no longer exists.
  EXPECT_TRUE(rs->GetValue("User", &v).ok());
  EXPECT_EQ(rs->GetValue("Level", &v).Number(), jet::kRecordDeleted);
  // The position survives the loss of its row, so the move goes on to row 2.
  ASSERT_TRUE(rs->MoveNext().ok());
  EXPECT_EQ(Text(*rs, "Datamaskinnavn"), "O'Brien");
}

namespace {

std::vector<std::string> Macs(jet::Recordset& rs) {
  std::vector<std::string> out;
  Value v;
  // WalkAll starts at the first row wherever the recordset stands, so calling this twice on one
  // recordset gives the full list each time.
  EXPECT_TRUE(jet::WalkAll(rs, [&] {
    EXPECT_TRUE(rs.GetValue("MAC", &v).ok());
    out.push_back(v.ToText());
  }).ok());
  return out;
}

}  // namespace

// Recordsets of one query share the keyset read last only while nothing has changed: another
// program's commit, our own write and a rollback each make the next one read its rows again.
// A pass over some of the fields leaves their values in the connection's row memo: a second
// recordset reading some of them takes them from there without reading the rows, and after
// each kind of change it gets the rows as they stand.
TEST_F(RecordsetTest, ARowMemoGivesTheRowsAsTheyStand) {
  const std::string all = "SELECT * FROM Tabell1";
  auto tree = Open(all), icons = Open(all);
  const int fMac = tree->FieldIndex("MAC"), fName = tree->FieldIndex("Datamaskinnavn"),
            fLevel = tree->FieldIndex("Level"), fUser = tree->FieldIndex("User");
  const auto pass = [&](jet::Recordset& rs, std::vector<int> fields, const char* field) {
    // The set applies to this walk only and is emptied again below, so the edits between passes
    // work on whole rows.
    rs.SetReadFields(fields);
    std::vector<std::string> out;
    EXPECT_TRUE(jet::WalkAll(rs, [&] {
      out.push_back(Text(rs, field));
    }).ok());
    rs.SetReadFields({});
    return out;
  };
  // Static, so the trace function can count without capturing anything.
  static int rangeReads = 0;
  jet::detail::SetPrepareTrace([](const std::string& sql) {
    // Counts the statements that read a stretch of rows by their key range. That separates a pass
    // that went to the table from one served by the memo.
    if (sql.find("BETWEEN") != std::string::npos) ++rangeReads;
  });
  const auto treePass = [&] { pass(*tree, {fMac, fName, fLevel}, "MAC"); };
  const auto iconsPass = [&](const char* field = "Level") {
    return pass(*icons, {field == std::string("User") ? fUser : fLevel}, field);
  };
  using Texts = std::vector<std::string>;
  treePass();
  // The tree pass before this has read the rows itself, so the count starts again for the pass
  // that should need no reading.
  rangeReads = 0;
  EXPECT_EQ(iconsPass(), (Texts{"Warning", "Error", "Info", "Info"}));
  EXPECT_EQ(rangeReads, 0) << "taken from the memo";
  // A field the memo lacks is read from the rows.
  EXPECT_EQ(iconsPass("User"), (Texts{"admin", "bø", "Ærlig", "Anne"}));
  // One range read covers all four rows, so a pass without the memo still does not read row by
  // row.
  EXPECT_EQ(rangeReads, 1);

  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &h), SQLITE_OK);
  const auto other = [h](const char* sql) {
    return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  // The memo is filled again before each change. Otherwise the pass after it would read the rows
  // anyway and prove nothing.
  treePass();
  ASSERT_TRUE(other("UPDATE Tabell1 SET Level = 'Other' WHERE Datamaskinnavn = 'PC-04'"));
  EXPECT_EQ(iconsPass(), (Texts{"Warning", "Error", "Info", "Other"}));
  treePass();
  ASSERT_TRUE(other("DELETE FROM Tabell1 WHERE Datamaskinnavn = 'SRV-01'"));
  EXPECT_EQ(iconsPass(), (Texts{"Error", "Info", "Other"}));
  sqlite3_close(h);

  // Our own edit, and a write inside a transaction that is rolled back.
  treePass();
  // The old first row has been deleted by now, so this edits row 2, and its new level comes first
  // in the lists below.
  ASSERT_TRUE(tree->MoveFirst().ok());
  ASSERT_TRUE(tree->Edit().ok());
  ASSERT_TRUE(tree->SetValue("Level", Value::Text("Edited")).ok());
  ASSERT_TRUE(tree->Update().ok());
  EXPECT_EQ(iconsPass(), (Texts{"Edited", "Info", "Other"}));
  treePass();
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(tree->MoveFirst().ok());
  ASSERT_TRUE(tree->Edit().ok());
  ASSERT_TRUE(tree->SetValue("Level", Value::Text("Gone")).ok());
  ASSERT_TRUE(tree->Update().ok());
  // Inside the transaction its own unsaved change is visible to the second recordset.
  EXPECT_EQ(iconsPass(), (Texts{"Gone", "Info", "Other"}));
  // Fills the memo with the value that is about to be undone. After the rollback the next pass
  // must show "Edited" and not "Gone".
  treePass();
  ASSERT_TRUE(ws_.Rollback().ok());
  EXPECT_EQ(iconsPass(), (Texts{"Edited", "Info", "Other"}));
  // Takes the trace off again, so the statements of later tests are not counted.
  jet::detail::SetPrepareTrace(nullptr);
}

TEST_F(RecordsetTest, ASharedKeysetFollowsEveryChange) {
  const std::string all = "SELECT * FROM Tabell1";
  auto first = Open(all);
  EXPECT_EQ(Macs(*Open(all)), Macs(*first));
  // Another condition is another query: it must not get the rows kept for the whole table, nor
  // leave its two rows behind for the next open.
  EXPECT_EQ(Macs(*Open("SELECT * FROM Tabell1 WHERE Level = 'Info'")).size(), 2u);
  EXPECT_EQ(Macs(*Open(all)).size(), 4u);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(h, "INSERT INTO Tabell1 (MAC) VALUES ('other')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(h);
  // Every open from here on follows exactly one change: 4 rows and another program's make 5, our
  // own makes 6, the one inside the transaction 7, and the rollback brings back 6.
  EXPECT_EQ(Macs(*Open(all)).size(), 5u);
  ASSERT_TRUE(jettest::AddRow(*first, {"own", "x", "5", "4/1/2009", "u", "Info"}).ok());
  EXPECT_EQ(Macs(*Open(all)).size(), 6u);
  ASSERT_TRUE(ws_.BeginTrans().ok());
  ASSERT_TRUE(jettest::AddRow(*first, {"gone", "y", "6", "4/1/2009", "u", "Info"}).ok());
  EXPECT_EQ(Macs(*Open(all)).size(), 7u);
  ASSERT_TRUE(ws_.Rollback().ok());
  auto after = Open(all);
  EXPECT_EQ(Macs(*after).size(), 6u);
  // This recordset added the undone row itself, so it needs a Requery before it can agree with a
  // freshly opened one.
  ASSERT_TRUE(first->Requery().ok());
  EXPECT_EQ(Macs(*first), Macs(*after));
}
