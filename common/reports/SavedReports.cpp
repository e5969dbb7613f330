/*
 * Saves a query's criteria as a report row under a name the user enters, looping until a name is
 * settled, the user gives up or the database fails. The FindFirst on the name decides everything
 * that follows: no match means a new row with a new GUID, a match means an edit of the row found.
 * Store then writes the fields on that current record, so nothing may move the recordset in
 * between.
 */
#include "common/reports/SavedReports.h"

#include "common/db/m_DB.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace reports {
namespace {

// The ø is spelled as its two UTF-8 bytes. The second escape ends before the "r" because that is
// no hex digit; a following digit or a to f would be read as part of it.
constexpr const char* kOverwrite =
    "Det finnes en rapport med samme navn fra f\xC3\xB8r. Skal denne overskrives?";

// The first failing step skips the rest, and s keeps its error. rGUID is set for a new row alone,
// so an overwritten report keeps its identity.
jet::Status Store(jet::Recordset& rs, bool isNew, const std::string& guid, const std::string& name,
                  const ReportSave& save) {
  jet::Status s = isNew ? rs.AddNew() : rs.Edit();
  if (s.ok() && isNew) s = rs.SetValue("rGUID", jet::Value::Text(guid));
  if (s.ok()) s = rs.SetValue("DisplayName", jet::Value::Text(name));
  if (s.ok()) s = rs.SetValue("Parameters", jet::Value::Text(save.parameters));
  if (s.ok()) s = rs.SetValue("ReportType", jet::Value::Text(save.reportType));
  if (s.ok()) s = rs.Update();
  if (!s.ok()) (void)rs.CancelUpdate();  // the save's error is the one reported
  return s;
}

}  // namespace

SaveOutcome SaveReport(jet::Recordset& rs, const ReportSave& save, ui::Prompt& prompt) {
  for (;;) {
    const std::string name = save.askName ? save.askName() : std::string();
    if (name.empty()) return SaveOutcome::kCancelled;
    // The name enters the criterion as a quoted literal, which the engine binds.
    jet::Status s = rs.FindFirst("[DisplayName] = " + jet::QuoteLiteral(name));
    if (!s.ok()) {
      prompt.MsgBox(std::to_string(s.Number()) + ": " + s.Description(), ui::kVbCritical, "");
      return SaveOutcome::kFailed;
    }
    const bool isNew = rs.NoMatch();
    if (!isNew) {
      const int answer = prompt.MsgBox(kOverwrite, ui::kVbYesNoCancel | ui::kVbQuestion, "");
      // No means "pick another name", so the loop asks again; Cancel, or any other answer but Yes,
      // ends the save with nothing changed.
      if (answer == ui::kVbNo) continue;
      if (answer != ui::kVbYes) return SaveOutcome::kCancelled;
    }
    const std::string guid = isNew ? (save.newGuid ? save.newGuid() : db::NewGUID()) : "";
    s = Store(rs, isNew, guid, name, save);
    if (!s.ok()) {
      prompt.MsgBox(std::to_string(s.Number()) + ": " + s.Description(), ui::kVbCritical, "");
      return SaveOutcome::kFailed;
    }
    if (isNew && save.addNode) save.addNode(guid, name);
    return SaveOutcome::kStored;
  }
}

}  // namespace reports
