// Whole-table passes: the reader's rows and values against a recordset's, the writer's new
// rows (held and written together), edits, refusals and numbering, inside transactions.

#include "platform/jet/Bulk.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "tests/platform/jet/JetTestSupport.h"

namespace {

using jet::Value;

class BulkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(jettest::MakeUnits(ws_, path_, {"MAC", "Name", "OS"}, &db_).ok());
    jet::TableDef td = db_->CreateTableDef("Facts");
    jet::Field name = td.CreateField("Name", jet::kText, 5);
    name.SetRequired(true);
    ASSERT_TRUE(td.AppendField(name).ok());
    ASSERT_TRUE(td.AppendField(td.CreateField("Count", jet::kLong)).ok());
    jet::Field level = td.CreateField("Level", jet::kLong);
    level.SetDefaultValue("7");
    ASSERT_TRUE(td.AppendField(level).ok());
    ASSERT_TRUE(td.AppendField(td.CreateField("Seen", jet::kDate)).ok());
    ASSERT_TRUE(td.AppendField(td.CreateField("Note", jet::kMemo)).ok());
    ASSERT_TRUE(db_->AppendTableDef(td).ok());
  }

  // Every row of the table as a recordset reads it: the bookmark and the values.
  std::vector<std::pair<jet::Bookmark, std::vector<Value>>> Rows(const char* table) {
    std::unique_ptr<jet::Recordset> rs;
    EXPECT_TRUE(db_->OpenRecordset(std::string("SELECT * FROM ") + table, &rs).ok());
    std::vector<std::pair<jet::Bookmark, std::vector<Value>>> out;
    if (!rs) return out;
    EXPECT_TRUE(jet::Walk(*rs, [&] {
                  jet::Bookmark b = 0;
                  EXPECT_TRUE(rs->GetBookmark(&b).ok());
                  std::vector<Value> row;
                  for (int i = 0; i < rs->FieldCount(); ++i) {
                    Value v;
                    EXPECT_TRUE(rs->GetValue(i, &v).ok());
                    row.push_back(v);
                  }
                  out.emplace_back(b, row);
                }).ok());
    return out;
  }

  // A pass of the reader over those fields (none: all) gives the rows expected, the other
  // fields Null, and then no more rows.
  using Rowset = std::vector<std::pair<jet::Bookmark, std::vector<Value>>>;
  static void ExpectPass(jet::TableReader& r, const std::vector<int>& fields,
                         const Rowset& expected, bool ahead = false) {
    r.SetReadFields(fields);
    if (ahead) r.ReadAhead();
    for (const auto& [bookmark, values] : expected) {
      bool row = false;
      ASSERT_TRUE(r.Next(&row).ok());
      ASSERT_TRUE(row);
      EXPECT_EQ(r.RowBookmark(), bookmark);
      for (int i = 0; i < r.FieldCount(); ++i) {
        const bool read =
            fields.empty() || std::find(fields.begin(), fields.end(), i) != fields.end();
        EXPECT_EQ(r.At(i), read ? values[static_cast<size_t>(i)] : Value())
            << "row " << bookmark << " field " << i;
      }
    }
    bool row = true;
    ASSERT_TRUE(r.Next(&row).ok());
    EXPECT_FALSE(row);
    ASSERT_TRUE(r.Next(&row).ok());
    EXPECT_FALSE(row);
  }

  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "bulk.mdb").string();
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
};

TEST_F(BulkTest, TheReaderGivesTheRowsARecordsetGivesInStoredOrder) {
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Facts", &rs).ok());
  ASSERT_TRUE(
      jettest::AddRow(*rs, {Value("a"), Value(1), Value(),
                            Value::FromDate(jet::MakeDate(2026, 12, 1, 8, 30)), Value("long text")})
          .ok());
  ASSERT_TRUE(jettest::AddRow(*rs, {Value("b"), Value()}).ok());
  ASSERT_TRUE(jettest::AddRow(*rs, {Value("c"), Value(3)}).ok());
  ASSERT_TRUE(db_->Execute("DELETE FROM Facts WHERE Name = 'b'").ok());
  const auto expected = Rows("Facts");
  ASSERT_EQ(expected.size(), 2u);

  jet::TableReader r;
  ASSERT_TRUE(r.Open(*db_, "facts").ok());
  ASSERT_EQ(r.FieldCount(), 5);
  EXPECT_EQ(r.FieldInfo(r.FieldIndex("SEEN")).Type(), jet::kDate);
  EXPECT_EQ(r.FieldIndex("Nothing"), -1);
  long count = 0;
  ASSERT_TRUE(r.Count(&count).ok());
  EXPECT_EQ(count, 2);
  for (const bool ahead : {false, true}) {
    for (const std::vector<int>& fields : {std::vector<int>{}, std::vector<int>{0, 3}}) {
      ExpectPass(r, fields, expected, ahead);
    }
  }
  EXPECT_EQ(r.Open(*db_, "Missing").Number(), jet::kNoSuchTable);
}

