#pragma once
// A session of the engine: the user "admin" with an empty password, opening and creating
// database files; and the engine's compaction. A database and its recordsets belong to one
// thread at a time, as the suite's programs are single-threaded.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/Status.h"

namespace jet {

class Workspace {
 public:
  explicit Workspace(std::string name = {}, std::string userName = "admin",
                     std::string password = {});
  ~Workspace();

  const std::string& Name() const { return name_; }
  const std::string& UserName() const { return userName_; }

  // How long an operation waits for another user's lock before it fails (milliseconds).
  void SetLockTimeout(int ms) { lockTimeoutMs_ = ms; }
  int LockTimeout() const { return lockTimeoutMs_; }

  // Shared, exclusive or read-only. 3024 missing file, 3044 missing folder, 3343 not a
  // database, 3051 opened exclusively by another or no permission, 3045 in use (exclusive).
  Status OpenDatabase(const std::string& path, std::unique_ptr<Database>* out,
                      bool exclusive = false, bool readOnly = false);
  // A new, empty database file; 3204 when the file exists.
  Status CreateDatabase(const std::string& path, std::unique_ptr<Database>* out);
  // Closes every database opened through this workspace.
  void Close();

 private:
  std::string name_;
  std::string userName_;
  std::string password_;
  int lockTimeoutMs_ = 2000;
  std::vector<std::weak_ptr<detail::Connection>> opened_;
};

// Copies a closed database file into a new compacted one. 3024 missing source, 3204 target
// exists, 3356 while anybody (this process or another) has the source open, 3343 damaged.
Status CompactDatabase(const std::string& source, const std::string& target);

// A text as a quoted literal for criteria and SQL texts (quotes inside doubled).
std::string QuoteLiteral(std::string_view text);

}  // namespace jet
