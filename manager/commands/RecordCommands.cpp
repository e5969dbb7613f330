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
#include "common/units/FieldVocabulary.h"
#include "common/units/UnitCommands.h"
#include "common/units/UnitTypeImageKey.h"
#include "manager/commands/Call.h"
#include "manager/commands/Forms.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace commands {
namespace {

std::string Res(int id) { return strings::LoadResString(strings::kManager, id); }

// Views that keep the removals a unit deletion makes until the walk's transaction committed.
class DeferredViews : public units::UnitViews {
 public:
  explicit DeferredViews(units::UnitViews& real) : real_(real) {}

  bool IsFormLoaded(std::string_view formName) const override {
    return real_.IsFormLoaded(formName);
  }
  std::string HostedFormName() const override { return real_.HostedFormName(); }
  bool SplitUnits() const override { return real_.SplitUnits(); }
  ui::KeyedTree* Tree(units::UnitTreeId id) override {
    if (real_.Tree(id) == nullptr) return nullptr;
    trees_.push_back(std::make_unique<TreeProxy>(*this, id));
    return trees_.back().get();
  }
  ui::KeyedList* List(units::UnitListId id) override {
    if (real_.List(id) == nullptr) return nullptr;
    lists_.push_back(std::make_unique<ListProxy>(*this, id));
    return lists_.back().get();
  }

  // Applies what was kept, in order.
  void Apply() {
    for (auto& step : steps_) step(real_);
    steps_.clear();
  }
  void Defer(std::function<void(units::UnitViews&)> step) { steps_.push_back(std::move(step)); }

 private:
  // Removals are kept; reads and the rarer changes go to the real view.
  class TreeProxy : public ui::KeyedTree {
   public:
    TreeProxy(DeferredViews& owner, units::UnitTreeId id) : owner_(owner), id_(id) {}
    int AddNode(const std::string& p, const std::string& k, const std::string& t,
                const std::string& i) override {
      return real()->AddNode(p, k, t, i);
    }
    int RemoveNode(const std::string& key) override {
      if (!real()->HasNode(key)) return ui::kErrElementNotFound;
      const units::UnitTreeId id = id_;
      owner_.Defer([id, key](units::UnitViews& v) {
        if (ui::KeyedTree* t = v.Tree(id)) t->RemoveNode(key);
      });
      return 0;
    }
    int MoveNode(const std::string& k, const std::string& p) override {
      return real()->MoveNode(k, p);
    }
    int SetNodeImage(const std::string& k, const std::string& i) override {
      return real()->SetNodeImage(k, i);
    }
    bool HasNode(const std::string& k) const override { return real()->HasNode(k); }
    std::string ParentKey(const std::string& k) const override { return real()->ParentKey(k); }
    long ChildCount(const std::string& k) const override { return real()->ChildCount(k); }
    void Clear() override { real()->Clear(); }
    void SetTopLevelSorted(bool s) override { real()->SetTopLevelSorted(s); }

   private:
    ui::KeyedTree* real() const { return owner_.real_.Tree(id_); }
    DeferredViews& owner_;
    units::UnitTreeId id_;
  };

  class ListProxy : public ui::KeyedList {
   public:
    ListProxy(DeferredViews& owner, units::UnitListId id) : owner_(owner), id_(id) {}
    int AddRow(const ui::ListRow& row) override { return real()->AddRow(row); }
    int RemoveRow(const std::string& key) override {
      if (!real()->HasRow(key)) return ui::kErrElementNotFound;
      const units::UnitListId id = id_;
      owner_.Defer([id, key](units::UnitViews& v) {
        if (ui::KeyedList* l = v.List(id)) l->RemoveRow(key);
      });
      return 0;
    }
    bool HasRow(const std::string& key) const override { return real()->HasRow(key); }
    int SetSmallIcon(const std::string& k, const std::string& i) override {
      return real()->SetSmallIcon(k, i);
    }
    void Clear() override { real()->Clear(); }

   private:
    ui::KeyedList* real() const { return owner_.real_.List(id_); }
    DeferredViews& owner_;
    units::UnitListId id_;
  };

