#pragma once
// An open database file: its table definitions, recordsets and action queries.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Recordset.h"
#include "platform/jet/Status.h"
#include "platform/jet/TableDef.h"

namespace jet {

namespace detail {
class Connection;
}

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& Name() const;  // the file's path
  bool Updatable() const;
  bool IsOpen() const;
  // Closes the file; recordsets opened on it answer 3420 afterwards.
  Status Close();
  // Moves whenever another connection commits a change to the file; 0 when closed.
  std::int64_t ChangeCounter() const;

  Status GetTableDefs(std::vector<TableDef>* out) const;
  // The table of that name, without regard to case; 3265 when there is none.
  Status GetTableDef(std::string_view name, TableDef* out) const;
  TableDef CreateTableDef(std::string name) const { return TableDef(std::move(name)); }
  // 3010 when a table of that name exists; on success td is the appended table.
  Status AppendTableDef(TableDef& td);
  Status DeleteTableDef(std::string_view name);

  // A table name or a SELECT text. The default type is a table-type recordset for a table
  // name and a dynaset for a SELECT.
  Status OpenRecordset(std::string_view source, std::unique_ptr<Recordset>* out,
                       int type = kOpenDefault);
  // An UPDATE, DELETE or INSERT INTO text.
  Status Execute(std::string_view sql, long* recordsAffected = nullptr);

 private:
  friend class Workspace;
  friend class Transaction;
  friend class TableReader;
  friend class TableWriter;
  explicit Database(std::shared_ptr<detail::Connection> c);
  std::shared_ptr<detail::Connection> conn_;
  std::string name_;
};

}  // namespace jet
