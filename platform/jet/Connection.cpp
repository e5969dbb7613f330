#include "platform/jet/Connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/jet/TextCompare.h"
#include "platform/jet/Value.h"
#include "platform/jet/Walk.h"

namespace jet::detail {
namespace {

// Every open connection holds an open-file-description lock on one byte that SQLite never
// locks: shared for a shared open, exclusive for an exclusive one. SQLite itself holds no lock
// between statements, so this is what lets an exclusive open and a compaction see that
// somebody has the file open, in this process or another.
constexpr off_t kOpenLockByte = 0x40000000 - 16;

// Files open in this process, by device and inode: the connections count and whether one
// of them is exclusive.
struct OpenEntry {
  int count = 0;
  bool exclusive = false;
  std::vector<int> kept;  // descriptors of closed connections, see CloseOrKeep
};
std::mutex gOpenMutex;
std::map<std::pair<unsigned long, unsigned long>, OpenEntry> gOpenFiles;

bool SetOpenLock(int fd, bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kOpenLockByte;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  // A file system without such locks leaves the decision to SQLite's own locks.
  return errno != EAGAIN && errno != EACCES;
}

bool SomebodyHasOpen(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kOpenLockByte;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// Tries the open lock until the busy timeout runs out, as SQLite waits for its own locks.
bool WaitForOpenLock(int fd, bool exclusive, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (SetOpenLock(fd, exclusive)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ParentExists(const std::string& path) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  return std::filesystem::is_directory(parent, ec);
}

// A file that could not hold a database at all: empty, or without the SQLite header.
bool LooksLikeDatabase(int fd) {
  char header[16] = {};
  const ssize_t n = pread(fd, header, sizeof header, 0);
  return n == 16 && std::string_view(header, 16) == std::string_view("SQLite format 3\0", 16);
}

// Closing any descriptor of a file drops every POSIX lock this process holds on it, SQLite's
// locks among them, and another connection may be inside a transaction. So while a connection
// of this process has the file open, a descriptor is kept (its open lock let go) and closed
// with the last connection.
void CloseOrKeep(std::pair<unsigned long, unsigned long> key, int fd, bool registered,
                 bool exclusive) {
  std::lock_guard<std::mutex> lock(gOpenMutex);
  auto it = gOpenFiles.find(key);
  if (it != gOpenFiles.end() && registered) {
    if (exclusive) it->second.exclusive = false;
    --it->second.count;
  }
  if (it != gOpenFiles.end() && it->second.count > 0) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kOpenLockByte;
    fl.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &fl);
    it->second.kept.push_back(fd);
    return;
  }
  close(fd);
  if (it == gOpenFiles.end()) return;
  for (int k : it->second.kept) close(k);
  gOpenFiles.erase(it);
}

// The file of that name in its folder, found without regard to case when the exact name is
// missing, as the platform the files come from finds them.
std::string ResolveCase(const std::string& path) {
  std::error_code ec;
  if (path.empty() || std::filesystem::exists(path, ec)) return path;
  const std::filesystem::path p(path);
  const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : ".";
  const std::string want = p.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (SameName(entry.path().filename().string(), want)) {
      return p.has_parent_path() ? (dir / entry.path().filename()).string()
                                 : entry.path().filename().string();
    }
  }
  return path;
}

}  // namespace

void StmtDeleter::operator()(sqlite3_stmt* s) const {
  sqlite3_finalize(s);
}

std::string Quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

