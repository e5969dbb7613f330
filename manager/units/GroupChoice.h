#pragma once
// The group combos of the unit windows: each entry carries its group's gGUID, so that two
// groups of one name are two entries and either can be chosen.

#include <optional>
#include <string>
#include <vector>

#include "common/units/GroupChoices.h"

namespace jet {
class Recordset;
}

namespace units {

// An entry's gGUID is "" for the empty entry (all groups).
using GroupEntry = GroupChoice;

inline std::vector<GroupEntry> GroupEntries(jet::Recordset* rsGroups, bool sorted) {
  return GroupChoices(rsGroups, sorted);
}

// Whether rsGroups still holds a row of that gGUID.
bool GroupExists(jet::Recordset* rsGroups, const std::string& gGUID);

// The choice of an entry: the empty one clears the filter and CurrentGroupName; a group still
// in rsGroups sets both; a group gone meanwhile leaves both as they were (false).
bool ChooseGroupEntry(jet::Recordset* rsGroups, const GroupEntry& entry, std::string& filter);

// The entry a window starts with: the first of CurrentGroupName, nothing when it is empty or
// no entry has that name.
std::optional<std::size_t> RememberedGroupEntry(const std::vector<GroupEntry>& entries);

}  // namespace units
