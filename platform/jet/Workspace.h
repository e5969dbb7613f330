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

namespace detail {
struct Session;
}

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
  // database, 3051 opened exclusively by another or no permission, 3009 busy past the wait
  // (another's write), 3045 in use (exclusive).
  Status OpenDatabase(const std::string& path, std::unique_ptr<Database>* out,
                      bool exclusive = false, bool readOnly = false);
  // A new, empty database file; 3204 when the file exists.
  Status CreateDatabase(const std::string& path, std::unique_ptr<Database>* out);
  // Closes every database opened through this workspace; what their transactions have not
  // committed is rolled back.
  void Close();

  // A transaction over every database of the workspace, also those opened within it. Until it
  // is committed nothing of it reaches the files, and others do not see it; the write lock is
  // taken at the begin (waiting LockTimeout(), then 3218). Transactions nest five deep (3003);
  // a nested one is committed into the one around it. Rollback puts open recordsets back in
  // step: rows they added within the transaction leave them, rows they deleted come back, and
  // their current row is read again. 3034 for a commit or rollback without a begin.
  Status BeginTrans();
  Status CommitTrans();
  Status Rollback();
  // How many transactions are open; 0 outside of one.
  int TransactionLevel() const;

 private:
  friend class Transaction;
  std::string name_;
  std::string userName_;
  std::string password_;
  int lockTimeoutMs_ = 2000;
  std::shared_ptr<detail::Session> session_;
};

// A transaction of a workspace for one scope: begun when made, rolled back at the end of the
// scope unless committed. Made from a database, it is the transaction of the workspace that
// opened the database (also after that workspace object is gone).
class Transaction {
 public:
  explicit Transaction(Workspace& ws);
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Whether the begin succeeded, and why not.
  const Status& Started() const { return started_; }
  // Commits this transaction; 3219 while one begun within it is still open.
  Status Commit();
  // Rolls back this transaction and any still open within it.
  Status Rollback();

 private:
  void Begin();
  std::shared_ptr<detail::Session> session_;
  int level_ = 0;  // the level this object opened; 0 once it ended or when it never began
  Status started_;
};

// Copies a closed database file into a new compacted one. 3024 missing source, 3204 target
// exists, 3356 while anybody (this process or another) has the source open, 3343 damaged.
Status CompactDatabase(const std::string& source, const std::string& target);

// A text as a quoted literal for criteria and SQL texts (quotes inside doubled).
std::string QuoteLiteral(std::string_view text);

}  // namespace jet