int BindValue(sqlite3_stmt* s, int index, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return sqlite3_bind_null(s, index);
    case Value::Kind::kBoolean:
      return sqlite3_bind_int(s, index, v.AsBoolean() ? -1 : 0);
    case Value::Kind::kLong:
      return sqlite3_bind_int(s, index, v.AsLong());
    case Value::Kind::kDouble:
      return sqlite3_bind_double(s, index, v.AsDouble());
    case Value::Kind::kDate: {
      const std::string t = DateToStorage(v.AsDate());
      return sqlite3_bind_text(s, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    case Value::Kind::kText:
      return sqlite3_bind_text(s, index, v.AsText().data(), static_cast<int>(v.AsText().size()),
                               SQLITE_STATIC);
    case Value::Kind::kBinary:
      return sqlite3_bind_blob(s, index, v.AsBinary().data(), static_cast<int>(v.AsBinary().size()),
                               SQLITE_STATIC);
  }
  return SQLITE_MISUSE;
}

Status Connection::Open(const std::string& givenPath, bool exclusive, bool readOnly,
                        int busyTimeoutMs, std::shared_ptr<Connection>* out) {
  const std::string path = ResolveCase(givenPath);
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    if (!path.empty() && !ParentExists(path)) return Status::Error(kInvalidPath, path);
    return Status::Error(kFileNotFound, path);
  }
  if (S_ISDIR(st.st_mode)) return Status::Error(kCantOpenFile, path);
  const std::pair<unsigned long, unsigned long> key{static_cast<unsigned long>(st.st_dev),
                                                    static_cast<unsigned long>(st.st_ino)};
  {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    auto it = gOpenFiles.find(key);
    if (it != gOpenFiles.end() && it->second.count > 0) {
      if (it->second.exclusive) return Status::Error(kCantOpenFile, path);
      if (exclusive) return Status::Error(kFileInUse, path);
    }
  }
  // An exclusive lock needs a descriptor open for writing, also for a read-only open.
  int fd = open(path.c_str(), (readOnly && !exclusive ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0 && readOnly && exclusive) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    exclusive = false;
  }
  if (fd < 0) return Status::Error(kCantOpenFile, path);
  if (!LooksLikeDatabase(fd)) {
    CloseOrKeep(key, fd, false, false);
    return Status::Error(kUnrecognizedFormat, path);
  }
  if (!WaitForOpenLock(fd, exclusive, busyTimeoutMs)) {
    CloseOrKeep(key, fd, false, false);
    return Status::Error(exclusive ? kFileInUse : kCantOpenFile, path);
  }

  std::shared_ptr<Connection> c(new Connection());
  c->path_ = path;
  c->readOnly_ = readOnly;
  c->exclusive_ = exclusive;
  c->lockFd_ = fd;
  c->fileKeyDev_ = key.first;
  c->fileKeyIno_ = key.second;
  {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    OpenEntry& e = gOpenFiles[key];
    ++e.count;
    if (exclusive) e.exclusive = true;
  }
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
  int rc = sqlite3_open_v2(path.c_str(), &c->db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    Status s = rc == SQLITE_CANTOPEN ? Status::Error(kCantOpenFile, path) : c->Error(rc, Op::kOpen);
    c->Close();
    return s;
  }
  sqlite3_extended_result_codes(c->db_, 1);
  c->busyTimeout_ = std::chrono::milliseconds(busyTimeoutMs);
  sqlite3_busy_handler(c->db_, &Connection::BusyWait, c.get());
  RegisterTextFunctions(c->db_);
  Status s;
  if (exclusive) s = c->Exec("PRAGMA locking_mode=EXCLUSIVE", Op::kOpen);
  // Reading the schema is the first access to the file: it tells a damaged file or a lock.
  if (s.ok()) s = c->Exec("SELECT count(*) FROM sqlite_master", Op::kOpen);
  if (s.ok() && !readOnly) {
    // A file that somebody switched to write-ahead logging goes back to the rollback journal,
    // which works where the file lies on a shared folder.
    StmtPtr mode;
    s = c->Prepare("PRAGMA journal_mode", Op::kOpen, &mode);
    if (s.ok() && sqlite3_step(mode.get()) == SQLITE_ROW) {
      const char* m = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
      const bool wal = m != nullptr && std::string_view(m) == "wal";
      mode.reset();
      if (wal) s = c->Exec("PRAGMA journal_mode=DELETE", Op::kOpen);
    }
  }
  if (s.ok() && exclusive && !readOnly) {
    // Takes the write lock now; in exclusive locking mode SQLite keeps it until the close.
    s = c->Exec("BEGIN EXCLUSIVE", Op::kOpen);
    if (s.ok()) s = c->Exec("COMMIT", Op::kOpen);
  }
  // Others reading or writing keep an exclusive open out: the file is in use.
  if (exclusive && s.Number() == kTableLockedWhileOpening) s = Status::Error(kFileInUse, path);
  if (!s.ok()) {
    c->Close();
    return s;
  }
  *out = std::move(c);
  return Status();
}

