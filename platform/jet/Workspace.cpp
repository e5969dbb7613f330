#include "platform/jet/Workspace.h"

#include "platform/jet/Connection.h"

namespace jet {

Workspace::Workspace(std::string name, std::string userName, std::string password)
    : name_(std::move(name)), userName_(std::move(userName)), password_(std::move(password)) {}

Workspace::~Workspace() = default;

Status Workspace::OpenDatabase(const std::string& path, std::unique_ptr<Database>* out,
                               bool exclusive, bool readOnly) {
  std::shared_ptr<detail::Connection> c;
  Status s = detail::Connection::Open(path, exclusive, readOnly, lockTimeoutMs_, &c);
  if (!s.ok()) return s;
  opened_.push_back(c);
  out->reset(new Database(std::move(c)));
  return Status();
}

Status Workspace::CreateDatabase(const std::string& path, std::unique_ptr<Database>* out) {
  std::shared_ptr<detail::Connection> c;
  Status s = detail::Connection::Create(path, lockTimeoutMs_, &c);
  if (!s.ok()) return s;
  opened_.push_back(c);
  out->reset(new Database(std::move(c)));
  return Status();
}

void Workspace::Close() {
  for (auto& w : opened_) {
    if (auto c = w.lock()) c->Close();
  }
  opened_.clear();
}

Status CompactDatabase(const std::string& source, const std::string& target) {
  return detail::Connection::Compact(source, target);
}

std::string QuoteLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  return out + "'";
}

}  // namespace jet
