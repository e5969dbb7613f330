#pragma once
// A table definition: its fields and indexes. Until it is appended to a database it only
// collects definitions; afterwards every change is made in the file at once.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Field.h"
#include "platform/jet/Index.h"
#include "platform/jet/Status.h"

namespace jet {

namespace detail {
class Connection;
struct TableSchema;
}

class TableDef {
 public:
  TableDef() = default;
  explicit TableDef(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // Renames the table when it is appended (3012 when the name is taken).
  Status SetName(const std::string& name);
  bool IsAppended() const { return conn_ != nullptr; }

  const std::vector<Field>& Fields() const { return fields_; }
  const std::vector<Index>& Indexes() const { return indexes_; }
  // The field of that name, without regard to case; 3265 when there is none.
  Status GetField(std::string_view name, Field* out) const;

  Field CreateField(std::string name, int type, int size = 0) const {
    return Field(std::move(name), type, size);
  }
  Index CreateIndex(std::string name) const { return Index(std::move(name)); }

  // A field of the same name gives 3367 before the table is appended, 3191 after.
  Status AppendField(const Field& f);
  Status DeleteField(std::string_view name);
  Status AppendIndex(const Index& index);
  Status DeleteIndex(std::string_view name);
  // Reads the definition from the file again.
  Status Refresh();

 private:
  friend class Database;
  // A change of the stored table: made on the definition as the file holds it now (another
  // program may have changed it meanwhile), then read back.
  Status ChangeStored(
      const std::function<Status(detail::Connection&, const detail::TableSchema&)>& change);
  std::string name_;
  std::vector<Field> fields_;
  std::vector<Index> indexes_;
  std::shared_ptr<detail::Connection> conn_;
};

}  // namespace jet
