#include "manager/units/StaleUnits.h"

#include <cmath>

#include "common/db/m_DB.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/text/Locale.h"
#include "common/text/VbFormat.h"
#include "common/units/UnitTypeImageKey.h"
#include "common/units/UnitViews.h"
#include "manager/units/GroupMove.h"
#include "manager/units/UnitList.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace units {
namespace {

// The list's captions and the UnitType each selects; "Unknown" (1438) last, selecting "".
constexpr std::pair<int, const char*> kTypes[] = {
    {1433, "PC"},      {1434, "Server"},  {1440, "Portable"}, {1447, "ThinClient"},
    {1436, "Printer"}, {1437, "Network"}, {1455, "VM"},       {1456, "IP-Phone"},
    {1457, "PDA"},     {1466, "GPS"}};

text::Locale TablesLocale() {
  return text::LocaleFromCode(strings::LoadResString("manager", 100));
}

long LongOf(const jet::Value& v) {
  double d = 0;
  return v.ToDouble(&d) ? static_cast<long>(d) : 0;
}

std::string TextOf(const jet::Value& v) {
  return v.IsNull() ? std::string() : v.ToText();
}

// Puts rsUnits on the unit; false when there is none.
bool FindUnit(jet::Recordset& rs, long id) {
  return rs.FindFirst("[ID] = " + std::to_string(id)).ok() && !rs.NoMatch();
}

// Stores one field of each found unit in one transaction, a savepoint per unit.
StaleResult StoreEach(const std::vector<std::string>& keys, const StaleTargets& targets,
                      const char* field, const jet::Value& value) {
  StaleResult result;
  jet::Recordset* rs = targets.data.rsUnits ? targets.data.rsUnits->get() : nullptr;
  if (rs == nullptr || targets.data.DB == nullptr) {
    result.noUnits = true;
    return result;
  }
  jet::Transaction all(*targets.data.DB);
  if (!all.Started().ok()) {
    result.status = all.Started();
    return result;
  }
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    rs->MoveFirst();
    if (rs->Eof()) {
      result.noUnits = true;
      break;
    }
    const long id = UnitIdOfKey(*k);
    if (id == 0 || !FindUnit(*rs, id)) continue;
    jet::Transaction one(*targets.data.DB);
    if (one.Started().ok() && rs->Edit().ok() && rs->SetValue(field, value).ok() &&
        rs->Update().ok() && one.Commit().ok()) {
      result.changed.push_back(id);
    } else {
      rs->CancelUpdate();
      one.Rollback();
    }
  }
  result.status = all.Commit();
  if (!result.status.ok()) result.changed.clear();
  return result;
}

}  // namespace

const std::vector<int>& StaleTypeCaptions() {
  static const std::vector<int> captions = [] {
    std::vector<int> c;
    for (const auto& [id, type] : kTypes) c.push_back(id);
    c.push_back(1438);
    return c;
  }();
  return captions;
}

std::string StaleUnitType(const std::string& caption) {
  for (const auto& [id, type] : kTypes)
    if (caption == strings::LoadResString("manager", id)) return type;
  return {};
}

double StaleDayLimit(const std::string& text) {
  return text::Val(text);
}

std::string GroupGUIDOfName(jet::Recordset* rsGroups, const std::string& name) {
  if (rsGroups == nullptr || name.empty()) return {};
  if (!rsGroups->FindFirst("[Name] = " + jet::QuoteLiteral(name)).ok() || rsGroups->NoMatch())
    return {};
  return TextOf(rsGroups->ValueOrNull("gGUID"));
}

std::optional<double> DayOfDateText(std::string text) {
  db::LocalDateText(text);
  text::VbDate d = 0;
  if (!text::ParseDate(text, TablesLocale(), &d)) return std::nullopt;
  return std::floor(d);
}

