#pragma once
// The manager's open inventory database, held in one object: the file's path and folder, the
// workspace, the database and the nine recordsets that every window of the manager reads and
// writes. OpenDatabase fills it (m_DB.h); reach it through Db().
//
// The recordsets are shared: code that keeps a copy of one keeps that object when
// RequeryRecordsets or the import-rule engine replaces the member. Replacing DB closes the
// file it held, so recordsets kept from an earlier database then answer 3420.

#include <memory>
#include <string>

namespace jet {
class Workspace;
class Database;
class Recordset;
}  // namespace jet

namespace db {

using RecordsetPtr = std::shared_ptr<jet::Recordset>;

// The SQL texts of the nine recordsets, in the order in which they are opened.
inline constexpr const char* kSqlUnits = "SELECT * FROM Tabell1";
inline constexpr const char* kSqlMessages = "SELECT * FROM Messages Order by Date";
inline constexpr const char* kMessagesOrder = "Order by Date";  // kSqlMessages' order
inline constexpr const char* kSqlGroups = "SELECT * FROM Groups";
inline constexpr const char* kSqlCustomDef = "SELECT * FROM CustomDef";
inline constexpr const char* kSqlCustomVal = "SELECT * FROM CustomVal";
inline constexpr const char* kSqlReports = "SELECT * FROM Reports";
inline constexpr const char* kSqlLicense = "SELECT * FROM License";
inline constexpr const char* kSqlImportRules =
    "SELECT * FROM ImportRules Order by ImportRules.Order";

struct DbState {
  // Full path of the open database file; empty until one has been opened.
  std::string DatabasePath;
  // DatabasePath up to and including its last "/"; empty when it has none.
  std::string DatabaseFolder;

  std::shared_ptr<jet::Workspace> WS;
  std::shared_ptr<jet::Database> DB;

  RecordsetPtr rsUnits;
  RecordsetPtr rsUnits2;
  RecordsetPtr rsMessages;
  RecordsetPtr rsGroups;
  RecordsetPtr rsCustomDef;
  RecordsetPtr rsCustomVal;
  RecordsetPtr rsReports;
  RecordsetPtr rsLicense;
  RecordsetPtr rsImportRules;
  // The "Order by" clause rsMessages was opened with, for lists that read some of the same
  // messages through a query of their own; empty until a database is open.
  std::string messagesOrder;

  // Lets go of the recordsets, the database and the workspace, so that no connection of this
  // process holds the file (before it is compacted); the path and folder stay.
  void Release();
};

// The manager's one database state.
DbState& Db();

}  // namespace db