Status Connection::Create(const std::string& path, int busyTimeoutMs,
                          std::shared_ptr<Connection>* out) {
  std::error_code ec;
  if (!ParentExists(path)) return Status::Error(kInvalidPath, path);
  if (std::filesystem::exists(path, ec)) return Status::Error(kDatabaseExists, path);
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA user_version=0; VACUUM", nullptr,
                      nullptr, nullptr);
  }
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    std::filesystem::remove(path, ec);
    return Status::Error(kCantOpenFile, path);
  }
  return Open(path, false, false, busyTimeoutMs, out);
}

namespace {

bool QuickCheckPasses(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr) != SQLITE_OK) return false;
  const bool ok = sqlite3_step(s) == SQLITE_ROW &&
                  std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == "ok";
  sqlite3_finalize(s);
  return ok;
}

}  // namespace

Status Connection::Compact(const std::string& givenSource, const std::string& target) {
  const std::string source = ResolveCase(givenSource);
  struct stat st {};
  if (stat(source.c_str(), &st) != 0) {
    if (!ParentExists(source)) return Status::Error(kInvalidPath, source);
    return Status::Error(kFileNotFound, source);
  }
  std::error_code ec;
  if (!ParentExists(target)) return Status::Error(kInvalidPath, target);
  if (std::filesystem::exists(target, ec)) return Status::Error(kDatabaseExists, target);
  {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    auto it = gOpenFiles.find(
        {static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino)});
    if (it != gOpenFiles.end() && it->second.count > 0) {
      return Status::Error(kDatabaseOpenedByUser);
    }
  }
  int fd = open(source.c_str(), O_RDWR | O_CLOEXEC);
  const bool writable = fd >= 0;
  if (fd < 0) fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Error(kCantOpenFile, source);
  // Nobody may open the source while it is copied. A file somebody has open is theirs,
  // damaged or not: it is refused before its contents are judged, so that a repair never
  // replaces a file under another program.
  if (SomebodyHasOpen(fd) || !SetOpenLock(fd, writable)) {
    close(fd);
    return Status::Error(kDatabaseOpenedByUser);
  }
  if (!LooksLikeDatabase(fd)) {
    close(fd);
    return Status::Error(kUnrecognizedFormat, source);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  Status result;
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(s, 1, target.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    // A damaged page can make the copy ask for more room than any disk has: the file is
    // what failed, not the disk.
    if ((rc & 0xFF) == SQLITE_FULL && !QuickCheckPasses(db)) rc = SQLITE_CORRUPT;
  }
  switch (rc & 0xFF) {
    case SQLITE_OK:
      break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      result = Status::Error(kUnrecognizedFormat, source);
      break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      result = Status::Error(kDatabaseOpenedByUser);
      break;
    case SQLITE_FULL:
      result = Status::Error(kDiskFull);
      break;
    default:
      result = Status::Error(kCantOpenFile, target);
      break;
  }
  sqlite3_close(db);
  close(fd);
  if (!result.ok()) {
    std::filesystem::remove(target, ec);
    return result;
  }
  // The copy keeps the rollback journal like every file of the layer.
  if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return result;
}

Connection::~Connection() {
  Close();
}

