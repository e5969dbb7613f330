#pragma once
// A current-schema inventory database in a temporary folder, opened into the manager's one
// database state as the main window leaves it (workspace, database, the recordsets the
// software windows use); units, groups and agreements are added with dbtest::AddRows.

#include <memory>
#include <string>

#include "common/db/DbState.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace swtest {

class SoftwareDb {
 public:
  SoftwareDb() : path_((dir_.path() / "inventory.mdb").string()) { dbtest::WriteFixture(path_, 0); }
  ~SoftwareDb() { Close(); }

  void Open() {
    db::DbState& s = db::Db();
    s.DatabasePath = path_;
    s.DatabaseFolder = dir_.path().string() + "/";
    s.WS = std::make_shared<jet::Workspace>();
    std::unique_ptr<jet::Database> database;
    ASSERT_TRUE(s.WS->OpenDatabase(path_, &database).ok());
    s.DB = std::move(database);
    auto open = [&](const char* sql, db::RecordsetPtr& rs) {
      std::unique_ptr<jet::Recordset> r;
      ASSERT_TRUE(s.DB->OpenRecordset(sql, &r, jet::kOpenDynaset).ok()) << sql;
      rs = std::move(r);
    };
    open(db::kSqlUnits, s.rsUnits);
    open(db::kSqlUnits, s.rsUnits2);
    open(db::kSqlGroups, s.rsGroups);
    open(db::kSqlLicense, s.rsLicense);
  }
  void Close() {
    db::Db().Release();
    db::Db() = db::DbState();
  }
  // Rows of Tabell1 may give their ID: the counter takes it afterwards.
  void Add(const std::string& table, std::vector<dbtest::Row> rows) {
    std::vector<std::string> ids;
    for (dbtest::Row& row : rows) {
      auto id = row.find("ID");
      if (table != "Tabell1" || id == row.end()) continue;
      ids.push_back(id->second.ToText());
      row["uGUID"] = "{U-" + ids.back() + "}";
      row.erase(id);
    }
    dbtest::AddRows(path_, table, rows);
    for (const std::string& id : ids) {
      Sql("UPDATE Tabell1 SET ID=" + id + " WHERE uGUID='{U-" + id + "}'");
    }
  }
  // The sqlite3 shell's answer, trimmed.
  std::string Sql(const std::string& query) const {
    std::string out = testsupport::RunCommand("sqlite3 '" + path_ + "' \"" + query + "\"");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  const std::string& path() const { return path_; }
  const std::filesystem::path& folder() const { return dir_.path(); }

 private:
  testsupport::TempDir dir_;
  std::string path_;
};

}  // namespace swtest
