#include "manager/tools/m_Tools.h"

#include <memory>
#include <string>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/db/m_Manager.h"
#include "common/strings/StringTables.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace tools {
namespace {

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

void ShowError(db::DbShell& shell, const jet::Status& s) {
  shell.Prompt().MsgBox(std::to_string(s.Number()) + "\r" + s.Description(), ui::kVbCritical,
                        shell.ProgramTitle());
}

// Rows of the table whose key column is Null or empty get a new GUID.
jet::Status MendKeys(jet::Database& database, const char* table, const char* column) {
  std::unique_ptr<jet::Recordset> rs;
  const std::string c = std::string(column);
  jet::Status s = database.OpenRecordset(
      std::string("SELECT * FROM ") + table + " WHERE " + c + " IS NULL OR " + c + " = ''", &rs);
  for (; s.ok() && !rs->Eof(); s = rs->MoveNext()) {
    if (!(s = rs->Edit()).ok() || !(s = rs->SetValue(c, jet::Value(db::NewGUID()))).ok() ||
        !(s = rs->Update()).ok())
      break;
  }
  if (rs) (void)rs->Close();  // closed for good: nothing is left to undo
  return s;
}

struct Step {
  const char* sql;    // a DELETE, or null for a key mend
  const char* table;  // of the mend
  const char* column;
};

constexpr Step kSteps[] = {
    {"DELETE FROM Messages WHERE Message IS NULL OR Message = '' OR uGUID IS NULL OR "
     "uGUID = ''",
     nullptr, nullptr},
    {"DELETE FROM CustomVal WHERE uGUID IS NULL OR uGUID = ''", nullptr, nullptr},
    {nullptr, "Groups", "gGUID"},
    {nullptr, "Tabell1", "uGUID"},
};

}  // namespace

bool CompactOpenDatabase(db::DbShell& shell, const BusyPointer& mainPointer) {
  db::DbState& state = db::Db();
  if (state.DatabasePath.empty()) {
    std::string path;
    db::OpenDatabase(path, shell);
    if (state.DatabasePath.empty()) return false;
  }
  const std::string p = state.DatabasePath;
  // Asked before closing: nothing may run on a closed database while the box waits.
  const bool yes = shell.Prompt().MsgBox(Res(608), ui::kVbYesNo | ui::kVbQuestion,
                                         shell.ProgramTitle()) == ui::kVbYes;
  state.Release();
  bool done = false;
  if (yes) {
    if (mainPointer) mainPointer(true);
    const jet::Status s = db::CompactDatabaseFile(p);
    if (mainPointer) mainPointer(false);
    if (s.ok()) {
      done = true;
      shell.Prompt().MsgBox(Res(607), ui::kVbInformation, shell.ProgramTitle());
    } else {
      ShowError(shell, s);
    }
  }
  std::string reopen = p;
  db::OpenDatabase(reopen, shell);
  return done;
}

bool VerifyOpenDatabase(db::DbShell& shell, const BusyPointer& pagePointer) {
  db::DbState& state = db::Db();
  if (!state.DB) return false;
  if (pagePointer) pagePointer(true);
  bool allPassed = true;
  for (const Step& step : kSteps) {
    jet::Transaction t(*state.DB);
    jet::Status s = t.Started();
    if (s.ok())
      s = step.sql ? state.DB->Execute(step.sql) : MendKeys(*state.DB, step.table, step.column);
    if (s.ok()) s = t.Commit();
    if (!s.ok()) {
      (void)t.Rollback();  // the failed step's error is the one reported
      allPassed = false;
      if (pagePointer) pagePointer(false);
      ShowError(shell, s);
      if (pagePointer) pagePointer(true);
    }
  }
  // The global recordsets show the rows as they now are.
  for (db::RecordsetPtr* rs :
       {&state.rsMessages, &state.rsCustomVal, &state.rsGroups, &state.rsUnits, &state.rsUnits2})
    if (*rs) (void)(*rs)->Requery();  // one that fails keeps its rows, as at the database's open
  if (pagePointer) pagePointer(false);
  if (allPassed) shell.Prompt().MsgBox(Res(1465), ui::kVbInformation, shell.ProgramTitle());
  return allPassed;
}

}  // namespace tools
