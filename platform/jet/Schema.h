#pragma once
// Table definitions in the file: reading them from SQLite's schema and the layer's own
// metadata table, and the DDL that creates, alters, renames and drops them. Internal.
//
// Types are declared so that the stock shell reads the file and the engine's type comes back
// from the declaration: text(n) VARCHAR(n), memo LONGTEXT, long INTEGER, counter INTEGER
// PRIMARY KEY AUTOINCREMENT, and so on. What SQLite cannot hold (allow-zero-length, the
// engine's index names and flags) lies in "_jet_fields" and "_jet_indexes".

#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Field.h"
#include "platform/jet/Index.h"
#include "platform/jet/Status.h"
#include "platform/jet/Value.h"

namespace jet::detail {

class Connection;

struct TableSchema {
  std::string name;
  std::vector<Field> fields;
  std::vector<Index> indexes;
  // Index of the field of that name (without regard to case), or -1.
  int FindField(std::string_view fieldName) const;
  int CounterField() const;
};

// Table names of the file, in creation order, without SQLite's and the layer's own tables.
Status ListTables(const Connection& c, std::vector<std::string>* out);
// The stored name of a table, found without regard to case; kItemNotFound when there is none.
Status FindTable(const Connection& c, std::string_view name, std::string* exact);
// kItemNotFound when the table does not exist.
Status LoadTable(const Connection& c, std::string_view name, TableSchema* out);

// A name the engine accepts for a table, field or index; 3125 otherwise.
Status CheckName(std::string_view name);

Status CreateTable(Connection& c, const TableSchema& t);
Status AddField(Connection& c, const TableSchema& t, const Field& f);
Status DropField(Connection& c, const TableSchema& t, std::string_view field);
Status CreateIndex(Connection& c, const TableSchema& t, const Index& index);
Status DropIndex(Connection& c, const TableSchema& t, std::string_view index);
Status RenameTable(Connection& c, const TableSchema& t, const std::string& newName);
Status DropTable(Connection& c, std::string_view name);

// A field's default as the value of a new row (Null when there is none).
Value DefaultAsValue(const Field& f);

}  // namespace jet::detail