  units::UnitViews& real_;
  std::vector<std::function<void(units::UnitViews&)>> steps_;
  std::vector<std::unique_ptr<TreeProxy>> trees_;
  std::vector<std::unique_ptr<ListProxy>> lists_;
};

units::UnitRecordsets Recordsets(Call& call) { return units::RecordsetsOf(*call.env.db); }

// Walks the selected items of a unit list from the last index down, in one transaction with a
// savepoint per unit: a unit whose operation fails is rolled back alone. op returns the failure
// of its unit; after, when given, runs after each selected item (found or not).
void WalkSelection(Call& call, UnitSelectionForm& list,
                   const std::function<jet::Status(const std::string& key)>& op,
                   const std::function<void(const std::string& key)>& after = {}) {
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
      if (rs == nullptr) break;
      rs->MoveFirst();
      if (rs->Eof() && rs->Bof()) break;
      std::int32_t id = 0;
      if (UnitIdOfKey(*it, &id) && rs->FindFirst("[ID] = " + std::to_string(id)).ok() &&
          !rs->NoMatch()) {
        jet::Status status = op(*it);
        if (!status.ok()) call.Fail(status.Number(), status.Description());
      }
      if (after) after(*it);
    }
    if (walk) {
      const jet::Status committed = walk->Commit();
      if (!committed.ok()) call.Fail(committed.Number(), committed.Description());
    }
  }
  main.SetMousePointer(kPointerDefault);
}

// Deletes the unit at which rsUnits stands inside the walk; its views change after the commit.
jet::Status DeleteInWalk(Call& call, DeferredViews& views, const std::string& key) {
  software::clsSWCache none;  // the real cache entry goes with the views
  const std::string id = call.Field("ID");
  jet::Status status = units::DeleteCurrentUnit(key, Recordsets(call), none, views);
  if (status.ok() && call.env.cache != nullptr) {
    software::clsSWCache* cache = call.env.cache;
    views.Defer([cache, id](units::UnitViews&) {
      if (cache->Item(id) != nullptr) cache->Remove(id);
    });
  }
  return status;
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
  if (call.env.db == nullptr || call.env.cache == nullptr) return;
  MainWindow& main = call.main();
  const bool fromDBTools = main.IsFormLoaded("frmDBTools");
  const bool listOpen = main.IsFormLoaded("frmListUnits");
  const bool duplicatesOpen = main.IsFormLoaded("frmDuplicate");
  const bool walks = !fromDBTools && (listOpen || duplicatesOpen);
  if (!walks && !call.HasCurrentUnit()) return;
  if (!fromDBTools) {
    const int answer = main.Prompt().MsgBox(Res(1426), ui::kVbYesNo | ui::kVbQuestion,
                                            call.HasCurrentUnit() ? call.Field("Datamaskinnavn")
                                                                  : main.ProgramTitle());
    if (answer != ui::kVbYes) return;
  }

  if (walks) {
    DeferredViews views(main);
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
    WalkSelection(
        call, *list, [&](const std::string& key) { return DeleteInWalk(call, views, key); },
        [&](const std::string& key) {
          if (duplicates != nullptr) walked.push_back(key);
        });
    views.Apply();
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
  if (call.env.db == nullptr) return;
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
    if (rs.EditMode() != jet::kEditNone) rs.CancelUpdate();
    call.Fail(status.Number(), status.Description());
    return;  // the tree keeps showing where the record is
  }
  const std::string id = call.Field("ID");
  if (call.env.cache != nullptr) {
    if (auto entry = call.env.cache->Item(id)) entry->gGUID = group;  // none: skipped
  }

  std::string typeKey;
  const long active = static_cast<long>(text::Val(call.Field("ActiveState")));
  const std::string image = units::UnitTypeImageKey(call.Field("UnitType"),
                                                    rs.ValueOrNull("SystemStatus"), active,
                                                    &typeKey);
  const std::string caption =
      typeKey == "unknown" ? Res(1438) : units::FieldCaption(call.Field("UnitType"));
  ui::KeyedTree* tree = call.main().Tree(units::UnitTreeId::kUnits);
  if (tree == nullptr) return;
  const std::string unitKey = id + "@dbID";
  const std::string parent = tree->ParentKey(unitKey);
  if (!parent.empty() && tree->ChildCount(parent) == 1) {
    tree->RemoveNode(parent);
  } else {
    tree->RemoveNode(unitKey);
  }
  const std::string folder = typeKey + "-" + group;
  if (!tree->HasNode(group)) return;  // the plain view has no group nodes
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