void Connection::Close() {
  cached_.clear();
  tables_.clear();
  if (db_ != nullptr) {
    // SQLite rolls back what the caller's transaction has not committed.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  depth_ = 0;
  lost_ = Status();
  if (lockFd_ >= 0) {
    // Only after SQLite let go of the file.
    CloseOrKeep({fileKeyDev_, fileKeyIno_}, lockFd_, true, exclusive_);
    lockFd_ = -1;
  }
}

Status Connection::Error(int rc, Op op, std::string_view name) const {
  Status s = ErrorOf(rc, op, name);
  if (depth_ > 0 && lost_.ok() && !SqliteInTransaction()) lost_ = s;
  return s;
}

Status Connection::ErrorOf(int rc, Op op, std::string_view name) const {
  const int primary = rc & 0xFF;
  switch (primary) {
    case SQLITE_BUSY:
      // The wait gave up because the process was asked to end, not because the lock outlasted
      // it: the caller ends its run as after a stop, not as after another's lock.
      if (StopRequested()) return Status::Error(kOperationCanceled);
      switch (op) {
        case Op::kOpen:
          // Busy past the wait, not held exclusively: an exclusive open of this layer holds the
          // lock byte and is refused with 3051 before the file is read.
          return Status::Error(kTableLockedWhileOpening, path_);
        case Op::kRead:
          return Status::Error(kTableLockedWhileOpening, name);
        case Op::kWrite:
          return Status::Error(kUpdateLocked);
        case Op::kSchema:
          return Status::Error(kTableLockedByUser, name);
      }
      break;
    case SQLITE_LOCKED:
      return Status::Error(kTableInUseByProcess, name);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Status::Error(kUnrecognizedFormat, path_);
    case SQLITE_READONLY:
      return Status::Error(kReadOnly);
    case SQLITE_FULL:
      return Status::Error(kDiskFull);
    case SQLITE_IOERR:
      return Status::Error(kDiskError);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Status::Error(kCantOpenFile, path_);
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        return Status::Error(kDuplicateKey);
      }
      if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        std::string field;
        if (db_ != nullptr) {
          std::string msg = sqlite3_errmsg(db_);
          const size_t dot = msg.rfind('.');
          if (dot != std::string::npos) field = msg.substr(dot + 1);
        }
        return Status::Error(kRequiredNull, field);
      }
      return Status::Error(kInvalidOperation);
    case SQLITE_ERROR:
      // A table dropped under an open recordset.
      if (db_ != nullptr && std::string_view(sqlite3_errmsg(db_)).rfind("no such table", 0) == 0) {
        return Status::Error(kNoSuchTable, name);
      }
      break;
    default:
      break;
  }
  return Status::Error(kReservedError, std::to_string(rc));
}

bool Connection::FileChangeCounter(unsigned long* out) const {
  unsigned char b[4];
  if (lockFd_ < 0 || pread(lockFd_, b, sizeof b, 24) != 4) return false;
  *out = (static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  return true;
}

// SQLite's own wait sleeps up to 100 ms at a time, so it misses the short gaps in which a
// writer of many batches lets go of the lock; short steps see such a gap.
int Connection::BusyWait(void* connection, int count) {
  constexpr auto kStep = std::chrono::milliseconds(2);
  auto* c = static_cast<Connection*>(connection);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) c->busySince_ = now;
  if (now - c->busySince_ >= c->busyTimeout_) return 0;
  // A process asked to end waits no longer for another's lock.
  if (StopRequested()) return 0;
  std::this_thread::sleep_for(kStep);
  return 1;
}

namespace {
std::atomic<void (*)(const std::string&)> prepareTrace{nullptr};
}  // namespace

void SetPrepareTrace(void (*trace)(const std::string& sql)) { prepareTrace = trace; }

Status Connection::Prepare(const std::string& sql, Op op, StmtPtr* out) const {
  if (db_ == nullptr) return Status::Error(kObjectInvalid);
  if (const auto trace = prepareTrace.load(std::memory_order_relaxed)) trace(sql);
  sqlite3_stmt* s = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return Error(rc, op);
  }
  out->reset(s);
  return Status();
}