// The reader tests the fields Null in every row before and reads them once one holds a
// value: values that first appear late, in one row alone or in the last row are all read.
TEST_F(BulkTest, TheReaderGivesValuesThatFirstAppearInLaterRows) {
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Facts", &rs).ok());
  const Value seen = Value::FromDate(jet::MakeDate(2026, 12, 2, 9, 0));
  const std::vector<std::vector<Value>> rows = {
      {Value("a")},
      {Value("b")},
      {Value("c"), Value(2)},
      {Value("d"), Value(), Value(), Value(), Value("note")},
      {Value("e")},
      {Value("f"), Value(4), Value(), seen, Value("later")},
      {Value("g"), Value(), Value()},
      {Value("h"), Value(), Value(9)},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(rs->AddNew().ok());
    for (std::size_t i = 0; i < row.size(); ++i)
      ASSERT_TRUE(rs->SetValue(static_cast<int>(i), row[i]).ok());
    ASSERT_TRUE(rs->Update().ok());
  }
  // Level takes its default on every row but the last, whose Null is written over it.
  ASSERT_TRUE(db_->Execute("UPDATE Facts SET Level = NULL WHERE Name <> 'h'").ok());
  const auto expected = Rows("Facts");
  ASSERT_EQ(expected.size(), rows.size());

  jet::TableReader r;
  ASSERT_TRUE(r.Open(*db_, "Facts").ok());
  for (const bool ahead : {false, true}) {
    for (const std::vector<int>& fields : {std::vector<int>{}, std::vector<int>{2, 4}}) {
      ExpectPass(r, fields, expected, ahead);
    }
  }

  // The pass is one read of the file, also across a row where a field first holds a value
  // ("d"): another writer waits for its end.
  r.SetReadFields({});
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  const char* insert = "INSERT INTO Facts (Name) VALUES ('x')";
  bool row = false;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(r.Next(&row).ok());
    ASSERT_TRUE(row);
  }
  EXPECT_EQ(r.At(4), Value("note"));
  EXPECT_EQ(sqlite3_exec(other, insert, nullptr, nullptr, nullptr), SQLITE_BUSY);
  int rest = 0;
  while (r.Next(&row).ok() && row) ++rest;
  EXPECT_EQ(rest, 4);
  EXPECT_EQ(sqlite3_exec(other, insert, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
}

// A pass read ahead on its own thread gives what a plain pass gives, over many batches and
// values that first appear far on; a reader that goes mid-pass ends its read of the file.
TEST_F(BulkTest, AReadAheadPassGivesEveryRowAndEndsWithTheReader) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 3000) INSERT INTO Facts (Name, Count, Note) SELECT "
                         "'r' || (i % 1000), i, CASE WHEN i IN (1700, 2999) THEN 'n' || i END "
                         "FROM n; DELETE FROM Facts WHERE Count % 7 = 0",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto expected = Rows("Facts");
  ASSERT_EQ(expected.size(), 2572u);
  jet::TableReader r;
  ASSERT_TRUE(r.Open(*db_, "Facts").ok());
  for (const std::vector<int>& fields : {std::vector<int>{}, std::vector<int>{1, 4}}) {
    ExpectPass(r, fields, expected, true);
  }
  // Before its first row the reader holds Null, and its thread counts the rows; once gone, a
  // writer gets in.
  r.SetReadFields({});
  r.ReadAhead();
  EXPECT_EQ(r.At(0), Value());
  long count = 0;
  ASSERT_TRUE(r.Count(&count).ok());
  EXPECT_EQ(count, 2572);
  bool row = false;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(r.Next(&row).ok() && row);
  EXPECT_EQ(r.At(1), Value(11));
  const char* insert = "INSERT INTO Facts (Name) VALUES ('x')";
  EXPECT_EQ(sqlite3_exec(other, insert, nullptr, nullptr, nullptr), SQLITE_BUSY);
  ASSERT_TRUE(r.Open(*db_, "Facts").ok());
  EXPECT_EQ(sqlite3_exec(other, insert, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
}

TEST_F(BulkTest, NewRowsAreHeldAndWrittenTogetherUnderTheBookmarksGiven) {
  // Rows added and deleted before: the counter goes on after the largest it gave.
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
  for (const char* mac : {"m1", "m2", "m3"}) ASSERT_TRUE(jettest::AddRow(*rs, {Value(mac)}).ok());
  ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1 WHERE MAC = 'm3'").ok());

  jet::Transaction t(*db_);
  jet::TableWriter w;
  ASSERT_TRUE(w.Open(*db_, "Tabell1").ok());
  const int mac = w.FieldIndex("mac"), os = w.FieldIndex("OS");
  std::vector<jet::Bookmark> given;
  for (int i = 0; i < 150; ++i) {
    w.AddNew();
    ASSERT_TRUE(w.SetValue(mac, Value("n" + std::to_string(i))).ok());
    // Rows of two shapes, so that the held rows are written at each change of shape too.
    if (i % 50 == 0) {
      ASSERT_TRUE(w.SetValue(os, Value("odd")).ok());
    }
    jet::Bookmark b = 0;
    ASSERT_TRUE(w.Update(&b).ok());
    given.push_back(b);
  }
  // An edit of a held row writes the held rows first.
  w.Edit(given[149]);
  ASSERT_TRUE(w.SetValue(os, Value("last")).ok());
  ASSERT_TRUE(w.Update().ok());
  w.AddNew();
  ASSERT_TRUE(w.SetValue(mac, Value("end")).ok());
  ASSERT_TRUE(w.Update().ok());
  ASSERT_TRUE(w.Flush().ok());
  ASSERT_TRUE(t.Commit().ok());

  const auto rows = Rows("Tabell1");
  ASSERT_EQ(rows.size(), 153u);
  EXPECT_EQ(given.front(), 4);
  for (size_t i = 0; i < given.size(); ++i) {
    const auto& [bookmark, values] = rows[i + 2];
    EXPECT_EQ(bookmark, given[i]);
    EXPECT_EQ(values[3].ToText(), std::to_string(given[i]));  // the counter is the bookmark
    EXPECT_EQ(values[0].ToText(), "n" + std::to_string(i));
    EXPECT_EQ(values[2].ToText(), i == 149 ? "last" : i % 50 == 0 ? "odd" : "");
  }
  EXPECT_EQ(rows.back().second[0].ToText(), "end");
}

TEST_F(BulkTest, TheWriterChecksValuesAsARecordsetDoes) {
  jet::TableWriter w;
  ASSERT_TRUE(w.Open(*db_, "Facts").ok());
  const int name = w.FieldIndex("Name"), count = w.FieldIndex("Count"),
            level = w.FieldIndex("Level");
  w.AddNew();
  EXPECT_EQ(w.Pending(level)->AsLong(), 7);  // a new row's default
  EXPECT_EQ(w.Update().Number(), jet::kRequiredNull);
  ASSERT_TRUE(w.SetValue(name, Value("ok")).ok());
  // Refused values leave the row as it was.
  EXPECT_EQ(w.SetValue(name, Value("too long")).Number(), jet::kFieldTooSmall);
  EXPECT_EQ(w.SetValue(count, Value("x")).Number(), jet::kConversionError);
  EXPECT_EQ(w.Pending(name)->AsText(), "ok");
  ASSERT_TRUE(w.SetValue(count, Value("12")).ok());
  EXPECT_EQ(w.Pending(count)->AsLong(), 12);
  jet::Bookmark b = 0;
  ASSERT_TRUE(w.Update(&b).ok());
  ASSERT_TRUE(w.Flush().ok());

  // An edit leaves the fields it does not set, and refuses an empty text where none is allowed.
  w.Edit(b);
  EXPECT_EQ(w.Pending(level), nullptr);
  ASSERT_TRUE(w.SetValue(name, Value("")).ok());
  EXPECT_EQ(w.Update().Number(), jet::kZeroLength);
  w.Edit(b);
  ASSERT_TRUE(w.SetValue(level, Value(2)).ok());
  ASSERT_TRUE(w.Update().ok());
  auto rows = Rows("Facts");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].second[0], Value("ok"));
  EXPECT_EQ(rows[0].second[1], Value(12));
  EXPECT_EQ(rows[0].second[2], Value(2));

  ASSERT_TRUE(db_->Execute("DELETE FROM Facts").ok());
  w.Edit(b);
  ASSERT_TRUE(w.SetValue(level, Value(3)).ok());
  EXPECT_EQ(w.Update().Number(), jet::kRecordDeleted);
  EXPECT_EQ(w.SetValue(-1, Value(3)).Number(), jet::kItemNotFound);
}

