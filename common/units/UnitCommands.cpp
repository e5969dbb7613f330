#include "common/units/UnitCommands.h"

#include <string_view>
#include <utility>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/units/UnitTypeImageKey.h"
#include "common/units/UnitViews.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace units {
namespace {

// The hosted forms whose lists show a unit's type-state icon.
constexpr std::pair<std::string_view, UnitListId> kIconLists[] = {
    {"frmReport3", UnitListId::kReport3},
    {"frmReport", UnitListId::kReport},
    {"frmSoftTotal", UnitListId::kSoftTotal},
    {"frmSoftTotalInst", UnitListId::kSoftTotalInst},
};

// The entries of the change-type menu: caption string, UnitType written, folder key.
struct ChangeType {
  int stringId;
  const char* unitType;
  const char* typeKey;
};

constexpr ChangeType kChangeTypes[] = {
    {1434, "Server", "server"},     {1433, "PC", "workstation"},
    {1440, "Portable", "portable"}, {1447, "ThinClient", "thinclient"},
    {1436, "Printer", "printer"},   {1437, "Network", "network"},
    {1438, "Unknown", "unknown"},   {1455, "VM", "vm"},
    {1456, "IP-Phone", "ip-phone"}, {1457, "PDA", "pda"},
};

std::string TextOf(const jet::Recordset& rs, std::string_view column) {
  return rs.ValueOrNull(column).ToText();
}

// Deletes the rows of a table that belong to the unit, in one statement.
jet::Status DeleteUnitRows(jet::Database& db, const char* table, const std::string& uGUID) {
  return db.Execute(std::string("DELETE FROM ") + table +
                    " WHERE uGUID = " + jet::QuoteLiteral(uGUID));
}

// Opens a recordset on the unit's rows in place of the global; the old one stays on failure.
void ReopenOnUnit(jet::Database& db, const char* table, const std::string& uGUID,
                  std::shared_ptr<jet::Recordset>* global) {
  if (global == nullptr) return;
  std::unique_ptr<jet::Recordset> rs;
  const std::string sql =
      std::string("SELECT * FROM ") + table + " Where uGUID = " + jet::QuoteLiteral(uGUID);
  if (db.OpenRecordset(sql, &rs, jet::kOpenDynaset).ok()) *global = std::move(rs);
}

}  // namespace

UnitRecordsets RecordsetsOf(db::DbState& state) {
  return {state.DB.get(), &state.rsUnits, &state.rsMessages, &state.rsCustomVal};
}

jet::Status DeleteCurrentUnit(const std::string& key, const UnitRecordsets& data,
                              software::clsSWCache& cache, UnitViews& views) {
  if (data.DB == nullptr || data.rsUnits == nullptr || *data.rsUnits == nullptr) {
    return jet::Status::Error(jet::kObjectInvalid);
  }
  jet::Recordset& units = **data.rsUnits;
  if (units.Eof() || units.Bof()) return jet::Status::Error(jet::kNoCurrentRecord);
  const std::string uGUID = TextOf(units, "uGUID");
  const std::string id = TextOf(units, "ID");

  // One transaction: the unit's row first, so that a row another user holds keeps the others
  // too; a failure at any row keeps them all.
  jet::Transaction tx(*data.DB);
  jet::Status status = tx.Started();
  if (status.ok()) status = units.Delete();
  // An empty uGUID names no unit: it must not take the rows of other units without one.
  if (status.ok() && !uGUID.empty()) status = DeleteUnitRows(*data.DB, "Messages", uGUID);
  if (status.ok() && !uGUID.empty()) status = DeleteUnitRows(*data.DB, "CustomVal", uGUID);
  if (status.ok()) status = tx.Commit();
  if (!status.ok()) {
    (void)tx.Rollback();  // the step's error is the one reported
    return status;
  }
  if (!uGUID.empty()) {
    ReopenOnUnit(*data.DB, "Messages", uGUID, data.rsMessages);
    ReopenOnUnit(*data.DB, "CustomVal", uGUID, data.rsCustomVal);
  }

  if (cache.Item(id) != nullptr) cache.Remove(id);
  for (UnitTreeId t : {UnitTreeId::kRecent, UnitTreeId::kUnits}) {
    if (ui::KeyedTree* tree = views.Tree(t)) tree->RemoveNode(key);  // its folder stays
  }
  if (views.IsFormLoaded("frmListUnits")) {
    if (ui::KeyedList* list = views.List(UnitListId::kListUnits)) list->RemoveRow(key);
  }
  if (views.IsFormLoaded("frmReport3")) {
    if (ui::KeyedList* list = views.List(UnitListId::kReport3)) list->RemoveRow(key);
  }
  return jet::Status();
}

jet::Status ChangeUnitType(const std::string& caption, const std::string& key,
                           const UnitRecordsets& data, UnitViews& views) {
  if (data.rsUnits == nullptr || *data.rsUnits == nullptr) {
    return jet::Status::Error(jet::kObjectInvalid);
  }
  jet::Recordset& units = **data.rsUnits;
  const ChangeType* row = nullptr;
  for (const ChangeType& t : kChangeTypes) {
    if (strings::LoadResString(strings::kManager, t.stringId) == caption) {
      row = &t;
      break;
    }
  }
  if (row == nullptr) return jet::Status::Error(jet::kInvalidArgument);

  jet::Status status = units.Edit();
  if (status.ok()) status = units.SetValue("UnitType", jet::Value(row->unitType));
  if (status.ok()) status = units.Update();
  if (!status.ok()) {
    if (units.EditMode() != jet::kEditNone) (void)units.CancelUpdate();  // status says why
    return status;  // the node stays where the stored type has it
  }

  const long activeState = static_cast<long>(text::Val(TextOf(units, "ActiveState")));
  const std::string image =
      UnitTypeImageKey(TextOf(units, "UnitType"), units.ValueOrNull("SystemStatus"), activeState);
  const std::string unitKey = TextOf(units, "ID") + "@dbID";

  ui::KeyedTree* tree = views.Tree(UnitTreeId::kUnits);
  if (tree != nullptr && views.SplitUnits()) {
    const std::string group = tree->ParentKey(tree->ParentKey(key));
    const std::string folder = tree->ParentKey(unitKey);
    if (!group.empty() && !folder.empty()) {
      if (tree->ChildCount(folder) == 1) {
        tree->RemoveNode(folder);
      } else {
        tree->RemoveNode(unitKey);
      }
      const std::string target =
          group == "Root" ? std::string(row->typeKey) : std::string(row->typeKey) + "-" + group;
      tree->AddNode(group, target, caption, row->typeKey);  // an existing folder is used
      tree->AddNode(target, unitKey, TextOf(units, "Datamaskinnavn"), image);
    }
  }
  for (UnitTreeId t : {UnitTreeId::kUnits, UnitTreeId::kRecent}) {
    if (ui::KeyedTree* view = views.Tree(t)) view->SetNodeImage(key, image);
  }
  if (views.IsFormLoaded("frmFind")) {
    if (ui::KeyedTree* found = views.Tree(UnitTreeId::kFindResults)) {
      found->SetNodeImage(key, image);
    }
  }

  const std::string hosted = views.HostedFormName();
  if (hosted == "frmListUnits") {
    if (ui::KeyedList* list = views.List(UnitListId::kListUnits)) list->RemoveRow(key);
  } else {
    for (const auto& [form, id] : kIconLists) {
      if (hosted != form) continue;
      if (ui::KeyedList* rows = views.List(id)) rows->SetSmallIcon(key, image);
    }
  }
  return jet::Status();
}

}  // namespace units
