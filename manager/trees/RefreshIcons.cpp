/*
 * Works out the icon of each unit from its type, status and active state and corrects it where the
 * main window shows it. RefreshIcons narrows rsUnits2 to four fields, walks it once and compares
 * each row's image with the unit tree, the recent tree and the hosted window's list. After the
 * walk the field restriction is lifted, and the callback for frmReport3 comes last.
 */
#include "manager/trees/RefreshIcons.h"

#include <optional>
#include <string>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/units/UnitTypeImageKey.h"
#include "common/units/UnitViews.h"
#include "manager/trees/UnitTree.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace trees {
namespace {

// Maps the hosted form to its unit list; for any other form there is no list to update.
std::optional<units::UnitListId> HostedList(const std::string& form) {
  if (form == "frmListUnits") return units::UnitListId::kListUnits;
  if (form == "frmReport") return units::UnitListId::kReport;
  if (form == "frmSoftTotal") return units::UnitListId::kSoftTotal;
  if (form == "frmSoftTotalInst") return units::UnitListId::kSoftTotalInst;
  return std::nullopt;
}

// Comparing first spares the tree a write for units whose icon has not changed.
void SetIfDiffers(ui::KeyedTree* tree, const std::string& key, const std::string& image) {
  if (tree != nullptr && tree->NodeImageDiffers(key, image)) {
    tree->SetNodeImage(key, image);
  }
}

}  // namespace

void RefreshIcons(units::UnitViews& views, QTreeWidget* unitTree,
                  const std::function<void()>& listUnitsOfReport3) {
  const db::RecordsetPtr rs = db::Db().rsUnits2;
  if (rs != nullptr) {
    // The pass reads four fields of each row: the moves read those alone.
    const int fId = rs->FieldIndex("ID"), fType = rs->FieldIndex("UnitType"),
              fStatus = rs->FieldIndex("SystemStatus"), fActive = rs->FieldIndex("ActiveState");
    rs->SetReadFields({fId, fType, fStatus, fActive});
    jet::Value active, type, status, id;
    // A field that is missing (index below 0) or cannot be read becomes Null. Without that the
    // variable, shared by all rows, would keep the previous unit's value.
    const auto read = [&](int field, jet::Value* v) {
      if (field < 0 || !rs->GetValue(field, v).ok()) *v = jet::Value();
    };
    // Optional because there may be no tree to hold. It lives to the end of the block, so drawing
    // is released before the callback runs.
    std::optional<UpdateGuard> lock;
    if (unitTree != nullptr) lock.emplace(*unitTree);
    ui::KeyedTree* units = views.Tree(units::UnitTreeId::kUnits);
    ui::KeyedTree* recent = views.Tree(units::UnitTreeId::kRecent);
    const std::optional<units::UnitListId> listId = HostedList(views.HostedFormName());
    ui::KeyedList* list = listId ? views.List(*listId) : nullptr;
    // No message: a row that cannot be read ends the walk (the tree's build reports it), and
    // what was drawn by then stays.
    (void)jet::WalkAll(*rs, [&] {
      read(fActive, &active);
      read(fType, &type);
      read(fStatus, &status);
      read(fId, &id);
      double a = 0;
      const long activeState = active.ToDouble(&a) ? static_cast<long>(a) : 0;
      const std::string image = units::UnitTypeImageKey(
          type.kind() == jet::Value::Kind::kText ? type.AsText() : type.ToText(), status,
          activeState);
      // Without an ID there is no node key to look up, so the row is passed over.
      if (id.IsNull()) return;
      const std::string key = UnitNodeKey(id);
      SetIfDiffers(units, key, image);
      SetIfDiffers(recent, key, image);
      // The hosted list may show only some of the units, so the row is looked for before its icon
      // is read.
      if (list != nullptr && list->HasRow(key) && list->SmallIcon(key) != image) {
        list->SetSmallIcon(key, image);
      }
    });
    // The recordset is shared, so the restriction to four fields must not outlast this pass.
    rs->SetReadFields({});
  }
  // Stands outside the recordset test, so it also runs when there is no rsUnits2.
  if (views.IsFormLoaded("frmReport3") && listUnitsOfReport3) listUnitsOfReport3();
}

}  // namespace trees
