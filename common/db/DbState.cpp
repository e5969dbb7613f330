#include "common/db/DbState.h"

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace db {

void DbState::Release() {
  for (RecordsetPtr* rs : {&rsUnits, &rsUnits2, &rsMessages, &rsGroups, &rsCustomDef, &rsCustomVal,
                           &rsReports, &rsLicense, &rsImportRules}) {
    rs->reset();
  }
  // Released for good: a failed close has nobody left to tell.
  if (DB) (void)DB->Close();
  DB.reset();
  if (WS) (void)WS->Close();
  WS.reset();
}

DbState& Db() {
  static DbState state;
  return state;
}

}  // namespace db
