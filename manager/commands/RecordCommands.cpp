#include "manager/commands/RecordCommands.h"

#include <functional>
#include <memory>
#include <vector>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/ui/KeyedTree.h"
#include "common/ui/Prompt.h"
#include "common/units/UnitCommands.h"
#include "common/units/UnitTypeImageKey.h"
#include "manager/commands/Call.h"
#include "manager/commands/Forms.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace commands {
namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

units::UnitRecordsets Recordsets(Call& call) {
  return units::RecordsetsOf(*call.env.db);
}

// Walks the selected items of a unit list from the last index down, in one transaction: op
// works on the unit of an item at which rsUnits then stands and returns its failure (it keeps
// its own savepoint, so a failing unit is rolled back alone); after, when given, runs after
// each selected item (found or not); finish, when given, runs last inside the transaction, and
// its failure rolls the whole walk back. True when the walk's changes were committed.
bool WalkSelection(Call& call, UnitSelectionForm& list,
                   const std::function<jet::Status(const std::string& key)>& op,
                   const std::function<void(const std::string& key)>& after = {},
                   const std::function<jet::Status()>& finish = {}) {
  bool committed = false;
  MainWindow& main = call.main();
  main.SetMousePointer(kPointerHourglass);
  main.DoEvents();
  {
    UpdateLock lock(main);
    jet::Recordset* rs = call.units();
    std::unique_ptr<jet::Transaction> walk;
    if (call.env.db->DB) {
      walk = std::make_unique<jet::Transaction>(*call.env.db->DB);
      if (!walk->Started().ok()) {
        call.Fail(walk->Started().Number(), walk->Started().Description());
        walk.reset();
      }
    }
    const std::vector<std::string> keys = list.ItemKeys();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      if (!list.ItemSelected(*it)) continue;
      call.key = *it;
      if (rs == nullptr || rs->RecordCount() == 0) break;
      // FindFirst searches from the first record whatever the position, so the walk's move to
      // the first record is made only where no unit was found, the one place it shows: moving
      // first for every unit reads a window of rows each time.
      std::int32_t id = 0;
      if (UnitIdOfKey(*it, &id) && rs->FindFirst("[ID] = " + std::to_string(id)).ok() &&
          !rs->NoMatch()) {
        jet::Status status = op(*it);
        if (!status.ok()) call.Fail(status.Number(), status.Description());
      } else if (const jet::Status moved = rs->MoveFirst(); !moved.ok()) {
        // An empty set ends the walk at this unit; a row that cannot be read is its failure.
        if (moved.Number() != jet::kNoCurrentRecord) call.Fail(moved.Number(), moved.Description());
        if (rs->Eof() && rs->Bof()) break;
      }
      if (after) after(*it);
    }
    jet::Status status = finish ? finish() : jet::Status();
    if (status.ok() && walk) status = walk->Commit();
    if (!status.ok()) {
      call.Fail(status.Number(), status.Description());
      if (walk) (void)walk->Rollback();  // the failed step's error is the one reported
    }
    committed = status.ok();
  }
  main.SetMousePointer(kPointerDefault);
  return committed;
}

// A unit whose row the walk deleted.
struct DeletedUnit {
  std::string key, id, uGUID;
};

// Deletes the row at which rsUnits stands in a savepoint of its own.
jet::Status DeleteRow(Call& call, const std::string& key, std::vector<DeletedUnit>* deleted) {
  jet::Transaction unit(*call.env.db->DB);
  jet::Status status = unit.Started();
  DeletedUnit d{key, call.Field("ID"), call.Field("uGUID")};
  if (status.ok()) status = call.units()->Delete();
  if (status.ok()) status = unit.Commit();
  if (status.ok()) deleted->push_back(std::move(d));
  return status;
}

// The messages and custom values of the deleted units, a few thousand units a statement, so
// that each table is read once per batch rather than once per unit: every row read is looked
// up in the batch's list, so fewer, longer lists cost less. Each uGUID is a bound parameter,
// and a batch stays well under SQLite's 32 766 of them.
jet::Status DeleteUnitRows(Call& call, const std::vector<DeletedUnit>& deleted) {
  constexpr std::size_t kBatch = 5000;
  std::vector<std::string> lists;
  std::size_t inList = 0;
  for (const DeletedUnit& d : deleted) {
    if (d.uGUID.empty()) continue;  // names no unit: it must not take others' rows
    if (inList % kBatch == 0) lists.emplace_back();
    lists.back() += (lists.back().empty() ? "" : ", ") + jet::QuoteLiteral(d.uGUID);
    ++inList;
  }
  for (const std::string& in : lists) {
    for (const char* table : {"Messages", "CustomVal"}) {
      const jet::Status status = call.env.db->DB->Execute(std::string("DELETE FROM ") + table +
                                                          " WHERE uGUID IN (" + in + ")");
      if (!status.ok()) return status;
    }
  }
  return jet::Status();
}

