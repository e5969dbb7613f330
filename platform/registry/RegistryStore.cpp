/*
 * Keeps one registry root as a tree of keys and typed values in an SQLite file. Open yields a
 * store in one of two states: with a connection and its prepared statements, or with none, in
 * which case reads behave as on an empty root and writes give status 5. The other calls take a
 * numeric key id, run one of those statements and turn SQLite's result into a Win32 status. They
 * open no transaction themselves, so a caller that needs several steps seen as one puts them
 * between Begin and Commit, or Rollback. The statements and the connection are shared by all calls
 * on a store, and nothing here locks them.
 */
#include "platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "base/text/Cp1252.h"
#include "platform/registry/Registry.h"

namespace reg {

namespace {

// Must agree with the user_version that kSchema writes, or a freshly made file would be refused at
// its next opening.
constexpr int kFormatVersion = 1;
// How long a call waits for another process's lock before SQLite gives up with SQLITE_BUSY, which
// Status turns into 1016.
constexpr int kBusyTimeoutMs = 10000;

enum Stmt {
  kKeyExists,
  kFindSubKey,
  kCreateSubKey,
  kSubKeyNames,
  kSubKeyAt,
  kHasSubKeys,
  kDeleteValues,
  kDeleteKey,
  kGetValue,
  kValueAt,
  kSetValue,
  kDeleteValue,
  kBeginRead,
  kBeginWrite,
  kCommit,
  kRollback,
  kStmtCount
};

// Indexed by Stmt, so both lists must keep the same order.
const char* const kSql[kStmtCount] = {
    "SELECT 1 FROM keys WHERE id=?1",
    "SELECT id, name FROM keys WHERE parent=?1 AND fold=?2",
    "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
    "SELECT name FROM keys WHERE parent=?1 ORDER BY fold",
    "SELECT name FROM keys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2",
    "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1",
    "DELETE FROM vals WHERE key=?1",
    "DELETE FROM keys WHERE id=?1",
    "SELECT type, data FROM vals WHERE key=?1 AND fold=?2",
    "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2",
    // A rewritten value keeps its place in the listing and the spelling it was made with.
    ("INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
     "ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data"),
    "DELETE FROM vals WHERE key=?1 AND fold=?2",
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Runs safely on a file that already has the tables, since each statement tolerates what exists.
// Row 1 with parent 0 is the root key. AUTOINCREMENT never hands out a deleted key's id again, so
// an old id finds nothing rather than a newer key. UNIQUE(parent, fold) and UNIQUE(key, fold) keep
// names unique without regard to case and also serve the lookups as indexes.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY,"
    " key INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL,"
    " data BLOB NOT NULL, UNIQUE(key, fold));"
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, '', '');"
    "PRAGMA user_version=1;";

// Makes the missing folders of a path with the given mode, whatever the umask.
void MakeFolders(const std::filesystem::path& dir, mode_t mode) {
  std::filesystem::path p;
  for (const auto& part : dir) {
    p /= part;
    // mkdir fails on a folder that exists, so the mode of such a folder is left alone. The chmod
    // restores the bits that the umask took from a new one.
    if (mkdir(p.c_str(), mode) == 0) chmod(p.c_str(), mode);
  }
}

// Makes the file with exactly this mode when it does not exist yet.
void MakeFile(const std::filesystem::path& file, mode_t mode) {
  // O_EXCL leaves an existing file or link untouched. Failure is silent here: Open looks for the
  // file again afterwards.
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return;
  fchmod(fd, mode);
  close(fd);
}

// Whether this process may make the folder (or the file in it): the nearest folder that exists
// must be writable.
bool CanCreateIn(std::filesystem::path dir) {
  struct stat st;
  // Climbs to the first existing ancestor: for /a/b/c with only /a present, /a is tested. The top
  // folder is its own parent, which ends the climb, and a relative path with no existing part runs
  // empty and gives false.
  while (!dir.empty() && lstat(dir.c_str(), &st) != 0) {
    if (dir == dir.parent_path()) return false;
    dir = dir.parent_path();
  }
  // Making an entry in a folder takes both write and search permission. AT_EACCESS tests the
  // effective user, the one that file creation goes by.
  return !dir.empty() && faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Names are kept as UTF-8, the encoding SQLite expects of TEXT. Value data does not pass through
// here and stays byte for byte as given.
std::string Stored(std::string_view bytes) {
  return text::Cp1252ToUtf8(bytes);
}

std::string ColumnText(sqlite3_stmt* s, int col) {
  const unsigned char* p = sqlite3_column_text(s, col);
  return text::Utf8ToCp1252(p ? reinterpret_cast<const char*>(p) : "");
}

std::string ColumnBlob(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  int n = sqlite3_column_bytes(s, col);
  // SQLite returns a null pointer for a zero-length blob, so null here means empty data.
  return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

void BindText(sqlite3_stmt* s, int col, const std::string& v) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers pass temporaries
  // that are gone before the statement is stepped.
  sqlite3_bind_text(s, col, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Resets the statement whatever way the call leaves.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    // A SELECT left standing on a row would keep its read lock, and a prepared statement must be
    // reset before it can be bound again.
    if (s) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
};

}  // namespace

// Gives the form under which names are compared and stored in the fold columns, so "Software" and
// "SOFTWARE" meet in one row. A change in the mapping would leave rows already in files
// unreachable under their old fold.
std::string FoldName(std::string_view name) {
  // Each byte's upper-cased form, worked out once: lookups fold names at every call.
  static const auto kUpper = [] {
    std::array<char, 256> table{};
    for (int i = 0; i < 256; ++i) {
      char32_t up = text::UpperChar(text::Cp1252ToCodePoint(static_cast<std::uint8_t>(i)));
      int b = text::CodePointToCp1252(up);
      // A character whose upper case has no Windows-1252 byte keeps its own byte, so folding never
      // changes the length of a name.
      table[i] = static_cast<char>(b >= 0 ? b : i);
    }
    return table;
  }();
  std::string out(name);
  for (char& c : out) c = kUpper[static_cast<std::uint8_t>(c)];
  return out;
}

// A null result always comes with a failure status. A store without a connection comes with
// success: the file is missing and was not or could not be made, or it is still unfilled and
// cannot be written.
std::unique_ptr<RegistryStore> RegistryStore::Open(const std::filesystem::path& file, bool machine,
                                                   bool create, long* status, bool privateFile) {
  std::unique_ptr<RegistryStore> store(new RegistryStore);
  store->file_ = file;
  *status = kErrorSuccess;
  const std::filesystem::path dir = file.parent_path();
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) {
    if (!create) {
      // Lets the caller tell a root that is merely not made yet from one this process could not
      // make.
      store->creatable_ = CanCreateIn(dir);
      return store;
    }
    MakeFolders(dir, machine ? 0755 : 0700);
    MakeFile(file, machine && !privateFile ? 0644 : 0600);
    if (lstat(file.c_str(), &st) != 0) return store;  // nothing stored yet, and we may not write
  }
  // lstat does not follow links, so a symbolic link in the file's place is refused here along with
  // folders and devices.
  if (!S_ISREG(st.st_mode)) {
    *status = kErrorRegistryCorrupt;
    return nullptr;
  }
  int rc = sqlite3_open_v2(file.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  // SQLite usually hands back a connection even when opening fails; the store's destructor closes
  // it on this and the later early returns.
  if (rc != SQLITE_OK) {
    *status = store->Status(rc);
    return nullptr;
  }
  sqlite3_busy_timeout(store->db_, kBusyTimeoutMs);
  // SQLite falls back to read only when the file's permissions forbid writing, so success above
  // proves nothing about writes. The folder counts too, because the rollback journal is created
  // beside the file.
  store->writable_ = !sqlite3_db_readonly(store->db_, "main") &&
                     faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) == 0;

  int version = -1;
  sqlite3_stmt* s = nullptr;
  // SQLite reads the file only at the first query, so this is also where a file that is no
  // database shows itself.
  rc = sqlite3_prepare_v2(store->db_, "PRAGMA user_version", -1, &s, nullptr);
  const bool read = rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW;
  if (read) version = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  if (!read) {
    *status = store->Status(rc);
    // A step that ends without a row maps to success; without this line the caller would get null
    // together with status 0.
    if (*status == kErrorSuccess) *status = kErrorRegistryCorrupt;
    return nullptr;
  }
  // A header whose version is negative was never written by us.
  if (version < 0 || version > kFormatVersion) {
    *status = kErrorRegistryCorrupt;
    return nullptr;
  }
  // A journal kept as an empty file saves a directory sync per write; it is never hot, so a
  // reader who may not write the folder still reads.
  if (store->writable_)
    sqlite3_exec(store->db_, "PRAGMA journal_mode=TRUNCATE", nullptr, nullptr, nullptr);
  // A file just created is zero bytes long and reads as version 0.
  if (version == 0) {
    if (!store->writable_) {
      // Made but never filled: an empty root.
      sqlite3_close(store->db_);
      store->db_ = nullptr;
      return store;
    }
    char* err = nullptr;
    // Two processes may both have seen version 0. The second waits here for the first to commit,
    // then runs the schema over the finished tables without effect.
    rc = sqlite3_exec(store->db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(store->db_, kSchema, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc == SQLITE_OK) rc = sqlite3_exec(store->db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(store->db_, "ROLLBACK", nullptr, nullptr, nullptr);
      *status = store->Status(rc);
      return nullptr;
    }
  }
  *status = store->Prepare();
  if (*status != kErrorSuccess) return nullptr;
  return store;
}

RegistryStore::~RegistryStore() {
  // Statements go first, since sqlite3_close refuses a connection that still has any. Finalizing a
  // null entry does nothing.
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  if (db_) sqlite3_close(db_);
}

// Needs the tables in place, because SQLite checks table and column names while preparing.
long RegistryStore::Prepare() {
  // All entries start null so that the destructor can finalize the list even when preparing stops
  // halfway.
  statements_.assign(kStmtCount, nullptr);
  for (int i = 0; i < kStmtCount; ++i) {
    int rc =
        sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr);
    // Tables that are not ours: the file is not a registry.
    if (rc == SQLITE_ERROR) return kErrorRegistryCorrupt;
    if (rc != SQLITE_OK) return Status(rc);
  }
  return kErrorSuccess;
}

long RegistryStore::Status(int code) const {
  // The low byte is the primary code, the rest only detail: 1032 (SQLITE_READONLY_DBMOVED) & 0xFF
  // is 8, SQLITE_READONLY, and gives status 5.
  switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kErrorSuccess;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kErrorAccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
      return kErrorRegistryCorrupt;
    case SQLITE_CANTOPEN:
      // The SQLite code does not say why the file could not be opened, so errno separates a
      // refused permission from other causes.
      return errno == EACCES ? kErrorAccessDenied : kErrorRegistryIoFailed;
    default:
      return kErrorRegistryIoFailed;
  }
}

sqlite3_stmt* RegistryStore::Statement(int which) {
  return statements_[which];
}

// A write takes the file's write lock at once, so it waits at the start instead of failing later
// when a read would have to become a write. A read takes its lock only at its first SELECT and
// sees one state of the file from then until the end.
long RegistryStore::Begin(bool write) {
  if (!db_) return write ? kErrorAccessDenied : kErrorSuccess;
  sqlite3_stmt* s = Statement(write ? kBeginWrite : kBeginRead);
  Reset r{s};
  return Status(sqlite3_step(s));
}

long RegistryStore::Commit() {
  if (!db_) return kErrorSuccess;
  sqlite3_stmt* s = Statement(kCommit);
  Reset r{s};
  long st = Status(sqlite3_step(s));
  // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
  if (st != kErrorSuccess) Rollback();
  return st;
}

void RegistryStore::Rollback() {
  // Autocommit is on when no transaction is open, which also happens after SQLite has rolled back
  // by itself on some errors.
  if (!db_ || sqlite3_get_autocommit(db_)) return;
  sqlite3_stmt* s = Statement(kRollback);
  Reset r{s};
  sqlite3_step(s);
}

long RegistryStore::KeyExists(std::int64_t key, bool* exists) {
  if (!db_) {
    *exists = key == kRootKey;
    return kErrorSuccess;
  }
  sqlite3_stmt* s = Statement(kKeyExists);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  int rc = sqlite3_step(s);
  *exists = rc == SQLITE_ROW;
  // Both a row and no row map to success, so a missing key shows only in *exists.
  return Status(rc);
}

// Looks one level down only; name is a single part, not a path. storedName may be null and
// otherwise gets the spelling the key was created with.
long RegistryStore::FindSubKey(std::int64_t parent, std::string_view name, std::int64_t* id,
                               std::string* storedName) {
  if (!db_) return kErrorFileNotFound;
  sqlite3_stmt* s = Statement(kFindSubKey);
  Reset r{s};
  sqlite3_bind_int64(s, 1, parent);
  BindText(s, 2, Stored(FoldName(name)));
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return kErrorFileNotFound;
  if (rc != SQLITE_ROW) return Status(rc);
  *id = sqlite3_column_int64(s, 0);
  if (storedName) *storedName = ColumnText(s, 1);
  return kErrorSuccess;
}

// Does not check that parent exists. A name already taken, in whatever case, violates the unique
// constraint and comes back as 1016, so look it up with FindSubKey first, inside the same write
// transaction.
long RegistryStore::CreateSubKey(std::int64_t parent, std::string_view name, std::int64_t* id) {
  if (!db_ || !writable_) return kErrorAccessDenied;
  sqlite3_stmt* s = Statement(kCreateSubKey);
  Reset r{s};
  sqlite3_bind_int64(s, 1, parent);
  BindText(s, 2, Stored(name));
  BindText(s, 3, Stored(FoldName(name)));
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) return Status(rc);
  *id = sqlite3_last_insert_rowid(db_);
  return kErrorSuccess;
}

