#pragma once
// The group lists of the manager's section windows: the empty entry (all units) and the name
// of every group, the group found by its name as a value, and the group last chosen in any of
// them, which the next window with a group list starts with.

#include <optional>
#include <string>
#include <vector>

namespace jet {
class Recordset;
}

namespace software {

// The group last chosen in any group list of the manager ("" for all units).
std::string& CurrentGroupName();

// "" first, then the Name of every row of rsGroups sorted without regard to case; "" alone
// when no database is open (rsGroups null).
std::vector<std::string> GroupListEntries(jet::Recordset* rsGroups);

// The gGUID of the first group whose Name equals name without regard to case; nothing when
// there is none. The name is compared as a value, never put into a criterion.
std::optional<std::string> FindGroupGUID(jet::Recordset* rsGroups, const std::string& name);

// The choice of an entry: "" clears the group and CurrentGroupName; a found name sets both;
// an unknown one leaves both as they were (false).
bool ChooseGroup(jet::Recordset* rsGroups, const std::string& entry, std::string& groupGUID);

// The entry to choose at a window's load: CurrentGroupName when it stands among the entries,
// else nothing.
std::optional<std::size_t> RememberedEntry(const std::vector<std::string>& entries);

}  // namespace software