// What the deleted units leave in the views: nodes, list rows, software cache entries.
void ForgetUnits(Call& call, const std::vector<DeletedUnit>& deleted) {
  MainWindow& main = call.main();
  for (const DeletedUnit& d : deleted) {
    if (call.env.cache->Item(d.id) != nullptr) call.env.cache->Remove(d.id);
    for (units::UnitTreeId t : {units::UnitTreeId::kRecent, units::UnitTreeId::kUnits}) {
      if (ui::KeyedTree* tree = main.Tree(t)) tree->RemoveNode(d.key);
    }
    for (const auto& [form, id] : {std::pair{"frmListUnits", units::UnitListId::kListUnits},
                                   std::pair{"frmReport3", units::UnitListId::kReport3}}) {
      if (!main.IsFormLoaded(form)) continue;
      if (ui::KeyedList* list = main.List(id)) list->RemoveRow(d.key);
    }
  }
}

void ReopenWhole(Call& call, const char* sql, db::RecordsetPtr& global) {
  if (!call.env.db->DB) return;
  std::unique_ptr<jet::Recordset> rs;
  const jet::Status status = call.env.db->DB->OpenRecordset(sql, &rs, jet::kOpenDynaset);
  if (status.ok()) {
    global = std::move(rs);
  } else {
    call.Fail(status.Number(), status.Description());
  }
}

}  // namespace

void DeleteRecord(Call& call) {
  if (call.env.db == nullptr || !call.env.db->DB || call.env.cache == nullptr) return;
  MainWindow& main = call.main();
  const bool fromDBTools = main.IsFormLoaded("frmDBTools");
  const bool listOpen = main.IsFormLoaded("frmListUnits");
  const bool duplicatesOpen = main.IsFormLoaded("frmDuplicate");
  const bool walks = !fromDBTools && (listOpen || duplicatesOpen);
  if (!walks && !call.HasCurrentUnit()) return;
  if (!fromDBTools) {
    const int answer = main.Prompt().MsgBox(
        Res(1426), ui::kVbYesNo | ui::kVbQuestion,
        call.HasCurrentUnit() ? call.Field("Datamaskinnavn") : main.ProgramTitle());
    if (answer != ui::kVbYes) return;
  }

  if (walks) {
    UnitSelectionForm* list = nullptr;
    DuplicateForm* duplicates = nullptr;
    if (listOpen) {
      list = call.FormAs<UnitSelectionForm>("frmListUnits");
    } else {
      duplicates = call.FormAs<DuplicateForm>("frmDuplicate");
      list = duplicates;
    }
    if (list == nullptr) return;
    std::vector<std::string> walked;
    std::vector<DeletedUnit> deleted;
    const bool committed = WalkSelection(
        call, *list, [&](const std::string& key) { return DeleteRow(call, key, &deleted); },
        [&](const std::string& key) {
          if (duplicates != nullptr) walked.push_back(key);
        },
        [&] { return DeleteUnitRows(call, deleted); });
    if (committed) ForgetUnits(call, deleted);  // the views change after the commit
    for (const std::string& key : walked) duplicates->RemoveItem(key);
  } else {
    const jet::Status status =
        units::DeleteCurrentUnit(call.key, Recordsets(call), *call.env.cache, main);
    if (!status.ok()) call.Fail(status.Number(), status.Description());
  }

  ReopenWhole(call, db::kSqlMessages, call.env.db->rsMessages);
  ReopenWhole(call, db::kSqlCustomVal, call.env.db->rsCustomVal);
  if (auto* dup = call.LoadedAs<DuplicateForm>("frmDuplicate")) dup->Command1_Click();
}

void ChangeUnitTypeCmd(Call& call) {
  if (call.env.db == nullptr || !call.env.db->DB) return;
  MainWindow& main = call.main();
  if (main.IsFormLoaded("frmListUnits")) {
    auto* list = call.FormAs<UnitSelectionForm>("frmListUnits");
    if (list == nullptr) return;
    WalkSelection(call, *list, [&](const std::string& key) {
      // A savepoint per unit inside the walk's transaction.
      jet::Transaction unit(*call.env.db->DB);
      jet::Status status = unit.Started();
      if (status.ok()) status = units::ChangeUnitType(call.text, key, Recordsets(call), main);
      if (status.ok()) status = unit.Commit();
      return status;
    });
    return;
  }
  if (!call.HasCurrentUnit()) return;
  const jet::Status status = units::ChangeUnitType(call.text, call.key, Recordsets(call), main);
  if (!status.ok()) call.Fail(status.Number(), status.Description());
}