long RegistryStore::SubKeyNames(std::int64_t key, std::vector<std::string>* names) {
  names->clear();
  if (!db_) return kErrorSuccess;
  sqlite3_stmt* s = Statement(kSubKeyNames);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) names->push_back(ColumnText(s, 0));
  // The loop also ends on an error, and names then holds just the part read so far.
  return Status(rc);
}

// Uses the same order as SubKeyNames, so an index means the same key in both. Indexes shift when
// keys come or go between calls.
long RegistryStore::SubKeyAt(std::int64_t key, std::uint32_t index, std::string* name) {
  if (!db_) return kErrorNoMoreItems;
  sqlite3_stmt* s = Statement(kSubKeyAt);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  sqlite3_bind_int64(s, 2, index);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return kErrorNoMoreItems;
  if (rc != SQLITE_ROW) return Status(rc);
  *name = ColumnText(s, 0);
  return kErrorSuccess;
}

long RegistryStore::HasSubKeys(std::int64_t key, bool* has) {
  *has = false;
  if (!db_) return kErrorSuccess;
  sqlite3_stmt* s = Statement(kHasSubKeys);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  int rc = sqlite3_step(s);
  *has = rc == SQLITE_ROW;
  return Status(rc);
}

// Does not look for subkeys: call HasSubKeys first, or their rows stay behind under a parent that
// is gone. The two deletes need a surrounding write transaction to take effect together.
long RegistryStore::DeleteKey(std::int64_t key) {
  if (!db_ || !writable_ || key == kRootKey) return kErrorAccessDenied;
  for (int which : {kDeleteValues, kDeleteKey}) {
    sqlite3_stmt* s = Statement(which);
    Reset r{s};
    sqlite3_bind_int64(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) return Status(rc);
  }
  return kErrorSuccess;
}

