#pragma once
// The stale-unit clean-up: the units of one type (and group) whose last inventory lies more
// than a number of days back, and the three commands on the checked ones: set inactive, move
// to a group, delete.

#include <optional>
#include <string>
#include <vector>

#include "common/text/VbDate.h"
#include "common/ui/KeyedTree.h"
#include "common/units/UnitCommands.h"
#include "platform/jet/Status.h"

namespace software {
class clsSWCache;
}

namespace units {

class UnitViews;

// The strings of the type list in list order: the ten types, then "Unknown".
const std::vector<int>& StaleTypeCaptions();
// The UnitType a caption of the list selects; "" for "Unknown" and any other text.
std::string StaleUnitType(const std::string& caption);
// The day limit of a text: its leading number (blanks skipped), 0 when it starts otherwise.
double StaleDayLimit(const std::string& text);
// The gGUID of the first Groups row with that name (case ignored); "" for none or "".
std::string GroupGUIDOfName(jet::Recordset* rsGroups, const std::string& name);
// A stored date text as the day number it names in the running language's day and month order
// (time dropped); nullopt when it is no date.
std::optional<double> DayOfDateText(std::string text);

struct StaleCriteria {
  std::string unitType;   // "" lists the units of unknown kind
  std::string groupGUID;  // "" lists every group and no group
  double days = 90;  // the day limit N: listed when the last inventory is more than N days back
  bool excludeInactive = true;
};

// Walks rsUnits from its first row to its end (leaving it there) and gives the rows of the
// qualifying units, whose UnitType is the text asked for exactly (Null never is): key, " " and the name, state icon, then MaskinType, IPAdr, Datoversjon.
std::vector<ui::ListRow> ListStaleUnits(jet::Recordset& rsUnits, const StaleCriteria& criteria,
                                        text::VbDate today);

struct StaleTargets {
  UnitRecordsets data;
  software::clsSWCache* cache = nullptr;
  UnitViews* views = nullptr;
  ui::KeyedList* list = nullptr;  // the clean-up's own list
};

struct StaleResult {
  jet::Status status;         // why nothing was stored (set-inactive: or icons were left)
  bool noUnits = false;       // the units table was empty: no closing message
  std::vector<long> changed;  // IDs stored, in the order done
};

// Each command walks the keys from the last to the first. Set-inactive and move store every
// unit in one transaction (each unit's one-row update whole or not at all, so a unit whose row
// cannot be written is passed over) and change the tree, the cache and the icons after the commit;
// a failed commit leaves database and views as they were.
StaleResult SetUnitsInactive(const std::vector<std::string>& keys, const StaleTargets& targets);
StaleResult MoveUnitsToGroup(const std::vector<std::string>& keys, const std::string& gGUID,
                             const StaleTargets& targets);
// Deletes the found units with their Messages and CustomVal rows in one transaction (a
// savepoint per unit), then takes them out of the cache and the views and every key's row out
// of the list, found or not; a failed commit deletes nothing and keeps the rows of the units
// still stored. Asks nothing.
StaleResult DeleteUnits(const std::vector<std::string>& keys, const StaleTargets& targets);

}  // namespace units