Connection::Borrowed::~Borrowed() {
  if (s_ == nullptr) return;
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

Status Connection::PrepareCached(const std::string& sql, Op op, Borrowed* out) const {
  if (db_ == nullptr) return Status::Error(kObjectInvalid);
  for (const auto& [text, stmt] : cached_) {
    if (text == sql) {
      if (const auto trace = prepareTrace.load(std::memory_order_relaxed)) trace(sql);
      out->s_ = stmt.get();
      return Status();
    }
  }
  StmtPtr s;
  Status st = Prepare(sql, op, &s);
  if (!st.ok()) return st;
  // A handful are in use; a connection that asks for many keeps the latest.
  constexpr std::size_t kCached = 32;
  if (cached_.size() >= kCached) cached_.erase(cached_.begin());
  out->s_ = s.get();
  cached_.emplace_back(sql, std::move(s));
  return Status();
}

Status Connection::StepToEnd(sqlite3_stmt* s, Op op, std::string_view name) const {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return Error(rc, op, name);
  return Status();
}

Status Connection::ExecCached(const std::string& sql, Op op, std::string_view name) const {
  Borrowed s;
  Status st = PrepareCached(sql, op, &s);
  if (!st.ok()) return st;
  return StepToEnd(s.get(), op, name);
}

Status Connection::Exec(const std::string& sql, Op op, std::string_view name) const {
  StmtPtr s;
  Status st = Prepare(sql, op, &s);
  if (!st.ok()) return st;
  return StepToEnd(s.get(), op, name);
}

Status Connection::CheckWritable() const {
  // SQLite ended the transaction without a failure passing through Error(): as lost.
  if (depth_ > 0 && lost_.ok() && !SqliteInTransaction()) lost_ = Status::Error(kDiskError);
  return lost_;
}

bool Connection::SqliteInTransaction() const {
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

namespace {

std::string SavepointName(int level) {
  return "\"jet_trans_" + std::to_string(level) + "\"";
}

}  // namespace

Status Connection::BeginTransaction(bool writeLock) {
  if (db_ == nullptr) return Status::Error(kObjectInvalid);
  if (depth_ >= kMaxTransactionLevels) return Status::Error(kTooManyTransactions);
  Status s = lost_;
  if (s.ok()) {
    if (depth_ == 0) {
      writeLocked_ = !readOnly_ && writeLock;
      s = ExecCached(writeLocked_ ? "BEGIN IMMEDIATE" : "BEGIN", Op::kWrite);
    } else {
      s = ExecCached("SAVEPOINT " + SavepointName(depth_ + 1), Op::kWrite);
    }
  }
  if (!s.ok()) return s;
  ++depth_;
  return s;
}

Status Connection::CommitTransaction() {
  if (db_ == nullptr) return Status::Error(kObjectInvalid);
  if (depth_ == 0) return Status::Error(kCommitWithoutBegin);
  if (!lost_.ok()) return lost_;
  // A commit that waits in vain for readers to leave keeps the transaction open.
  Status s = ExecCached(depth_ == 1 ? std::string("COMMIT") : "RELEASE " + SavepointName(depth_),
                  Op::kWrite);
  if (!s.ok()) return s;
  const int level = depth_--;
  const std::vector<TransactionListener*> listeners = listeners_;
  for (TransactionListener* l : listeners) l->TransactionCommitted(level);
  return s;
}

Status Connection::RollbackTransaction() {
  if (db_ == nullptr) return Status::Error(kObjectInvalid);
  if (depth_ == 0) return Status::Error(kCommitWithoutBegin);
  Status s;
  int level = depth_;
  if (!lost_.ok() || !SqliteInTransaction()) {
    // SQLite has rolled back every level already.
    level = 1;
  } else if (depth_ == 1) {
    s = Exec("ROLLBACK", Op::kWrite);
  } else {
    s = Exec("ROLLBACK TO " + SavepointName(depth_), Op::kWrite);
    if (s.ok()) s = Exec("RELEASE " + SavepointName(depth_), Op::kWrite);
  }
  if (!s.ok()) return s;
  if (--depth_ == 0) lost_ = Status();
  NoteWrite();
  NoteSchemaChange();
  const std::vector<TransactionListener*> listeners = listeners_;
  for (TransactionListener* l : listeners) l->TransactionRolledBack(level);
  return s;
}

void Connection::RemoveListener(TransactionListener* l) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (*it == l) {
      listeners_.erase(it);
      return;
    }
  }
}