void MoveToGroup(Call& call) {
  if (!call.HasCurrentUnit()) return;
  auto* chooser = call.FormAs<BrowseTreeviewForm>("frmBrowseTreeview");
  if (chooser == nullptr) return;
  call.main().ShowModal(*dynamic_cast<ctlhost::Form*>(chooser), false);
  const std::string group = chooser->SelectedKey();
  if (group.empty()) return;
  if (call.env.editGroupKey != nullptr) *call.env.editGroupKey = group;

  jet::Recordset& rs = *call.units();
  jet::Status status = rs.Edit();
  if (status.ok()) status = rs.SetValue("gGUID", jet::Value(group));
  if (status.ok()) status = rs.Update();
  if (!status.ok()) {
    // The failed step's error is the one reported.
    if (rs.EditMode() != jet::kEditNone) (void)rs.CancelUpdate();
    call.Fail(status.Number(), status.Description());
    return;  // the tree keeps showing where the record is
  }
  const std::string id = call.Field("ID");
  if (call.env.cache != nullptr) {
    if (auto entry = call.env.cache->Item(id)) entry->gGUID = group;  // none: skipped
  }

  std::string typeKey, image, nameCaption, caption;
  const long active = static_cast<long>(text::Val(call.Field("ActiveState")));
  units::UnitTypeImageKey(call.Field("UnitType"), image, typeKey, nameCaption,
                          rs.ValueOrNull("SystemStatus"), caption, active);
  ui::KeyedTree* tree = call.main().Tree(units::UnitTreeId::kUnits);
  if (tree == nullptr) return;
  const std::string unitKey = id + "@dbID";
  if (tree->HasNode(unitKey)) {
    const std::string parent = tree->ParentKey(unitKey);
    // The plain view: the unit at the top level, no group nodes; the tree stays as it was.
    if (parent.empty()) return;
    if (tree->ChildCount(parent) == 1) {
      tree->RemoveNode(parent);
    } else {
      tree->RemoveNode(unitKey);
    }
  }
  const std::string folder = typeKey + "-" + group;
  if (!tree->HasNode(group)) return;
  tree->AddNode(group, folder, caption, typeKey);  // an existing folder stays
  const int added = tree->AddNode(folder, unitKey, call.Field("Datamaskinnavn"), image);
  if (added != 0) call.Fail(added, unitKey);
}

void DeleteGroup(Call& call) {
  MainWindow& main = call.main();
  ui::KeyedTree* tree = main.Tree(units::UnitTreeId::kUnits);
  if (tree == nullptr || call.key.empty() || !tree->HasNode(call.key)) return;
  bool members = tree->ChildCount(call.key) > 0;
  // A stale tree may show an empty group that units still name.
  if (!members && call.env.db != nullptr && call.env.db->DB) {
    std::unique_ptr<jet::Recordset> rs;
    const jet::Status status = call.env.db->DB->OpenRecordset(
        "SELECT ID FROM Tabell1 WHERE gGUID = " + jet::QuoteLiteral(call.key), &rs,
        jet::kOpenDynaset);
    if (!status.ok()) {
      call.Fail(status.Number(), status.Description());
      return;
    }
    members = !(rs->Eof() && rs->Bof());
  }
  if (members) {
    main.Prompt().MsgBox("Du kan ikke sletter gruppe med medlemmer. Flytt disse først",
                         ui::kVbOkOnly | ui::kVbExclamation, main.ProgramTitle());
    return;
  }
  tree->RemoveNode(call.key);
  if (call.env.db == nullptr || !call.env.db->rsGroups) return;
  jet::Recordset& groups = *call.env.db->rsGroups;
  jet::Status status = groups.FindFirst("[gGUID] = " + jet::QuoteLiteral(call.key));
  if (status.ok() && !groups.NoMatch()) status = groups.Delete();
  if (!status.ok()) call.Fail(status.Number(), status.Description());
}

void DeleteReport(Call& call) {
  MainWindow& main = call.main();
  const std::string node = main.SelectedMenuKey();
  if (node.empty() || call.env.db == nullptr || !call.env.db->rsReports) return;
  jet::Recordset& reports = *call.env.db->rsReports;
  jet::Status status = reports.FindFirst("[rGUID] = " + jet::QuoteLiteral(node));
  if (!status.ok()) {
    call.Fail(status.Number(), status.Description());
    return;
  }
  if (reports.NoMatch()) return;
  if (main.Prompt().MsgBox(Res(1706), ui::kVbYesNo | ui::kVbQuestion, Res(1705)) != ui::kVbYes) {
    return;
  }
  status = reports.Delete();
  if (!status.ok()) {
    call.Fail(status.Number(), status.Description());
    return;
  }
  main.RemoveMenuNode(node);
}

}  // namespace commands
