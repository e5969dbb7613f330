#pragma once
// The unit list of a unit-type node of the navigation tree: the column layout of each node key,
// which units a node lists, and the rows it fills from the units recordset.

#include <span>
#include <string>
#include <string_view>

#include "common/ui/KeyedTree.h"

namespace jet {
class Recordset;
class Value;
}  // namespace jet

namespace units {

// One column: the string of its header, its width in twips and the field it shows.
struct UnitListColumn {
  int caption;
  int widthTwips;
  const char* field;
};

// The layout of a node key; every key outside the five special ones takes the eight default
// columns. The first column is the row text (the unit name).
std::span<const UnitListColumn> UnitListLayout(std::string_view nodeKey);
// True when the list keeps the columns it has: the default layout with eight columns present,
// so that a user's widths survive a move between the types that share them.
bool KeepsColumns(std::string_view nodeKey, std::size_t presentColumns);
// The headers in the running language with their widths.
std::vector<ui::ListColumn> UnitListColumns(std::string_view nodeKey);

// Whether a node lists a unit of that UnitType: a type listed under the node's type key, so
// "PC" under "Workstation" and every type of unknown kind (Null, "", "pc", ...) under "Unknown".
bool NodeListsType(std::string_view nodeKey, const jet::Value& unitType);
// An empty filter takes every unit; otherwise the unit's gGUID must equal it exactly.
bool GroupPasses(std::string_view groupFilter, const jet::Value& gGUID);

// The row of the unit on which rs stands: key "<ID>@dbID", a space and the name, the state
// icon, and the fields of the layout after the first (Null leaves its cell empty).
ui::ListRow UnitListRow(std::string_view nodeKey, const jet::Recordset& rs);

// Clears the list and adds every unit of rsUnits, from its first row to its end, that the node
// and group pass; rsUnits is left after its last row. Returns the number of rows.
long FillUnitList(std::string_view nodeKey, std::string_view groupFilter, jet::Recordset& rsUnits,
                  ui::KeyedList& list);

// The title line: the bare title, " (", the count and ")".
std::string UnitListTitle(const std::string& tag, long count);

// The unit ID of a row key ("17@dbID" gives 17); 0 when the text before "@" is no number
// (which opens nothing). IDs are 32-bit.
long UnitIdOfKey(std::string_view key);

}  // namespace units