WriteScope::WriteScope(Connection& c, Op op, std::string_view name) : c_(c), op_(op) {
  status_ = c_.CheckWritable();
  if (!status_.ok()) return;
  nested_ = c_.TransactionDepth() > 0;
  status_ = c_.ExecCached(nested_ ? "SAVEPOINT \"jet_scope\"" : "BEGIN IMMEDIATE", op, name);
  began_ = status_.ok();
}

WriteScope::~WriteScope() {
  if (!began_ || done_) return;
  // A scope left without its commit has already failed: that error is the caller's, and a
  // rollback that fails leaves the transaction to its outer level's end.
  c_.NoteSchemaChange();
  if (nested_) {
    (void)c_.Exec("ROLLBACK TO \"jet_scope\"", op_);
    (void)c_.Exec("RELEASE \"jet_scope\"", op_);
  } else {
    (void)c_.Exec("ROLLBACK", op_);
  }
}

Status WriteScope::Commit() {
  if (!began_) return status_;
  done_ = true;
  Status s = c_.ExecCached(nested_ ? "RELEASE \"jet_scope\"" : "COMMIT", op_);
  // The commit's error is the one reported; SQLite ends the transaction if this fails too.
  if (!s.ok() && !nested_) {
    c_.NoteSchemaChange();
    (void)c_.Exec("ROLLBACK", op_);
  }
  return s;
}

bool Connection::TableKey(TableMemoKey* out) const {
  if (db_ == nullptr || !lost_.ok()) return false;
  if (!FileChangeCounter(&out->counter)) return false;
  Borrowed s;
  if (!PrepareCached("PRAGMA schema_version", Op::kRead, &s).ok()) return false;
  if (sqlite3_step(s.get()) != SQLITE_ROW) return false;
  out->schemaVersion = sqlite3_column_int64(s.get(), 0);
  out->epoch = schemaEpoch_;
  return true;
}

std::vector<std::shared_ptr<Connection>> Session::Open() {
  std::vector<std::shared_ptr<Connection>> out;
  for (auto it = connections.begin(); it != connections.end();) {
    std::shared_ptr<Connection> c = it->lock();
    if (c == nullptr) {
      it = connections.erase(it);
      continue;
    }
    if (c->IsOpen()) out.push_back(std::move(c));
    ++it;
  }
  return out;
}

Status Session::Begin() {
  if (level >= kMaxTransactionLevels) return Status::Error(kTooManyTransactions);
  const std::vector<std::shared_ptr<Connection>> open = Open();
  for (size_t i = 0; i < open.size(); ++i) {
    bool writeLock = !open[i]->ReadOnly();
    for (size_t j = 0; j < i; ++j) {
      if (open[j]->SameFile(*open[i]) && !open[j]->ReadOnly()) writeLock = false;
    }
    Status s = open[i]->BeginTransaction(writeLock);
    if (!s.ok()) {
      // The begin's error is the one reported; a failed rollback ends with the connection.
      for (size_t j = 0; j < i; ++j) (void)open[j]->RollbackTransaction();
      return s;
    }
  }
  ++level;
  return Status();
}

Status Session::Commit() {
  if (level == 0) return Status::Error(kCommitWithoutBegin);
  // Connections that only read go first: the commit of a write waits until no connection of
  // the file holds a read lock, its own workspace's included.
  std::vector<std::shared_ptr<Connection>> open = Open();
  std::stable_partition(open.begin(), open.end(),
                        [](const auto& c) { return !c->HoldsWriteLock(); });
  for (const auto& c : open) {
    if (c->TransactionDepth() != level) continue;
    Status s = c->CommitTransaction();
    // The level stays open: the caller may try again or roll back.
    if (!s.ok()) return s;
  }
  --level;
  return Status();
}

Status Session::Rollback() {
  if (level == 0) return Status::Error(kCommitWithoutBegin);
  Status first;
  for (const auto& c : Open()) {
    if (c->TransactionDepth() != level) continue;
    Status s = c->RollbackTransaction();
    if (first.ok()) first = s;
  }
  --level;
  return first;
}

}  // namespace jet::detail
