#pragma once
// A recordset over one table: a keyset taken when it opens (it sees later edits of its rows,
// not rows that others add until Requery), moving, finding by a criteria text, reading and
// writing fields by name (without regard to case) or by index.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/jet/Field.h"
#include "platform/jet/Status.h"
#include "platform/jet/Value.h"

namespace jet {

enum RecordsetType : int { kOpenDefault = -1, kOpenTable = 1, kOpenDynaset = 2 };
enum EditMode : int { kEditNone = 0, kEditInProgress = 1, kEditAdd = 2 };
using Bookmark = std::int64_t;

class Recordset {
 public:
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  Status Close();
  int Type() const;
  bool Updatable() const;
  // The engine's EOF and BOF ("EOF" itself is a C macro).
  bool Eof() const;
  bool Bof() const;
  long RecordCount() const;
  long AbsolutePosition() const;  // -1 without a current record
  Status SetAbsolutePosition(long position);
  Status GetBookmark(Bookmark* out) const;
  Status SetBookmark(Bookmark b);
  Bookmark LastModified() const;
  bool NoMatch() const;
  int EditMode() const;

  Status MoveFirst();
  Status MoveLast();
  Status MoveNext();
  Status MovePrevious();

  Status FindFirst(std::string_view criteria);
  Status FindLast(std::string_view criteria);
  Status FindNext(std::string_view criteria);
  Status FindPrevious(std::string_view criteria);

  int FieldCount() const;
  // Name, type, size and attributes of a field; an index out of range gives an unnamed field.
  const Field& FieldInfo(int index) const;
  int FieldIndex(std::string_view name) const;  // -1 when there is none
  Status GetValue(int index, Value* out) const;
  Status GetValue(std::string_view name, Value* out) const;
  // The value, or Null on any error (for callers that treat both alike).
  Value ValueOrNull(std::string_view name) const;
  // The value as GetValue gives it, without a copy: valid until the recordset moves or
  // changes. Null where GetValue would fail or have to read the row first.
  const Value* PeekValue(int index) const;
  Status SetValue(int index, const Value& v);
  Status SetValue(std::string_view name, const Value& v);
  // For a pass that reads a few fields of many rows: moves read these fields alone, and a
  // current row's other fields are read when first asked for (3167 when the row is gone by
  // then). Empty: moves read every field.
  void SetReadFields(const std::vector<int>& fields);

  Status AddNew();
  Status Edit();
  Status Update();
  Status CancelUpdate();
  Status Delete();
  Status Requery();

  struct State;

 private:
  friend class Database;
  explicit Recordset(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

}  // namespace jet