// type and data are written only on success.
long RegistryStore::GetValue(std::int64_t key, std::string_view name, std::uint32_t* type,
                             std::string* data) {
  if (!db_) return kErrorFileNotFound;
  sqlite3_stmt* s = Statement(kGetValue);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  BindText(s, 2, Stored(FoldName(name)));
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return kErrorFileNotFound;
  if (rc != SQLITE_ROW) return Status(rc);
  *type = static_cast<std::uint32_t>(sqlite3_column_int64(s, 0));
  *data = ColumnBlob(s, 1);
  return kErrorSuccess;
}

// The index counts the rows present now: after deleting the first of A, B and C, index 0 gives B.
// A caller that deletes while counting upwards would skip values.
long RegistryStore::ValueAt(std::int64_t key, std::uint32_t index, std::string* name,
                            std::uint32_t* type, std::string* data) {
  if (!db_) return kErrorNoMoreItems;
  sqlite3_stmt* s = Statement(kValueAt);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  sqlite3_bind_int64(s, 2, index);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return kErrorNoMoreItems;
  if (rc != SQLITE_ROW) return Status(rc);
  *name = ColumnText(s, 0);
  *type = static_cast<std::uint32_t>(sqlite3_column_int64(s, 1));
  *data = ColumnBlob(s, 2);
  return kErrorSuccess;
}

