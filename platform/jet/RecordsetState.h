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
  bool noMatch = false;
  Bookmark lastModified = 0;

  int editMode = kEditNone;
  std::int64_t editKey = 0;
  std::vector<Value> buffer;
  std::vector<char> changed;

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

  detail::StmtPtr rangeStmt;
  detail::StmtPtr pointStmt;
  detail::StmtPtr deleteStmt;
  std::map<std::string, detail::StmtPtr> writeStmts;
  std::map<std::string, std::pair<detail::StmtPtr, std::vector<Value>>> findStmts;

  Status LoadKeys();
  Status CheckOpen() const;
  void DropCache() { cacheRows.clear(), cacheFound.clear(); }
  // Row at position p: 1 found, 0 gone; reads ahead in direction dir.
  Status ReadRow(long p, int dir, bool* found, std::vector<Value>* out);
  Status ReadOne(std::int64_t key, bool* found, std::vector<Value>* out);
  // Moves to the first live row from p in direction dir.
  Status MoveFrom(long p, int dir);
  Status Find(std::string_view criteria, bool forward, bool fromEnd);
  void CancelEdit() {
    editMode = kEditNone;
    buffer.clear();
    changed.clear();
  }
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
