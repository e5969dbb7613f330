/*
 * Reads and writes one unit's custom values and note through a recordset opened on its uGUID.
 * Loading turns a Null into an absent value, which keeps it distinct from an empty text. Saving
 * starts the transaction first, looks the row up inside it, then edits that row or adds one, and
 * commits last.
 */
#include "manager/forms/frmHardwareValues.h"

#include <memory>

#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace manager {

namespace {

std::string Criteria(const std::string& uGUID) {
  return "SELECT * FROM CustomVal WHERE [uGUID] = " + jet::QuoteLiteral(uGUID);
}

std::optional<std::string> Held(const jet::Recordset& rs, const std::string& column) {
  const jet::Value v = rs.ValueOrNull(column);
  if (v.IsNull()) return std::nullopt;
  return v.ToText();
}

}  // namespace

std::string CustomValueColumn(int index) {
  return "CustomValue" + std::to_string(index);
}

jet::Status LoadCustomValues(jet::Database& db, const std::string& uGUID, CustomValues* out) {
  *out = {};
  std::unique_ptr<jet::Recordset> rs;
  if (jet::Status s = db.OpenRecordset(Criteria(uGUID), &rs); !s) return s;
  // A unit without a row is a success too; the caller recognises it by found staying false.
  if (rs->Eof()) return {};
  out->found = true;
  for (int i = 0; i < kCustomValueCount; ++i) out->values[i] = Held(*rs, CustomValueColumn(i));
  out->note = Held(*rs, "CustomInfo");
  return {};
}

jet::Status SaveCustomValues(jet::Database& db, const std::string& uGUID,
                             const CustomEdits& edits) {
  jet::Transaction tx(db);
  if (!tx.Started()) return tx.Started();
  std::unique_ptr<jet::Recordset> rs;
  // Steps after the transaction has started fail through here, so an AddNew or Edit still open is
  // cancelled before the recordset is released.
  auto fail = [&](jet::Status s) {
    // The failed step's error is the one reported.
    if (rs && rs->EditMode() != jet::kEditNone) (void)rs->CancelUpdate();
    return s;
  };
  if (jet::Status s = db.OpenRecordset(Criteria(uGUID), &rs); !s) return fail(s);
  const bool isNew = rs->Eof();
  if (jet::Status s = isNew ? rs->AddNew() : rs->Edit(); !s) return fail(s);
  // A new row must carry the uGUID, or the next load's query would not find it.
  if (isNew) {
    if (jet::Status s = rs->SetValue("uGUID", jet::Value::Text(uGUID)); !s) return fail(s);
  }
  // A value not changed since it was shown is left as stored, whoever wrote it meanwhile.
  for (int i = 0; i < kCustomValueCount; ++i) {
    if (!edits.changed[i]) continue;
    if (jet::Status s = rs->SetValue(CustomValueColumn(i), jet::Value::Text(edits.values[i])); !s)
      return fail(s);
  }
  if (edits.note) {
    if (jet::Status s = rs->SetValue("CustomInfo", jet::Value::Text(*edits.note)); !s)
      return fail(s);
  }
  if (jet::Status s = rs->Update(); !s) return fail(s);
  rs.reset();
  if (jet::Status s = tx.Commit(); !s) return fail(s);
  return {};
}

}  // namespace manager
