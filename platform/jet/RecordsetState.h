#pragma once
// What a recordset holds: its keyset, position, edit buffer and a window of cached rows.
// Internal.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/Connection.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"

namespace jet {

struct Recordset::State final : detail::TransactionListener {
  State() = default;
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::shared_ptr<detail::Connection> conn;
  detail::TableSchema table;
  std::vector<int> columns;  // table field of each recordset field
  std::vector<Field> fields;
  int type = kOpenDynaset;
  bool closed = false;

  std::string keysetSql;
  std::vector<Value> keysetParams;
  std::vector<std::int64_t> keys;
  std::vector<char> deleted;
  long deletedCount = 0;
  bool ordered = false;   // the query sorts its rows
  bool ascending = true;  // keys in rowid order

  long pos = -1;  // -1 before the first row, keys.size() after the last
  bool bof = true;
  bool eof = true;
  bool currentDeleted = false;
  std::vector<Value> current;
  // The fields moves read (empty: all); the current row lacks the others while partial.
  std::vector<char> readFields;
  bool currentPartial = false;
  // The current row was read by bookmark while the file's change counter and our own write
  // count stood at these: an edit of it need not read it again while they stand.
  bool currentStamped = false;
  unsigned long currentCounter = 0;
  unsigned long currentWrites = 0;
  bool noMatch = false;
  Bookmark lastModified = 0;

  int editMode = kEditNone;
  std::int64_t editKey = 0;
  // The edit's values; kept between edits, so that the next one reuses their storage.
  std::vector<Value> buffer;
  std::vector<char> changed;
  std::vector<Value> defaults;  // of each field, for AddNew; empty until the first
  Value converted;              // a value set, converted to its field's type
  std::string writeKey;         // kind and changed fields of an Update, the key of writeStmts

  // Rows read ahead, for positions cacheStart .. cacheStart + cacheRows.size() - 1; a row
  // that is gone, or was already handed to the current row, is marked in cacheFound.
  long cacheStart = 0;
  std::vector<std::vector<Value>> cacheRows;
  std::vector<char> cacheFound;
  unsigned long cacheFileCounter = 0;
  std::chrono::steady_clock::time_point counterCheckedAt;
  unsigned long cacheWrites = 0;

  // Changes of the keyset made within the caller's transaction, by level, so that a rollback
  // can undo them; and the level at which the keys were read (0: from committed rows).
  struct KeysetChange {
    int level;
    bool added;
    long position;
  };
  std::vector<KeysetChange> txChanges;
  int keysetLevel = 0;

  detail::StmtPtr rangeStmt;    // over readFields when set
  detail::StmtPtr partialStmt;  // one row's readFields
  detail::StmtPtr pointStmt;
  detail::StmtPtr deleteStmt;
  std::map<std::string, detail::StmtPtr> writeStmts;
  // A criterion's statement text and values; criteria that differ only in their literals
  // (one find per unit ID) share one prepared statement.
  struct FindPlan {
    std::string sql;
    std::vector<Value> params;
  };
  std::map<std::string, FindPlan> findPlans;
  std::map<std::string, detail::StmtPtr> findStmts;

  Status LoadKeys();
  Status CheckOpen() const;
  void DropCache() { cacheRows.clear(), cacheFound.clear(); }
  // Row at position p: 1 found, 0 gone; reads ahead in direction dir.
  Status ReadRow(long p, int dir, bool* found, std::vector<Value>* out);
  // The window first .. last from the connection's row memo, read at counter; false when it
  // does not hold every field read of each of those rows.
  bool TakeFromRowMemo(long first, long last, unsigned long counter);
  // The window just read into the row memo, extending it when it follows on.
  void PutInRowMemo(long first, long last, unsigned long counter);
  Status ReadOne(std::int64_t key, bool* found, std::vector<Value>* out);
  // A row's readFields alone (all without them).
  Status ReadPartial(std::int64_t key, bool* found, std::vector<Value>* out);
  // With counter given, also the file's change counter as the row was read (when found).
  Status ReadByKey(bool partial, std::int64_t key, bool* found, std::vector<Value>* out,
                   unsigned long* counter = nullptr, bool* counterKnown = nullptr);
  // Reads the fields a partial current row lacks.
  Status CompleteCurrent();
  // The SELECT of the row's fields (readFields alone when partial) and the WHERE given.
  std::string RowSql(bool partial, const char* where) const;
  // Moves to the first live row from p in direction dir.
  Status MoveFrom(long p, int dir);
  Status Find(std::string_view criteria, bool forward, bool fromEnd);
  void CancelEdit() { editMode = kEditNone; }
  long LivePosition(std::int64_t key) const;

  // Starts following the connection's transactions.
  void Listen();
  void StopListening();
  void MarkDeleted(long p);
  void NoteAdded(long p);
  void TransactionCommitted(int level) override;
  void TransactionRolledBack(int level) override;
  // Reads the keys again and stands on the same row when it is still there.
  void ReloadKeepingPosition();

 private:
  bool listening_ = false;
};

}  // namespace jet
