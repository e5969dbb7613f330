#include "manager/trees/RefreshIcons.h"

#include <optional>
#include <string>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/units/UnitTypeImageKey.h"
#include "common/units/UnitViews.h"
#include "manager/trees/UnitTree.h"
#include "platform/jet/Recordset.h"

namespace trees {
namespace {

std::optional<units::UnitListId> HostedList(const std::string& form) {
  if (form == "frmListUnits") return units::UnitListId::kListUnits;
  if (form == "frmReport") return units::UnitListId::kReport;
  if (form == "frmSoftTotal") return units::UnitListId::kSoftTotal;
  if (form == "frmSoftTotalInst") return units::UnitListId::kSoftTotalInst;
  return std::nullopt;
}

void SetIfDiffers(ui::KeyedTree* tree, const std::string& key, const std::string& image) {
  if (tree != nullptr && tree->HasNode(key) && tree->NodeImage(key) != image) {
    tree->SetNodeImage(key, image);
  }
}

}  // namespace

void RefreshIcons(units::UnitViews& views, QTreeWidget* unitTree,
                  const std::function<void()>& listUnitsOfReport3) {
  const db::RecordsetPtr rs = db::Db().rsUnits2;
  if (rs != nullptr) {
    rs->MoveLast();
    rs->MoveFirst();
    std::optional<UpdateGuard> lock;
    if (unitTree != nullptr) lock.emplace(*unitTree);
    ui::KeyedTree* units = views.Tree(units::UnitTreeId::kUnits);
    ui::KeyedTree* recent = views.Tree(units::UnitTreeId::kRecent);
    const std::optional<units::UnitListId> listId = HostedList(views.HostedFormName());
    ui::KeyedList* list = listId ? views.List(*listId) : nullptr;
    for (; !rs->Eof(); rs->MoveNext()) {
      const jet::Value active = db::FieldValue(rs, "ActiveState");
      double a = 0;
      const long activeState = active.ToDouble(&a) ? static_cast<long>(a) : 0;
      const std::string image = units::UnitTypeImageKey(
          db::FieldValue(rs, "UnitType").ToText(), db::FieldValue(rs, "SystemStatus"), activeState);
      const jet::Value id = db::FieldValue(rs, "ID");
      if (id.IsNull()) continue;
      const std::string key = UnitNodeKey(id.AsLong());
      SetIfDiffers(units, key, image);
      SetIfDiffers(recent, key, image);
      if (list != nullptr && list->HasRow(key) && list->SmallIcon(key) != image) {
        list->SetSmallIcon(key, image);
      }
    }
  }
  if (views.IsFormLoaded("frmReport3") && listUnitsOfReport3) listUnitsOfReport3();
}

}  // namespace trees