// A row copied from another table's row is checked as SetValue checks it: a text stored as
// it is must still fit the field, one into a number field is converted, Nulls stay unset.
TEST_F(BulkTest, CopiedValuesAreCheckedAsSetValueChecksThem) {
  jet::TableWriter w;
  ASSERT_TRUE(w.Open(*db_, "Facts").ok());
  const int name = w.FieldIndex("Name"), count = w.FieldIndex("Count"),
            level = w.FieldIndex("Level"), note = w.FieldIndex("Note");
  const std::vector<Value> row = {Value("abcde"),
                                  Value("\u00e6\u00f8\u00e5\u00e6\u00f8"),
                                  Value("abcdef"),
                                  Value("12"),
                                  Value("x"),
                                  Value(),
                                  Value(std::string(300, 'n')),
                                  Value("")};
  struct Case {
    std::vector<std::pair<int, int>> fields;
    int number;  // 0: taken
    Value name;  // the name then pending
  } cases[] = {
      {{{0, name}}, 0, row[0]},                           // as long as the field
      {{{1, name}}, 0, row[1]},                           // five characters in ten bytes
      {{{2, name}}, jet::kFieldTooSmall, Value("keep")},  // one character too many
      {{{3, count}}, 0, Value("keep")},                   // converted
      {{{4, count}}, jet::kConversionError, Value("keep")},
      {{{6, note}}, 0, Value("keep")},
      {{{8, name}}, jet::kItemNotFound, Value("keep")},  // no such source field
      // The values set before a refusal stay; a Null leaves the field as it was.
      {{{0, name}, {5, level}, {2, name}}, jet::kFieldTooSmall, row[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.fields));
    w.AddNew();
    ASSERT_TRUE(w.SetValue(name, Value("keep")).ok());
    EXPECT_EQ(w.SetValues(row, c.fields).Number(), c.number);
    EXPECT_EQ(*w.Pending(name), c.name);
    EXPECT_EQ(w.Pending(level)->AsLong(), 7);
  }

  // The checks of the written row still hold: an empty text where none is allowed, a
  // required field without a value.
  w.AddNew();
  ASSERT_TRUE(w.SetValues(row, {{7, name}}).ok());
  EXPECT_EQ(w.Update().Number(), jet::kZeroLength);
  w.AddNew();
  ASSERT_TRUE(w.SetValues(row, {{3, count}, {5, name}}).ok());
  EXPECT_EQ(w.Update().Number(), jet::kRequiredNull);

  w.AddNew();
  ASSERT_TRUE(w.SetValues(row, {{1, name}, {3, count}, {6, note}}).ok());
  ASSERT_TRUE(w.Update().ok());
  ASSERT_TRUE(w.Flush().ok());
  const auto rows = Rows("Facts");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].second[static_cast<size_t>(name)], row[1]);
  EXPECT_EQ(rows[0].second[static_cast<size_t>(count)], Value(12));
  EXPECT_EQ(rows[0].second[static_cast<size_t>(level)], Value(7));
  EXPECT_EQ(rows[0].second[static_cast<size_t>(note)], row[6]);
}

