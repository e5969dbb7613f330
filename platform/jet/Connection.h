#pragma once
// One open database file: the SQLite handle, the engine's locking rules on top of it and the
// mapping of SQLite's failures to the engine's error numbers. Internal to the layer.

#include <memory>
#include <string>
#include <string_view>

#include "platform/jet/Status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace jet {
class Value;
}

namespace jet::detail {

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const;
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// What an operation was doing when SQLite failed; it decides the error number of a lock.
enum class Op { kOpen, kRead, kWrite, kSchema };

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
  // Bumped by every change made through this connection, so recordsets drop cached rows.
  unsigned long WriteCounter() const { return writes_; }
  // SQLite's file change counter, which every commit to the file changes, read straight from
  // the file without a lock; false when it cannot be read.
  bool FileChangeCounter(unsigned long* out) const;
  void NoteWrite() { ++writes_; }

 private:
  Connection() = default;
  sqlite3* db_ = nullptr;
  std::string path_;
  bool readOnly_ = false;
  bool exclusive_ = false;
  int lockFd_ = -1;
  unsigned long fileKeyDev_ = 0;
  unsigned long fileKeyIno_ = 0;
  unsigned long writes_ = 0;
};

// Binds a value the way the file stores it (dates as "yyyy-mm-dd hh:nn:ss", True as -1).
int BindValue(sqlite3_stmt* s, int index, const Value& v);

// An identifier quoted for SQLite.
std::string Quote(std::string_view name);

}  // namespace jet::detail
