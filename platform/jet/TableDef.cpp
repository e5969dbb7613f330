/*
 * Keeps a table definition in one of two states, told apart by whether conn_ is set. Without a
 * connection, changes only edit the vectors in memory, and the checks for duplicate names are made
 * here. With one, a field or index change goes through ChangeStored, which reloads the definition,
 * lets a schema function alter the file and reloads once more, so that after a success the members
 * mirror the file.
 */
#include "platform/jet/TableDef.h"

#include "platform/jet/Connection.h"
#include "platform/jet/Schema.h"
#include "platform/jet/TextCompare.h"

namespace jet {
namespace {

detail::TableSchema SchemaOf(const std::string& name, const std::vector<Field>& fields,
                             const std::vector<Index>& indexes) {
  detail::TableSchema t;
  t.name = name;
  t.fields = fields;
  t.indexes = indexes;
  return t;
}

}  // namespace

// Loads into a local schema first, so a failed load leaves the members as they were. Without a
// connection there is nothing to read, and that counts as success.
Status TableDef::Refresh() {
  if (!conn_) return Status();
  if (!conn_->IsOpen()) return Status::Error(kObjectInvalid);
  detail::TableSchema t;
  Status s = detail::LoadTable(*conn_, name_, &t);
  if (!s.ok()) return s;
  name_ = t.name;
  fields_ = std::move(t.fields);
  indexes_ = std::move(t.indexes);
  return Status();
}

// Needs conn_ to be set; the callers branch on it first. An error from the last Refresh can come
// after the change was already made in the file.
Status TableDef::ChangeStored(
    const std::function<Status(detail::Connection&, const detail::TableSchema&)>& change) {
  if (!conn_->IsOpen()) return Status::Error(kObjectInvalid);
  if (conn_->ReadOnly()) return Status::Error(kReadOnly);
  // The file is the truth: another program may have changed the table meanwhile.
  Status s = Refresh();
  if (!s.ok()) return s;
  s = change(*conn_, SchemaOf(name_, fields_, indexes_));
  if (!s.ok()) return s;
  return Refresh();
}

Status TableDef::GetField(std::string_view name, Field* out) const {
  for (const Field& f : fields_) {
    if (SameName(f.Name(), name)) {
      *out = f;
      return Status();
    }
  }
  return Status::Error(kItemNotFound);
}

Status TableDef::SetName(const std::string& name) {
  if (!conn_) {
    name_ = name;
    return Status();
  }
  if (!conn_->IsOpen()) return Status::Error(kObjectInvalid);
  if (conn_->ReadOnly()) return Status::Error(kReadOnly);
  Status s = detail::RenameTable(*conn_, SchemaOf(name_, fields_, indexes_), name);
  if (!s.ok()) return s;
  // Has to come before Refresh, which looks the table up by name_.
  name_ = name;
  return Refresh();
}

Status TableDef::AppendField(const Field& f) {
  if (!conn_) {
    for (const Field& g : fields_) {
      if (SameName(g.Name(), f.Name())) return Status::Error(kObjectInCollection);
    }
    Status s = detail::CheckName(f.Name());
    if (!s.ok()) return s;
    fields_.push_back(f);
    // Positions count from 0, so the third field appended gets 2.
    fields_.back().SetOrdinalPosition(static_cast<int>(fields_.size()) - 1);
    return Status();
  }
  return ChangeStored([&](detail::Connection& c, const detail::TableSchema& t) {
    return detail::AddField(c, t, f);
  });
}

Status TableDef::DeleteField(std::string_view name) {
  if (!conn_) {
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
      if (SameName(it->Name(), name)) {
        fields_.erase(it);
        // Leaves at once, since erase has invalidated the iterator.
        return Status();
      }
    }
    return Status::Error(kItemNotFound);
  }
  return ChangeStored([&](detail::Connection& c, const detail::TableSchema& t) {
    return detail::DropField(c, t, name);
  });
}

Status TableDef::AppendIndex(const Index& index) {
  if (!conn_) {
    for (const Index& i : indexes_) {
      if (SameName(i.Name(), index.Name())) return Status::Error(kObjectInCollection);
    }
    // Tested only for a table in memory; for a stored one the decision lies with
    // detail::CreateIndex.
    if (index.Fields().empty()) return Status::Error(kNoFieldDefined);
    indexes_.push_back(index);
    return Status();
  }
  return ChangeStored([&](detail::Connection& c, const detail::TableSchema& t) {
    return detail::CreateIndex(c, t, index);
  });
}

Status TableDef::DeleteIndex(std::string_view name) {
  if (!conn_) {
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
      if (SameName(it->Name(), name)) {
        indexes_.erase(it);
        return Status();
      }
    }
    return Status::Error(kItemNotFound);
  }
  return ChangeStored([&](detail::Connection& c, const detail::TableSchema& t) {
    return detail::DropIndex(c, t, name);
  });
}

}  // namespace jet
