#pragma once
// The manager benches' one generator of an inventory database: the schema's empty file, then
// groups and units with rows of a real PC's size (~100 software entries, the file list and the
// SMBIOS text), written with the sqlite3 library in one transaction. Needs LT_SOURCE_DIR.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/JetChecks.h"
#include "common/db/DbState.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workspace.h"
#include "resources/schema/SchemaFile.h"

namespace benchrows {

// The number of units: LT_BENCH_UNITS, else 20 000.
inline int BenchUnits() {
  const char* n = std::getenv("LT_BENCH_UNITS");
  return n != nullptr ? std::atoi(n) : 20000;
}

inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", error);
    std::exit(1);
  }
}

inline void WriteUnitRows(const std::string& path, int units, int groups) {
  std::filesystem::remove(path);
  schema::Schema s;
  std::string error;
  if (!schema::LoadSchema(std::string(LT_SOURCE_DIR).append("/resources/schema/Lumitax.schema"), &s,
                          &error) ||
      !schema::WriteDatabase(s, path, schema::WriteOptions()).ok()) {
    std::fprintf(stderr, "schema: %s\n", error.c_str());
    std::exit(1);
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, "BEGIN");
  Exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
               std::to_string(groups) +
               ") INSERT INTO Groups (gGUID, Name) SELECT '{G-' || i || '}', 'group ' || i FROM n");
  // One row per type, so that the units spread over seven types.
  const char* types =
      "('Server'),('PC'),('Portable'),('ThinClient'),('Printer'),('Network'),('VM')";
  Exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
               std::to_string(units) +
               ") INSERT INTO Tabell1 (Datamaskinnavn, UnitType, gGUID, SystemStatus, ActiveState,"
               " RegSoftware, Software, SMBios) SELECT 'pc-' || (i * 7919 % 100003),"
               " (SELECT t FROM (SELECT column1 AS t, row_number() OVER () AS r FROM (VALUES " +
               std::string(types) + ")) WHERE r = 1 + i % 7), '{G-' || (1 + i % " +
               std::to_string(groups) +
               ") || '}', 1 + i % 3, 1,"
               " replace(hex(zeroblob(100)), '00', ';Program with a long name 1.0.2 (x86)'),"
               " replace(hex(zeroblob(60)), '00', ';C:\\Program Files\\App\\app.exe;123;2024;1.0'),"
               " hex(randomblob(3000)) FROM n");
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// The manager's database state over the file, without its recordsets.
inline void OpenDb(const std::string& path) {
  db::DbState& s = db::Db();
  s = db::DbState();
  s.WS = std::make_shared<jet::Workspace>();
  std::unique_ptr<jet::Database> d;
  benchjet::Must(s.WS->OpenDatabase(path, &d));
  s.DB = std::move(d);
}

}  // namespace benchrows
