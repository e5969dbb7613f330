/*
 * Opens databases into a shared Session and runs transactions on that session, not on a single
 * file. Each connection joins through Join, which brings it to the session's current depth before
 * adding it to the list. A Transaction shares the session and remembers the level reached by its
 * own Begin; comparing the two levels later tells whether inner transactions are still open or its
 * own has already ended.
 */
#include "platform/jet/Workspace.h"

#include "platform/jet/Connection.h"

namespace jet {

namespace {

// A file opened within the workspace's transaction joins it at the same depth.
Status Join(const std::shared_ptr<detail::Session>& session,
            const std::shared_ptr<detail::Connection>& c) {
  // At session level 2 the new file gets two begins. If one fails, the connection is closed and
  // never enters the session.
  for (int i = 0; i < session->level; ++i) {
    Status s = c->BeginTransaction();
    if (!s.ok()) {
      c->Close();
      return s;
    }
  }
  c->SetSession(session);
  session->connections.push_back(c);
  return Status();
}

}  // namespace

Workspace::Workspace(std::string name, std::string userName, std::string password)
    : name_(std::move(name)),
      userName_(std::move(userName)),
      password_(std::move(password)),
      session_(std::make_shared<detail::Session>()) {}

Workspace::~Workspace() = default;

Status Workspace::OpenDatabase(const std::string& path, std::unique_ptr<Database>* out,
                               bool exclusive, bool readOnly) {
  std::shared_ptr<detail::Connection> c;
  Status s = detail::Connection::Open(path, exclusive, readOnly, lockTimeoutMs_, &c);
  if (s.ok()) s = Join(session_, c);
  if (!s.ok()) return s;
  // *out is replaced only on success, so a failed open leaves the caller's database in place.
  out->reset(new Database(std::move(c)));
  return Status();
}

Status Workspace::CreateDatabase(const std::string& path, std::unique_ptr<Database>* out) {
  std::shared_ptr<detail::Connection> c;
  Status s = detail::Connection::Create(path, lockTimeoutMs_, &c);
  if (s.ok()) s = Join(session_, c);
  if (!s.ok()) return s;
  out->reset(new Database(std::move(c)));
  return Status();
}

void Workspace::Close() {
  for (const auto& c : session_->Open()) c->Close();
  session_->connections.clear();
  // A Transaction still alive now finds the session below its own level and reports
  // kCommitWithoutBegin.
  session_->level = 0;
}

Status Workspace::BeginTrans() {
  return session_->Begin();
}

Status Workspace::CommitTrans() {
  return session_->Commit();
}

Status Workspace::Rollback() {
  return session_->Rollback();
}

int Workspace::TransactionLevel() const {
  return session_->level;
}

Transaction::Transaction(Workspace& ws) : session_(ws.session_) {
  Begin();
}

Transaction::Transaction(Database& db) : session_(db.conn_ ? db.conn_->GetSession() : nullptr) {
  Begin();
}

void Transaction::Begin() {
  if (session_ == nullptr) {
    started_ = Status::Error(kObjectInvalid);
    return;
  }
  started_ = session_->Begin();
  // After a failed begin level_ stays 0, which makes the destructor do nothing.
  if (started_.ok()) level_ = session_->level;
}

Transaction::~Transaction() {
  // A transaction left open is undone; nobody is left to be told of a failure.
  if (level_ != 0) (void)Rollback();
}

Status Transaction::Commit() {
  if (level_ == 0) return Status::Error(kCommitWithoutBegin);
  // With level_ 1 and the session at 2, an inner transaction is open: the call gives
  // kInvalidOperation and level_ is kept for a later try.
  if (session_->level != level_) {
    if (session_->level < level_) level_ = 0;  // ended meanwhile by the workspace
    return Status::Error(level_ == 0 ? kCommitWithoutBegin : kInvalidOperation);
  }
  Status s = session_->Commit();
  // After a failed commit level_ is kept, so the destructor still rolls back.
  if (s.ok()) level_ = 0;
  return s;
}

Status Transaction::Rollback() {
  if (level_ == 0) return Status::Error(kCommitWithoutBegin);
  Status first;
  if (session_->level < level_) first = Status::Error(kCommitWithoutBegin);
  // Undoes inner transactions too: level_ 1 with the session at 3 takes three rollbacks. The loop
  // ends only if each call lowers the session's level, even one that returns an error. The first
  // error is the one reported.
  while (session_->level >= level_) {
    Status s = session_->Rollback();
    if (first.ok()) first = s;
  }
  level_ = 0;
  return first;
}

Status CompactDatabase(const std::string& source, const std::string& target) {
  return detail::Connection::Compact(source, target);
}

std::string QuoteLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // Doubles each quote, so it's becomes 'it''s'.
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

}  // namespace jet
