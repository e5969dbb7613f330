#include "manager/units/StaleUnits.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "common/db/DbState.h"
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
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"

namespace units {
namespace {

// The list's captions in list order and the UnitType each selects; "Unknown" (1438) last,
// selecting "".
constexpr std::pair<int, const char*> kTypes[] = {
    {1434, "Server"},  {1433, "PC"},      {1440, "Portable"}, {1447, "ThinClient"},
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

// Where each unit stands in rsUnits, read in one pass, so that a command over many units does
// not search the recordset once per unit. The pass reads ID and the fields named in alsoRead
// alone; eachUnit is called on the first row of each ID. A row that cannot be read ends the
// pass with the engine's error in status(): the units after it are unknown, not gone.
class UnitIndex {
 public:
  explicit UnitIndex(jet::Recordset& rs, const std::vector<const char*>& alsoRead = {},
                     const std::function<void(long id, const jet::Recordset&)>& eachUnit = {})
      : rs_(rs) {
    const int field = rs.FieldIndex("ID");
    std::vector<int> fields{field};
    for (const char* name : alsoRead) fields.push_back(rs.FieldIndex(name));
    if (field >= 0) rs.SetReadFields(fields);
    jet::Value v;
    status_ = jet::WalkAll(rs, [&]() -> jet::Status {
      jet::Bookmark b = 0;
      if (field < 0) return jet::Status();
      if (jet::Status s = rs.GetValue(field, &v); !s.ok()) return s;
      if (jet::Status s = rs.GetBookmark(&b); !s.ok()) return s;
      const long id = LongOf(v);
      // the first row of an ID, as a find gives
      if (id != 0 && marks_.emplace(id, b).second && eachUnit) eachUnit(id, rs);
      return jet::Status();
    });
    rs.SetReadFields({});
  }
  // Puts rsUnits on the unit; false when there is none.
  bool Find(long id) {
    const auto it = marks_.find(id);
    return it != marks_.end() && rs_.SetBookmark(it->second).ok() && !rs_.Eof();
  }
  bool empty() const { return marks_.empty(); }
  const jet::Status& status() const { return status_; }

 private:
  jet::Status status_;
  jet::Recordset& rs_;
  std::unordered_map<long, jet::Bookmark> marks_;
};

// Stores one field of each found unit in one transaction, a few hundred units a statement;
// literal is the value as an SQL literal, which the engine binds. A failed statement rolls
// all back. alsoRead and eachUnit go to the index's pass, before anything changes. The pass
// runs inside the transaction, which holds the write lock, so each unit found is stored.
StaleResult StoreEach(const std::vector<std::string>& keys, const StaleTargets& targets,
                      const char* field, const std::string& literal,
                      const std::vector<const char*>& alsoRead = {},
                      const std::function<void(long id, const jet::Recordset&)>& eachUnit = {}) {
  StaleResult result;
  jet::Recordset* rs = targets.data.rsUnits ? targets.data.rsUnits->get() : nullptr;
  if (rs == nullptr || targets.data.DB == nullptr) {
    result.noUnits = true;
    return result;
  }
  jet::Database& db = *targets.data.DB;
  jet::Transaction all(db);
  if (!all.Started().ok()) {
    result.status = all.Started();
    return result;
  }
  std::vector<long> found;
  {
    UnitIndex index(*rs, alsoRead, eachUnit);
    if (!index.status().ok()) {
      (void)all.Rollback();  // the pass's error is the one reported
      result.status = index.status();
      return result;
    }
    if (index.empty() && !keys.empty()) result.noUnits = true;
    if (!index.empty())
      for (auto k = keys.rbegin(); k != keys.rend(); ++k)
        if (const long id = UnitIdOfKey(*k); id != 0 && index.Find(id)) found.push_back(id);
  }
  constexpr std::size_t kBatch = 500;
  std::set<long> seen;
  std::vector<long> batch;
  auto flush = [&]() -> jet::Status {
    if (batch.empty()) return jet::Status();
    std::string in;
    for (long id : batch) in += (in.empty() ? "" : ", ") + std::to_string(id);  // numbers only
    batch.clear();
    return db.Execute(std::string("UPDATE Tabell1 SET ") + field + " = " + literal +
                      " WHERE ID IN (" + in + ")");
  };
  jet::Status s;
  for (long id : found) {
    if (!seen.insert(id).second) continue;
    batch.push_back(id);
    if (batch.size() == kBatch && !(s = flush()).ok()) break;
  }
  if (s.ok()) s = flush();
  if (s.ok()) s = all.Commit();
  if (!s.ok()) {
    (void)all.Rollback();  // the failed step's error is the one reported
    result.status = s;
    return result;
  }
  result.changed = std::move(found);
  return result;
}

template <class Unit>
jet::Status DeleteRowsOf(jet::Database& db, const std::vector<Unit>& units) {
  constexpr std::size_t kBatch = 500;
  std::vector<std::string> lists;
  std::size_t inList = 0;
  for (const Unit& u : units) {
    if (u.uGUID.empty()) continue;  // names no unit: it must not take others' rows
    if (inList++ % kBatch == 0) lists.emplace_back();
    lists.back() += (lists.back().empty() ? "" : ", ") + jet::QuoteLiteral(u.uGUID);
  }
  for (const std::string& in : lists) {
    for (const char* table : {"Messages", "CustomVal"}) {
      const jet::Status s =
          db.Execute(std::string("DELETE FROM ") + table + " WHERE uGUID IN (" + in + ")");
      if (!s.ok()) return s;
    }
  }
  return jet::Status();
}

// A shared recordset opened again on its whole table; one that cannot be keeps its object.
void ReopenWhole(jet::Database& db, const char* sql, db::RecordsetPtr* rs) {
  if (rs == nullptr || *rs == nullptr) return;
  std::unique_ptr<jet::Recordset> fresh;
  if (db.OpenRecordset(sql, &fresh, jet::kOpenDynaset).ok()) *rs = std::move(fresh);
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
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::WalkAll(rsUnits, [&] {
    // The stored text itself, letter case and all; "Unknown" is the empty text alone.
    const jet::Value storedType = rsUnits.ValueOrNull("UnitType");
    if (storedType.IsNull()) return;
    const std::string type = storedType.ToText();
    if (type != criteria.unitType) return;
    if (!criteria.groupGUID.empty() && TextOf(rsUnits.ValueOrNull("gGUID")) != criteria.groupGUID)
      return;
    const jet::Value stamp = rsUnits.ValueOrNull("Datoversjon");
    if (stamp.IsNull()) return;
    const std::optional<double> day = DayOfDateText(stamp.ToText());
    if (!day || !(criteria.days + (*day - *day0) < 0)) return;
    const long active = LongOf(rsUnits.ValueOrNull("ActiveState"));
    if (criteria.excludeInactive && active == 0) return;
    ui::ListRow row;
    row.key = TextOf(rsUnits.ValueOrNull("ID")) + "@dbID";
    row.text = " " + TextOf(rsUnits.ValueOrNull("Datamaskinnavn"));
    row.smallIcon = UnitTypeImageKey(type, rsUnits.ValueOrNull("SystemStatus"), active);
    row.subItems = {TextOf(rsUnits.ValueOrNull("MaskinType")), TextOf(rsUnits.ValueOrNull("IPAdr")),
                    stamp.ToText()};
    rows.push_back(std::move(row));
  });
  return rows;
}

StaleResult SetUnitsInactive(const std::vector<std::string>& keys, const StaleTargets& targets) {
  StaleResult result = StoreEach(keys, targets, "ActiveState", "0");
  if (!result.status.ok()) return result;
  jet::Recordset& rs = **targets.data.rsUnits;
  UnitIndex index(rs);
  // Stored, but the icons of the units past an unreadable row stay as they were: say so.
  if (!index.status().ok()) result.status = index.status();
  ui::KeyedTree* tree = targets.views ? targets.views->Tree(UnitTreeId::kUnits) : nullptr;
  for (long id : result.changed) {
    if (!index.Find(id)) continue;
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
  ui::KeyedTree* tree = targets.views ? targets.views->Tree(UnitTreeId::kUnits) : nullptr;
  // The nodes are read while the rows are at hand: the move changes none of their fields.
  std::set<long> wanted;
  if (tree != nullptr)
    for (const std::string& k : keys) wanted.insert(UnitIdOfKey(k));
  std::unordered_map<long, UnitNode> nodes;
  StaleResult result = StoreEach(keys, targets, "gGUID", jet::QuoteLiteral(gGUID),
                                 {"Datamaskinnavn", "UnitType", "SystemStatus", "ActiveState"},
                                 [&](long id, const jet::Recordset& rs) {
                                   if (wanted.count(id)) nodes.emplace(id, UnitNodeOf(rs));
                                 });
  if (!result.status.ok()) return result;
  for (long id : result.changed) {
    if (targets.cache != nullptr) {
      if (auto entry = targets.cache->Item(std::to_string(id))) entry->gGUID = gGUID;
    }
    const auto node = nodes.find(id);
    if (tree == nullptr || node == nodes.end()) continue;
    MoveUnitToGroupNode(*tree, node->second, gGUID);
  }
  return result;
}

StaleResult DeleteUnits(const std::vector<std::string>& keys, const StaleTargets& targets) {
  StaleResult result;
  jet::Recordset* rs = targets.data.rsUnits ? targets.data.rsUnits->get() : nullptr;
  struct Gone {
    std::string key, uGUID;
    long id;
  };
  std::vector<Gone> gone;
  if (rs != nullptr && targets.data.DB != nullptr) {
    jet::Transaction all(*targets.data.DB);
    result.status = all.Started();
    std::optional<UnitIndex> index;
    if (result.status.ok()) {
      index.emplace(*rs);
      result.status = index->status();  // nothing goes when not every unit could be read
      if (!result.status.ok()) (void)all.Rollback();
    }
    if (result.status.ok()) {
      for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        const long id = UnitIdOfKey(*k);
        if (id == 0 || !index->Find(id)) continue;
        // A savepoint per unit: one that cannot go stays whole.
        jet::Transaction one(*targets.data.DB);
        const std::string uGUID = TextOf(rs->ValueOrNull("uGUID"));
        jet::Status s = one.Started();
        if (s.ok()) s = rs->Delete();
        if (s.ok()) s = one.Commit();
        if (s.ok()) {
          gone.push_back({*k, uGUID, id});
        } else {
          (void)one.Rollback();  // the failed step's error is the one reported
          if (result.status.ok()) result.status = s;
        }
      }
      // The messages and custom values of the units gone, a few hundred a statement.
      jet::Status s = DeleteRowsOf(*targets.data.DB, gone);
      if (s.ok()) s = all.Commit();
      if (!s.ok()) {
        (void)all.Rollback();  // the failed step's error is the one reported
        result.status = s;
        gone.clear();
      }
    }
  }
  // The views follow the commit.
  std::set<std::string> kept;
  for (const Gone& g : gone) {
    result.changed.push_back(g.id);
    const std::string id = std::to_string(g.id);
    if (targets.cache != nullptr && targets.cache->Item(id) != nullptr) targets.cache->Remove(id);
    if (targets.views != nullptr) {
      for (UnitTreeId t : {UnitTreeId::kRecent, UnitTreeId::kUnits})
        if (ui::KeyedTree* tree = targets.views->Tree(t)) tree->RemoveNode(g.key);
      for (const auto& [form, list] : {std::pair{"frmListUnits", UnitListId::kListUnits},
                                       std::pair{"frmReport3", UnitListId::kReport3}}) {
        if (!targets.views->IsFormLoaded(form)) continue;
        if (ui::KeyedList* rows = targets.views->List(list)) rows->RemoveRow(g.key);
      }
    }
  }
  if (!gone.empty()) {
    ReopenWhole(*targets.data.DB, db::kSqlMessages, targets.data.rsMessages);
    ReopenWhole(*targets.data.DB, db::kSqlCustomVal, targets.data.rsCustomVal);
  }
  // A unit that could not go keeps its row for another try; a row of no unit goes. When the
  // units cannot all be read, no row is known to name no unit: every row stays.
  if (!result.status.ok() && rs != nullptr) {
    UnitIndex index(*rs);
    for (const std::string& k : keys)
      if (const long id = UnitIdOfKey(k); !index.status().ok() || (id != 0 && index.Find(id)))
        kept.insert(k);
  }
  if (targets.list != nullptr)
    for (auto k = keys.rbegin(); k != keys.rend(); ++k)
      if (!kept.count(*k)) targets.list->RemoveRow(*k);
  return result;
}

}  // namespace units