std::vector<ui::ListRow> ListStaleUnits(jet::Recordset& rsUnits, const StaleCriteria& criteria,
                                        text::VbDate today) {
  std::vector<ui::ListRow> rows;
  const std::optional<double> day0 =
      DayOfDateText(text::FormatDate(today, text::DateForm::kShortDate, TablesLocale()));
  if (!day0) return rows;
  const std::string wanted = UnitTypeKey(criteria.unitType);
  rsUnits.MoveFirst();
  for (; !rsUnits.Eof(); rsUnits.MoveNext()) {
    const std::string type = TextOf(rsUnits.ValueOrNull("UnitType"));
    if (UnitTypeKey(type) != wanted) continue;
    if (!criteria.groupGUID.empty() && TextOf(rsUnits.ValueOrNull("gGUID")) != criteria.groupGUID)
      continue;
    const jet::Value stamp = rsUnits.ValueOrNull("Datoversjon");
    if (stamp.IsNull()) continue;
    const std::optional<double> day = DayOfDateText(stamp.ToText());
    if (!day || !(criteria.days + (*day - *day0) < 0)) continue;
    const long active = LongOf(rsUnits.ValueOrNull("ActiveState"));
    if (criteria.excludeInactive && active == 0) continue;
    ui::ListRow row;
    row.key = TextOf(rsUnits.ValueOrNull("ID")) + "@dbID";
    row.text = " " + TextOf(rsUnits.ValueOrNull("Datamaskinnavn"));
    row.smallIcon = UnitTypeImageKey(type, rsUnits.ValueOrNull("SystemStatus"), active);
    row.subItems = {TextOf(rsUnits.ValueOrNull("MaskinType")), TextOf(rsUnits.ValueOrNull("IPAdr")),
                    stamp.ToText()};
    rows.push_back(std::move(row));
  }
  return rows;
}

StaleResult SetUnitsInactive(const std::vector<std::string>& keys, const StaleTargets& targets) {
  StaleResult result = StoreEach(keys, targets, "ActiveState", jet::Value::Long(0));
  if (!result.status.ok()) return result;
  jet::Recordset& rs = **targets.data.rsUnits;
  ui::KeyedTree* tree = targets.views ? targets.views->Tree(UnitTreeId::kUnits) : nullptr;
  for (long id : result.changed) {
    if (!FindUnit(rs, id)) continue;
    const std::string key = std::to_string(id) + "@dbID";
    const std::string image =
        UnitTypeImageKey(TextOf(rs.ValueOrNull("UnitType")), rs.ValueOrNull("SystemStatus"),
                         LongOf(rs.ValueOrNull("ActiveState")));
    if (tree != nullptr) tree->SetNodeImage(key, image);
    if (targets.list != nullptr) targets.list->SetSmallIcon(key, image);
  }
  return result;
}

StaleResult MoveUnitsToGroup(const std::vector<std::string>& keys, const std::string& gGUID,
                             const StaleTargets& targets) {
  StaleResult result = StoreEach(keys, targets, "gGUID", jet::Value::Text(gGUID));
  if (!result.status.ok()) return result;
  jet::Recordset& rs = **targets.data.rsUnits;
  ui::KeyedTree* tree = targets.views ? targets.views->Tree(UnitTreeId::kUnits) : nullptr;
  for (long id : result.changed) {
    if (targets.cache != nullptr) {
      if (auto entry = targets.cache->Item(std::to_string(id))) entry->gGUID = gGUID;
    }
    if (tree == nullptr || !FindUnit(rs, id)) continue;
    MoveUnitToGroupNode(*tree, UnitNodeOf(rs), gGUID);
  }
  return result;
}

StaleResult DeleteUnits(const std::vector<std::string>& keys, const StaleTargets& targets) {
  StaleResult result;
  jet::Recordset* rs = targets.data.rsUnits ? targets.data.rsUnits->get() : nullptr;
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    const long id = UnitIdOfKey(*k);
    if (rs != nullptr && id != 0 && targets.cache != nullptr && targets.views != nullptr &&
        FindUnit(*rs, id)) {
      const jet::Status s = DeleteCurrentUnit(*k, targets.data, *targets.cache, *targets.views);
      if (s.ok()) {
        result.changed.push_back(id);
      } else {
        // Still stored: its row stays for another try.
        if (result.status.ok()) result.status = s;
        continue;
      }
    }
    if (targets.list != nullptr) targets.list->RemoveRow(*k);
  }
  return result;
}

}  // namespace units