long RegistryStore::SetValue(std::int64_t key, std::string_view name, std::uint32_t type,
                             std::string_view data) {
  if (!db_ || !writable_) return kErrorAccessDenied;
  sqlite3_stmt* s = Statement(kSetValue);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  BindText(s, 2, Stored(name));
  BindText(s, 3, Stored(FoldName(name)));
  // Bound as 64 bits because a type above 0x7FFFFFFF does not fit a signed int; the readers fetch
  // it the same way.
  sqlite3_bind_int64(s, 4, type);
  // A non-null pointer keeps an empty value a zero-length blob rather than NULL.
  sqlite3_bind_blob(s, 5, data.empty() ? "" : data.data(), static_cast<int>(data.size()),
                    SQLITE_TRANSIENT);
  return Status(sqlite3_step(s));
}

long RegistryStore::DeleteValue(std::int64_t key, std::string_view name) {
  if (!db_ || !writable_) return kErrorAccessDenied;
  sqlite3_stmt* s = Statement(kDeleteValue);
  Reset r{s};
  sqlite3_bind_int64(s, 1, key);
  BindText(s, 2, Stored(FoldName(name)));
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) return Status(rc);
  // A DELETE that matches nothing still succeeds in SQLite, so the row count is what tells a
  // missing value, status 2, from a deleted one.
  return sqlite3_changes(db_) > 0 ? kErrorSuccess : kErrorFileNotFound;
}

}  // namespace reg
