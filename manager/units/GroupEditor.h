#pragma once
// The group editor's store: a group's fields and members as loaded, and OK's write of the
// Groups row with the units that joined or left, followed by the unit tree and the cache.

#include <optional>
#include <string>
#include <vector>

#include "common/ui/KeyedTree.h"
#include "platform/jet/Status.h"

namespace jet {
class Database;
class Recordset;
}  // namespace jet

namespace software {
class clsSWCache;
}

namespace units {

// What the name and description boxes take: the widths of Groups.Name and .Description.
inline constexpr int kGroupNameMax = 50;
inline constexpr int kGroupDescriptionMax = 255;

struct GroupFields {
  std::string name, description, info;
};

// The fields of the group whose gGUID is the key; nullopt for "Root" or a group without a row.
std::optional<GroupFields> LoadGroupFields(jet::Recordset* rsGroups, const std::string& key);
// The member rows of a group (key, " " and the name, state icon, MaskinType and IPAdr), walking
// rsUnits to its end; "Root" has none.
std::vector<ui::ListRow> GroupMemberRows(jet::Recordset& rsUnits, const std::string& key);

// The IDs that left (in the order loaded) and joined (in row order). A key loaded and listed
// again is unchanged.
struct MembershipDifference {
  std::vector<long> left, joined;
};
MembershipDifference DiffMembers(const std::vector<long>& membersAtLoad,
                                 const std::vector<std::string>& rowKeys);

// The unit picker's filters: a type caption of its list ("" or "Unknown" for the units of
// unknown kind only when kind is set), a group and "Show only ungrouped units".
struct PickerFilter {
  std::string typeCaption;  // the text of Combo1
  std::string groupGUID;    // "" for every group
  bool ungroupedOnly = false;
};
// The strings of the picker's type list after its empty entry.
const std::vector<int>& PickerTypeCaptions();
// The picker's rows, walking rsUnits to its end: key, " " and the name, the state icon, then
// MaskinType, FulltNavn, User and IPAdr.
std::vector<ui::ListRow> PickerRows(jet::Recordset& rsUnits, const PickerFilter& filter);
// A picked row as the editor's member row: "  " and the name, MaskinType and IPAdr.
ui::ListRow MemberRowOfPicked(const ui::ListRow& picked);

struct GroupStore {
  jet::Database* DB = nullptr;
  jet::Recordset* rsUnits = nullptr;
  jet::Recordset* rsGroups = nullptr;
  software::clsSWCache* cache = nullptr;
  ui::KeyedTree* tvwUnits = nullptr;  // null: no tree to change
};

struct GroupSaveResult {
  jet::Status status;      // a refused write: nothing was stored
  bool blankName = false;  // the name is empty: nothing was tried
  bool groupGone = false;  // the edited group has no row any more: nothing stored
  std::string gGUID;       // the group's key (new for "Root")
  bool renamed = false;    // the stored name changed: the group node's text is to follow
};

// Stores the Groups row (a new one with a new gGUID for "Root") and every unit that left or
// joined in one transaction; units without a row are passed over. Only after the commit: the
// new group's node under "Root", the cache entries and the units' nodes. On any failure the
// database, the cache and the tree are as they were.
GroupSaveResult SaveGroup(const std::string& editKey, const GroupFields& fields,
                          const std::vector<long>& membersAtLoad,
                          const std::vector<std::string>& rowKeys, const GroupStore& store);

}  // namespace units
