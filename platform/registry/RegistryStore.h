#pragma once
// One root of the registry in one SQLite file: a tree of keys and the typed values of each.
// Names come and go as Windows-1252 bytes and are stored as UTF-8 beside an upper-cased form
// that lookups compare. Every call returns a Win32 status.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace reg {

// The upper-cased form of a Windows-1252 name, compared for every Windows-1252 letter.
std::string FoldName(std::string_view name);

class RegistryStore {
 public:
  static constexpr std::int64_t kRootKey = 1;

  // Opens the file of one root; with `create` a missing file is made (with its folders: a
  // machine root 0755/0644, a user root 0700/0600; a private file of the machine root 0600 in
  // the machine's folders). A file that cannot be opened for writing is opened read only. A
  // missing file gives a store with nothing but its root key, which tells whether the file could
  // be made.
  static std::unique_ptr<RegistryStore> Open(const std::filesystem::path& file, bool machine,
                                             bool create, long* status, bool privateFile = false);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  bool Writable() const { return writable_ || creatable_; }
  // No file yet, but one may be made for the first write.
  bool NeedsFile() const { return !db_ && creatable_; }
  bool HasFile() const { return db_ != nullptr; }
  const std::filesystem::path& File() const { return file_; }

  // A read transaction, or a write transaction that takes the file's lock at once.
  long Begin(bool write);
  long Commit();
  void Rollback();

  long KeyExists(std::int64_t key, bool* exists);
  // 0 with the child's id and stored name, or 2.
  long FindSubKey(std::int64_t parent, std::string_view name, std::int64_t* id,
                  std::string* storedName = nullptr);
  long CreateSubKey(std::int64_t parent, std::string_view name, std::int64_t* id);
  long SubKeyNames(std::int64_t key, std::vector<std::string>* names);
  // 0 with the name of the subkey at that index, or 259.
  long SubKeyAt(std::int64_t key, std::uint32_t index, std::string* name);
  long HasSubKeys(std::int64_t key, bool* has);
  long DeleteKey(std::int64_t key);

  long GetValue(std::int64_t key, std::string_view name, std::uint32_t* type, std::string* data);
  long ValueAt(std::int64_t key, std::uint32_t index, std::string* name, std::uint32_t* type,
               std::string* data);
  long SetValue(std::int64_t key, std::string_view name, std::uint32_t type, std::string_view data);
  // 0, or 2 when there was no such value.
  long DeleteValue(std::int64_t key, std::string_view name);

 private:
  RegistryStore() = default;
  long Prepare();
  long Status(int sqliteCode) const;
  sqlite3_stmt* Statement(int which);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool writable_ = false;
  bool creatable_ = false;
  std::vector<sqlite3_stmt*> statements_;
};

}  // namespace reg