// Rolled back, a transaction takes the written rows along; rows still held are not written;
// recordsets of the file read its rows again after the writer's changes.
TEST_F(BulkTest, WritesFollowTheTransactionAndOpenRecordsetsSeeThem) {
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs).ok());
  ASSERT_TRUE(jettest::AddRow(*rs, {Value("m1"), Value("before")}).ok());
  ASSERT_TRUE(rs->MoveFirst().ok());
  {
    jet::Transaction t(*db_);
    jet::TableWriter w;
    ASSERT_TRUE(w.Open(*db_, "Tabell1").ok());
    w.AddNew();
    ASSERT_TRUE(w.SetValue(0, Value("m2")).ok());
    ASSERT_TRUE(w.Update().ok());
    ASSERT_TRUE(w.Flush().ok());
    w.Edit(1);
    ASSERT_TRUE(w.SetValue(1, Value("during")).ok());
    ASSERT_TRUE(w.Update().ok());
    ASSERT_TRUE(rs->Edit().ok());
    Value v;
    ASSERT_TRUE(rs->GetValue(1, &v).ok());
    EXPECT_EQ(v, Value("during"));
    ASSERT_TRUE(rs->CancelUpdate().ok());
    EXPECT_EQ(Rows("Tabell1").size(), 2u);
  }
  {
    jet::TableWriter w;
    ASSERT_TRUE(w.Open(*db_, "Tabell1").ok());
    w.AddNew();
    ASSERT_TRUE(w.SetValue(0, Value("never")).ok());
    ASSERT_TRUE(w.Update().ok());
  }
  const auto rows = Rows("Tabell1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].second[1], Value("before"));

  std::unique_ptr<jet::Database> readOnly;
  jet::Workspace other;
  ASSERT_TRUE(other.OpenDatabase(path_, &readOnly, false, true).ok());
  jet::TableWriter w;
  EXPECT_EQ(w.Open(*readOnly, "Tabell1").Number(), jet::kReadOnly);
}

}  // namespace

