#include "manager/forms/frmHardwareValues.h"

#include <memory>

#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace manager {

namespace {

std::string Criteria(const std::string& uGUID) {
  return "SELECT * FROM CustomVal WHERE [uGUID] = " + jet::QuoteLiteral(uGUID);
}

void ReadRow(const jet::Recordset& rs, CustomValues* out) {
  out->found = true;
  for (int i = 0; i < kCustomValueCount; ++i)
    out->values[i] = rs.ValueOrNull(CustomValueColumn(i)).ToText();
  out->note = rs.ValueOrNull("CustomInfo").ToText();
}

}  // namespace

std::string CustomValueColumn(int index) {
  return "CustomValue" + std::to_string(index);
}

jet::Status LoadCustomValues(jet::Database& db, const std::string& uGUID, CustomValues* out) {
  *out = {};
  std::unique_ptr<jet::Recordset> rs;
  if (jet::Status s = db.OpenRecordset(Criteria(uGUID), &rs); !s) return s;
  if (!rs->Eof()) ReadRow(*rs, out);
  return {};
}

SaveResult SaveCustomValues(jet::Database& db, const std::string& uGUID, const CustomValues& loaded,
                            const CustomEdits& edits, const ConflictQuestion& ask,
                            CustomValues* stored, jet::Status* status) {
  *status = {};
  jet::Transaction tx(db);
  if (!tx.Started()) {
    *status = tx.Started();
    return SaveResult::kFailed;
  }
  std::unique_ptr<jet::Recordset> rs;
  auto fail = [&](jet::Status s) {
    // The failed step's error is the one reported.
    if (rs && rs->EditMode() != jet::kEditNone) (void)rs->CancelUpdate();
    *status = std::move(s);
    return SaveResult::kFailed;
  };
  if (jet::Status s = db.OpenRecordset(Criteria(uGUID), &rs); !s) return fail(s);
  const bool isNew = rs->Eof();
  *stored = {};
  if (!isNew) {
    ReadRow(*rs, stored);
    std::vector<int> conflicts;
    for (int i = 0; i < kCustomValueCount; ++i)
      if (edits.changed[i] && stored->values[i] != loaded.values[i]) conflicts.push_back(i);
    if (edits.noteChanged && stored->note != loaded.note) conflicts.push_back(kNoteField);
    if (!conflicts.empty() && !(ask && ask(conflicts, *stored))) return SaveResult::kReloaded;
  }
  if (jet::Status s = isNew ? rs->AddNew() : rs->Edit(); !s) return fail(s);
  if (isNew) {
    if (jet::Status s = rs->SetValue("uGUID", jet::Value::Text(uGUID)); !s) return fail(s);
  }
  for (int i = 0; i < kCustomValueCount; ++i) {
    if (!edits.changed[i]) continue;
    if (jet::Status s = rs->SetValue(CustomValueColumn(i), jet::Value::Text(edits.values[i])); !s)
      return fail(s);
  }
  if (edits.noteChanged || isNew) {
    if (jet::Status s = rs->SetValue("CustomInfo", jet::Value::Text(edits.note)); !s)
      return fail(s);
  }
  if (jet::Status s = rs->Update(); !s) return fail(s);
  rs.reset();
  if (jet::Status s = tx.Commit(); !s) return fail(s);
  return SaveResult::kSaved;
}

}  // namespace manager
