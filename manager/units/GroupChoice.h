#pragma once
// The group combos of the unit windows: each entry carries its group's gGUID, so that two
// groups of one name are two entries and either can be chosen.

#include <optional>
#include <string>
#include <vector>

namespace jet {
class Recordset;
}

namespace units {

struct GroupEntry {
  std::string name;   // the entry's text
  std::string gGUID;  // "" for the empty entry (all groups)
};

// The empty entry, then every row of rsGroups (in its order, or sorted by name without regard
// to case); the empty entry alone when no database is open.
std::vector<GroupEntry> GroupEntries(jet::Recordset* rsGroups, bool sorted);

// Whether rsGroups still holds a row of that gGUID.
bool GroupExists(jet::Recordset* rsGroups, const std::string& gGUID);

// The choice of an entry: the empty one clears the filter and CurrentGroupName; a group still
// in rsGroups sets both; a group gone meanwhile leaves both as they were (false).
bool ChooseGroupEntry(jet::Recordset* rsGroups, const GroupEntry& entry, std::string& filter);

// The entry a window starts with: the first of CurrentGroupName, nothing when it is empty or
// no entry has that name.
std::optional<std::size_t> RememberedGroupEntry(const std::vector<GroupEntry>& entries);

}  // namespace units
