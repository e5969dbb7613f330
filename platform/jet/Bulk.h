#pragma once
// Whole-table passes for copies of many rows: a reader of some fields of every row in stored
// order, and a writer that adds rows or changes rows by bookmark through prepared statements
// with bound values. Neither keeps a keyset or reads a row back, so neither sees what others
// change meanwhile: they are for one pass inside the caller's own transaction (whose write
// lock keeps other writers out) or over a file that nobody writes meanwhile.

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/jet/Field.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Status.h"
#include "platform/jet/Value.h"

namespace jet {

class Database;

class TableReader {
 public:
  TableReader();
  ~TableReader();
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  // The table's fields in their stored order, as "SELECT * FROM table" gives them; 3078 when
  // the file has no such table.
  Status Open(Database& db, std::string_view table);
  int FieldCount() const;
  const Field& FieldInfo(int index) const;  // an unnamed field out of range
  int FieldIndex(std::string_view name) const;
  // The fields the pass reads; the others stay Null. Empty: every field. Before the first Next.
  void SetReadFields(const std::vector<int>& fields);
  // The rows the table holds.
  Status Count(long* out) const;
  // Runs the pass on a thread of its own, some rows ahead of the caller, who writes elsewhere
  // meanwhile; the thread counts the rows first (for Count). Before the first Next: until the
  // reader has gone or given its last row, nothing else may use this database.
  void ReadAhead();
  // Moves to the next row (the first at the first call): false after the last.
  Status Next(bool* row);
  Bookmark RowBookmark() const;
  // A field of the current row as a recordset gives it; Null for fields not read.
  const Value& At(int index) const;
  // The current row's fields, in field order (for passes over many of them).
  const std::vector<Value>& Row() const;

  struct State;

 private:
  std::unique_ptr<State> s_;
};

class TableWriter {
 public:
  TableWriter();
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // 3078 when there is no such table, 3027 on a file opened read-only.
  Status Open(Database& db, std::string_view table);
  int FieldCount() const;
  const Field& FieldInfo(int index) const;
  int FieldIndex(std::string_view name) const;

  // A new row: the fields not set take their defaults.
  void AddNew();
  // A change of the row of that bookmark: the fields not set keep what the row holds.
  void Edit(Bookmark b);
  // The value converted to the field's type, as a recordset's: a refused value leaves the
  // row as it was.
  Status SetValue(int index, const Value& v);
  // SetValue of row[from] into field to for each pair, the Nulls left unset (a pass copying
  // the rows of one table into another); stops at the first value refused.
  Status SetValues(const std::vector<Value>& row, const std::vector<std::pair<int, int>>& fields);
  // What the field will hold once written: the value set, a new row's default, or nullptr
  // for a field an edit leaves as the row holds it.
  const Value* Pending(int index) const;
  // Writes the row: 3314 for a required field without a value (an edit checks the fields it
  // sets), 3315 for an empty text where the field allows none, 3167 when the edited row is
  // gone. *written (when given) is the row's bookmark. An edit that sets nothing writes nothing.
  // New rows are held and written together, many to a statement, by a later Update or Flush;
  // their bookmarks are known at once, and an edit of a held row writes the held rows first.
  Status Update(Bookmark* written = nullptr);
  // Writes the new rows held. Rows still held when the writer goes are not written.
  Status Flush();
  // When on, held rows whose statement fails are written again one by one under their own
  // bookmarks; those that fail then are left out and the write goes on (unless the failure
  // ended the caller's transaction). TakeFailedRows hands out their bookmarks and errors.
  void WriteFailedBatchRowByRow(bool on);
  std::vector<std::pair<Bookmark, Status>> TakeFailedRows();

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace jet