// A held batch whose statement fails: by default every held row is lost with the error; row
// by row, only the row that fails is left out, the others keep the bookmarks handed out, and
// the next new row still gets the bookmark it is told.
TEST_F(BulkTest, AFailedBatchWrittenRowByRowLeavesOutOnlyTheFailingRow) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TRIGGER refuse BEFORE INSERT ON Tabell1 WHEN NEW.OS = 'bad' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  for (const bool rowByRow : {false, true}) {
    SCOPED_TRACE(rowByRow ? "row by row" : "by default");
    ASSERT_TRUE(db_->Execute("DELETE FROM Tabell1").ok());
    jet::Transaction t(*db_);
    jet::TableWriter w;
    ASSERT_TRUE(w.Open(*db_, "Tabell1").ok());
    w.WriteFailedBatchRowByRow(rowByRow);
    std::vector<jet::Bookmark> given;
    for (const char* os : {"one", "bad", "three"}) {
      w.AddNew();
      ASSERT_TRUE(w.SetValue(0, Value(std::string("m-") + os)).ok());
      ASSERT_TRUE(w.SetValue(2, Value(os)).ok());
      jet::Bookmark b = 0;
      ASSERT_TRUE(w.Update(&b).ok());
      given.push_back(b);
    }
    const jet::Status flushed = w.Flush();
    const auto failed = w.TakeFailedRows();
    if (!rowByRow) {
      EXPECT_FALSE(flushed.ok());
      EXPECT_TRUE(failed.empty());
      EXPECT_TRUE(Rows("Tabell1").empty());
      continue;
    }
    ASSERT_TRUE(flushed.ok()) << flushed.Description();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, given[1]);
    EXPECT_FALSE(failed[0].second.ok());
    w.AddNew();
    ASSERT_TRUE(w.SetValue(2, Value("four")).ok());
    jet::Bookmark fourth = 0;
    ASSERT_TRUE(w.Update(&fourth).ok());
    ASSERT_TRUE(w.Flush().ok());
    ASSERT_TRUE(t.Commit().ok());
    const auto rows = Rows("Tabell1");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, given[0]);
    EXPECT_EQ(rows[0].second[2], Value("one"));
    EXPECT_EQ(rows[1].first, given[2]);
    EXPECT_EQ(rows[1].second[2], Value("three"));
    EXPECT_EQ(rows[2].first, fourth);
    EXPECT_EQ(rows[2].second[2], Value("four"));
  }
}
