/*
 * Reads a group's fields and members for editing, lists units to pick from, and saves the edited
 * group. The member rows on screen are not written as such: DiffMembers compares them with the IDs
 * loaded at the start, and SaveGroup stores just the units that differ. SaveGroup works in two
 * stages. The Groups row and the units are written inside a transaction while the moves are
 * collected in a list, and after the commit that list is applied to the cache and the tree.
 */
#include "manager/units/GroupEditor.h"

#include <algorithm>

#include "common/db/m_DB.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/units/UnitTypeImageKey.h"
#include "manager/units/GroupMove.h"
#include "manager/units/UnitList.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"

namespace units {
namespace {

std::string TextOf(const jet::Value& v) {
  return v.IsNull() ? std::string() : v.ToText();
}

// Leaves rs standing on the row found, which the callers then read or edit directly; nothing may
// move the recordset in between.
bool FindGroup(jet::Recordset& rs, const std::string& key) {
  return rs.FindFirst("[gGUID] = " + jet::QuoteLiteral(key)).ok() && !rs.NoMatch();
}

// A unit whose gGUID has been written, held back until the commit. The node data is copied here
// because the recordset moves on to the next unit.
struct Moved {
  long id;
  std::string gGUID;
  UnitNode node;
};

// The picker's captions and the UnitType each stands for; "Unknown" (1438), like the empty
// entry, filters no type.
constexpr std::pair<int, const char*> kPickerTypes[] = {
    {1434, "Server"},  {1433, "PC"},      {1440, "Portable"}, {1447, "ThinClient"},
    {1436, "Printer"}, {1437, "Network"}, {1455, "VM"},       {1456, "IP-Phone"},
    {1457, "PDA"},     {1466, "GPS"},     {1438, nullptr}};

}  // namespace

const std::vector<int>& PickerTypeCaptions() {
  static const std::vector<int> captions = [] {
    std::vector<int> c;
    for (const auto& [id, type] : kPickerTypes) c.push_back(id);
    return c;
  }();
  return captions;
}

std::vector<ui::ListRow> PickerRows(jet::Recordset& rsUnits, const PickerFilter& filter) {
  // Stays empty for an empty caption, for "Unknown" and for a caption that matches no entry, and
  // then the type is not tested.
  std::optional<std::string> typeKey;  // none: every type
  for (const auto& [id, type] : kPickerTypes)
    if (type != nullptr && !filter.typeCaption.empty() &&
        filter.typeCaption == strings::LoadResString("manager", id))
      typeKey = UnitTypeKey(type);
  std::vector<ui::ListRow> rows;
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::WalkAll(rsUnits, [&] {
    const jet::Value g = rsUnits.ValueOrNull("gGUID");
    const std::string group = TextOf(g);
    // The filters add up: ungroupedOnly together with a groupGUID leaves no row, since a unit
    // cannot meet both.
    if (filter.ungroupedOnly && !group.empty()) return;
    if (!filter.groupGUID.empty() && (g.IsNull() || group != filter.groupGUID)) return;
    if (typeKey) {
      // Exact, as the tree files them: "PC" is a workstation, "pc" of unknown kind.
      const jet::Value type = rsUnits.ValueOrNull("UnitType");
      if (UnitTypeKey(TextOf(type)) != *typeKey) return;
    }
    const UnitNode node = UnitNodeOf(rsUnits);
    rows.push_back(
        {node.key,
         " " + node.name,
         node.imageKey,
         {TextOf(rsUnits.ValueOrNull("MaskinType")), TextOf(rsUnits.ValueOrNull("FulltNavn")),
          TextOf(rsUnits.ValueOrNull("User")), TextOf(rsUnits.ValueOrNull("IPAdr"))}});
  });
  return rows;
}

// Picker rows carry four sub-items and member rows two, so MaskinType is taken from index 0 and
// IPAdr from index 3. A shorter row gives empty texts.
ui::ListRow MemberRowOfPicked(const ui::ListRow& picked) {
  ui::ListRow row{picked.key, " " + picked.text, picked.smallIcon, {}};
  row.subItems = {picked.subItems.size() > 0 ? picked.subItems[0] : std::string(),
                  picked.subItems.size() > 3 ? picked.subItems[3] : std::string()};
  return row;
}

std::optional<GroupFields> LoadGroupFields(jet::Recordset* rsGroups, const std::string& key) {
  // "Root" stands for a group not yet stored, so it has no fields to load.
  if (rsGroups == nullptr || key == "Root" || !FindGroup(*rsGroups, key)) return std::nullopt;
  return GroupFields{TextOf(rsGroups->ValueOrNull("Name")),
                     TextOf(rsGroups->ValueOrNull("Description")),
                     TextOf(rsGroups->ValueOrNull("Info"))};
}

std::vector<ui::ListRow> GroupMemberRows(jet::Recordset& rsUnits, const std::string& key) {
  std::vector<ui::ListRow> rows;
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::WalkAll(rsUnits, [&] {
    const jet::Value g = rsUnits.ValueOrNull("gGUID");
    // Null is tested first, so a unit without a group does not count as a member even for an empty
    // key.
    if (g.IsNull() || g.ToText() != key) return;
    const UnitNode node = UnitNodeOf(rsUnits);
    rows.push_back(
        {node.key,
         " " + node.name,
         node.imageKey,
         {TextOf(rsUnits.ValueOrNull("MaskinType")), TextOf(rsUnits.ValueOrNull("IPAdr"))}});
  });
  return rows;
}

// With units 4 and 7 loaded and rows for 7 and 9, left is {4} and joined is {9}; 7 is in both and
// is not written.
MembershipDifference DiffMembers(const std::vector<long>& membersAtLoad,
                                 const std::vector<std::string>& rowKeys) {
  MembershipDifference d;
  std::vector<long> listed;
  for (const std::string& k : rowKeys) listed.push_back(UnitIdOfKey(k));
  for (long id : membersAtLoad)
    if (std::find(listed.begin(), listed.end(), id) == listed.end()) d.left.push_back(id);
  // An ID of 0 is passed over here, so a row whose key yields 0 does not join.
  for (long id : listed)
    if (id != 0 && std::find(membersAtLoad.begin(), membersAtLoad.end(), id) == membersAtLoad.end())
      d.joined.push_back(id);
  return d;
}

GroupSaveResult SaveGroup(const std::string& editKey, const GroupFields& fields,
                          const std::vector<long>& membersAtLoad,
                          const std::vector<std::string>& rowKeys, const GroupStore& store) {
  GroupSaveResult result;
  if (fields.name.empty()) {
    result.blankName = true;
    return result;
  }
  // Without the database or one of the recordsets nothing can be stored; the caller sees this as
  // groupGone.
  if (store.DB == nullptr || store.rsGroups == nullptr || store.rsUnits == nullptr) {
    result.groupGone = true;
    return result;
  }
  jet::Transaction all(*store.DB);
  if (!all.Started().ok()) {
    result.status = all.Started();
    return result;
  }
  jet::Recordset& groups = *store.rsGroups;
  const bool isNew = editKey == "Root";
  jet::Value oldName;
  jet::Status s;
  if (isNew) {
    result.gGUID = db::NewGUID();
    s = groups.AddNew();
    if (s.ok()) s = groups.SetValue("gGUID", jet::Value::Text(result.gGUID));
  } else {
    if (!FindGroup(groups, editKey)) {
      result.groupGone = true;
      return result;
    }
    result.gGUID = editKey;
    // Read before SetValue replaces it; renamed is worked out from it after the commit.
    oldName = groups.ValueOrNull("Name");
    s = groups.Edit();
  }
  if (s.ok()) s = groups.SetValue("Name", jet::Value::Text(fields.name));
  if (s.ok()) s = groups.SetValue("Description", jet::Value::Text(fields.description));
  if (s.ok()) s = groups.SetValue("Info", jet::Value::Text(fields.info));
  if (s.ok()) s = groups.Update();
  if (!s.ok()) {
    (void)groups.CancelUpdate();  // the failed step's error is the one reported
    result.status = s;
    return result;
  }

  const MembershipDifference diff = DiffMembers(membersAtLoad, rowKeys);
  std::vector<Moved> moved;
  jet::Recordset& units = *store.rsUnits;
  // Writes one unit's gGUID. A unit that cannot be found gives true and the save goes on; a
  // refused write gives false, and SaveGroup then returns without reaching Commit.
  const auto store1 = [&](long id, const std::string& gGUID) {
    if (!units.FindFirst("[ID] = " + std::to_string(id)).ok() || units.NoMatch()) return true;
    jet::Status w = units.Edit();
    if (w.ok()) w = units.SetValue("gGUID", jet::Value::Text(gGUID));
    if (w.ok()) w = units.Update();
    if (!w.ok()) {
      (void)units.CancelUpdate();  // the failed step's error is the one reported
      result.status = w;
      return false;
    }
    // Taken after Update, from the unit's current row, so the tree later gets the unit's present
    // name, type and state.
    moved.push_back({id, gGUID, UnitNodeOf(units)});
    return true;
  };
  for (long id : diff.left)
    if (!store1(id, "")) return result;
  for (long id : diff.joined)
    if (!store1(id, result.gGUID)) return result;
  // Up to here neither the cache nor the tree has been touched, so the returns above have nothing
  // to undo in them.
  result.status = all.Commit();
  if (!result.status.ok()) return result;

  // False for a new group and for one whose stored name was Null, even though a name has now been
  // written.
  result.renamed = !isNew && !oldName.IsNull() && oldName.ToText() != fields.name;
  // The group node must exist before the loop below, because MoveUnitToGroupNode adds the type
  // folders of joined units under it.
  if (store.tvwUnits != nullptr && isNew)
    store.tvwUnits->AddNode("Root", result.gGUID, fields.name, "grp");
  for (const Moved& m : moved) {
    // Cache entries are looked up by the plain ID as text, unlike the tree's "@dbID" keys. A unit
    // that is not cached is passed over.
    if (store.cache != nullptr)
      if (auto entry = store.cache->Item(std::to_string(m.id))) entry->gGUID = m.gGUID;
    if (store.tvwUnits != nullptr) MoveUnitToGroupNode(*store.tvwUnits, m.node, m.gGUID);
  }
  return result;
}

}  // namespace units
