#pragma once
// Small helpers for the database layer's tests: a fresh database with a units-like table.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/jet/Workspace.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace jettest {

// Creates path as an empty database and a table "Tabell1" with a counter "ID" and the text
// fields given (each text(255), empty text allowed).
inline jet::Status MakeUnits(jet::Workspace& ws, const std::string& path,
                             std::initializer_list<const char*> textFields,
                             std::unique_ptr<jet::Database>* db) {
  jet::Status s = ws.CreateDatabase(path, db);
  if (!s.ok()) return s;
  jet::TableDef td = (*db)->CreateTableDef("Tabell1");
  for (const char* name : textFields) {
    jet::Field f = td.CreateField(name, jet::kText, 255);
    f.SetAllowZeroLength(true);
    s = td.AppendField(f);
    if (!s.ok()) return s;
  }
  jet::Field id = td.CreateField("ID", jet::kLong);
  id.SetAttributes(id.Attributes() | jet::kAutoIncrField);
  s = td.AppendField(id);
  if (!s.ok()) return s;
  return (*db)->AppendTableDef(td);
}

// Adds one row with the given values for the first fields.
inline jet::Status AddRow(jet::Recordset& rs, std::initializer_list<jet::Value> values) {
  jet::Status s = rs.AddNew();
  int i = 0;
  for (const jet::Value& v : values) {
    if (s.ok()) s = rs.SetValue(i++, v);
  }
  if (s.ok()) s = rs.Update();
  return s;
}

using testsupport::Child;

// True when the stock sqlite3 shell is installed (Debian package sqlite3).
inline bool HaveShell() {
  int status = -1;
  testsupport::RunCommand("sqlite3 -version >/dev/null 2>&1", &status);
  return status == 0;
}

}  // namespace jettest
