#pragma once
// One open database file: the SQLite handle, the engine's locking rules on top of it and the
// mapping of SQLite's failures to the engine's error numbers. Internal to the layer.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Status.h"
#include "platform/jet/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace jet::detail {

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const;
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// What an operation was doing when SQLite failed; it decides the error number of a lock.
enum class Op { kOpen, kRead, kWrite, kSchema };

// Told when a level of the caller's transaction ends, so that a recordset can bring its keyset
// back in step with the file.
class TransactionListener {
 public:
  virtual void TransactionCommitted(int level) = 0;
  virtual void TransactionRolledBack(int level) = 0;

 protected:
  ~TransactionListener() = default;
};

class Connection;

// The transactions of one workspace over every file it opened. The files share it, so that a
// database reaches its workspace's transaction also after the workspace object is gone.
struct Session {
  int level = 0;
  std::vector<std::weak_ptr<Connection>> connections;

  // The connections that are still open.
  std::vector<std::shared_ptr<Connection>> Open();
  Status Begin();
  Status Commit();
  Status Rollback();
};

// The engine nests transactions five deep.
inline constexpr int kMaxTransactionLevels = 5;

class Connection {
 public:
  static Status Open(const std::string& path, bool exclusive, bool readOnly, int busyTimeoutMs,
                     std::shared_ptr<Connection>* out);
  // Creates a new, empty database file (3204 when it exists).
  static Status Create(const std::string& path, int busyTimeoutMs,
                       std::shared_ptr<Connection>* out);
  // VACUUM INTO a new file; refuses while anybody has the source open.
  static Status Compact(const std::string& source, const std::string& target);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  bool Exclusive() const { return exclusive_; }

  // The engine's error for a failed SQLite call; name is the table or field concerned.
  Status Error(int rc, Op op, std::string_view name = {}) const;
  Status Prepare(const std::string& sql, Op op, StmtPtr* out) const;
  // Runs a statement without result rows.
  Status Exec(const std::string& sql, Op op, std::string_view name = {}) const;
  // The same for statements that run again and again (transaction levels): kept prepared.
  Status ExecCached(const std::string& sql, Op op, std::string_view name = {}) const;
  // A statement kept prepared for the connection's life; it is reset and its bindings cleared
  // when the Borrowed goes, and must not be borrowed twice at once; nothing else may go
  // through the cache while one is borrowed, since a new entry may evict it.
  class Borrowed {
   public:
    Borrowed() = default;
    ~Borrowed();
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    sqlite3_stmt* get() const { return s_; }

   private:
    friend class Connection;
    sqlite3_stmt* s_ = nullptr;
  };
  Status PrepareCached(const std::string& sql, Op op, Borrowed* out) const;
  // Bumped by every change made through this connection, so recordsets drop cached rows.
  unsigned long WriteCounter() const { return writes_; }
  // SQLite's file change counter, which every commit to the file changes, read straight from
  // the file without a lock; false when it cannot be read.
  bool FileChangeCounter(unsigned long* out) const;
  void NoteWrite() { ++writes_; }
  // The last keyset read, which another recordset of the same query takes instead of a scan
  // while neither the file's change counter nor our own write count has moved.
  struct KeysetMemo {
    std::string sql;
    unsigned long counter = 0, writes = 0;
    std::vector<std::int64_t> keys;
    bool valid = false;
  };
  KeysetMemo& Keysets() { return keysets_; }
  // The small fields of the rows that forward reads of part of a table's fields took in a row,
  // under the same rule as the keyset memo: another recordset of the connection that reads some
  // of those fields of the same rows takes them from here instead of reading the rows again.
  struct RowMemo {
    std::string table;
    std::vector<int> columns;  // table columns held, ascending
    std::vector<int> types;    // the field type each was read as
    unsigned long counter = 0, writes = 0;
    std::vector<std::int64_t> keys;  // the rows asked for, consecutive keys of one keyset
    std::vector<char> found;
    std::vector<Value> values;  // keys.size() rows of columns.size() values
    bool valid = false;
  };
  RowMemo& Rows() { return rows_; }
  // Table definitions read before, kept while the file's schema cookie and change counter and
  // this connection's schema changes and rollbacks stay as they were then.
  struct TableMemoKey {
    long long schemaVersion = 0;
    unsigned long counter = 0, epoch = 0;
    bool operator==(const TableMemoKey&) const = default;
  };
  struct TableMemo {
    TableMemoKey key;
    std::shared_ptr<const void> schema;  // a TableSchema, owned here
  };
  std::vector<std::pair<std::string, TableMemo>>& Tables() const { return tables_; }
  // The key the memo's entries are taken under now; false when none can be made.
  bool TableKey(TableMemoKey* out) const;
  // A schema change or a rollback: what was read of the tables' definitions may be stale.
  void NoteSchemaChange() { ++schemaEpoch_; }

  // The caller's transaction: level 1 is an SQLite transaction (taking the write lock at once
  // on a writable file: SQLite does not wait for a lock that a transaction which has read
  // needs for its first write), deeper levels are savepoints. A commit or rollback without a level
  // gives 3034.
  int TransactionDepth() const { return depth_; }
  // writeLock false: a plain begin, for a second connection to a file whose write lock another
  // connection of the same transaction holds.
  Status BeginTransaction(bool writeLock = true);
  // Whether the caller's transaction took the file's write lock at its begin.
  bool HoldsWriteLock() const { return depth_ > 0 && writeLocked_; }
  bool SameFile(const Connection& o) const {
    return fileKeyDev_ == o.fileKeyDev_ && fileKeyIno_ == o.fileKeyIno_;
  }
  Status CommitTransaction();
  Status RollbackTransaction();
  // The error with which SQLite rolled back the caller's transaction on its own (a full disk,
  // an I/O error): every write fails with it until the caller rolls back, so that none of the
  // transaction's later writes commits by itself.
  Status CheckWritable() const;
  void AddListener(TransactionListener* l) { listeners_.push_back(l); }
  void RemoveListener(TransactionListener* l);

  const std::shared_ptr<Session>& GetSession() const { return session_; }
  void SetSession(std::shared_ptr<Session> s) { session_ = std::move(s); }

 private:
  // Steps a prepared statement to its end; the engine's error where it stops short.
  Status StepToEnd(sqlite3_stmt* s, Op op, std::string_view name) const;
  Connection() = default;
  bool SqliteInTransaction() const;
  Status ErrorOf(int rc, Op op, std::string_view name) const;
  static int BusyWait(void* connection, int count);
  sqlite3* db_ = nullptr;
  std::chrono::milliseconds busyTimeout_{0};
  std::chrono::steady_clock::time_point busySince_;
  std::string path_;
  bool readOnly_ = false;
  bool exclusive_ = false;
  int lockFd_ = -1;
  unsigned long fileKeyDev_ = 0;
  unsigned long fileKeyIno_ = 0;
  unsigned long writes_ = 0;
  unsigned long schemaEpoch_ = 0;
  mutable std::vector<std::pair<std::string, TableMemo>> tables_;
  mutable std::vector<std::pair<std::string, StmtPtr>> cached_;
  KeysetMemo keysets_;
  RowMemo rows_;
  int depth_ = 0;
  bool writeLocked_ = false;
  mutable Status lost_;
  std::vector<TransactionListener*> listeners_;
  std::shared_ptr<Session> session_;
};

// Several statements that stand or fall together: a write transaction of their own, or a
// savepoint inside the caller's transaction. Rolled back unless committed.
class WriteScope {
 public:
  WriteScope(Connection& c, Op op, std::string_view name);
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  const Status& status() const { return status_; }
  Status Commit();

 private:
  Connection& c_;
  Op op_;
  Status status_;
  bool began_ = false;
  bool nested_ = false;
  bool done_ = false;
};

// Binds a value the way the file stores it (dates as "yyyy-mm-dd hh:nn:ss", True as -1).
int BindValue(sqlite3_stmt* s, int index, const Value& v);

// Tests only: every SQL text prepared on any connection, as prepared; nullptr ends it.
void SetPrepareTrace(void (*trace)(const std::string& sql));

// An identifier quoted for SQLite.
std::string Quote(std::string_view name);

}  // namespace jet::detail
