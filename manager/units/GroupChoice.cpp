/*
 * Resolves the group chosen in a combo to a filter and remembers its name for the next window. The
 * choice is checked by gGUID, but software::CurrentGroupName keeps only the name, so
 * RememberedGroupEntry has to search by name.
 */
#include "manager/units/GroupChoice.h"

#include "common/db/m_DB.h"
#include "manager/software/GroupList.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace units {

bool GroupExists(jet::Recordset* rsGroups, const std::string& gGUID) {
  if (rsGroups == nullptr || gGUID.empty()) return false;
  bool found = false;
  // A group behind a row that cannot be read counts as gone, as the tree build shows it.
  (void)jet::WalkAll(*rsGroups, [&] {
    found = db::FieldValue(rsGroups, "gGUID").ToText() == gGUID;
    // Returning false ends the walk at the first match.
    return !found;
  });
  return found;
}

bool ChooseGroupEntry(jet::Recordset* rsGroups, const GroupEntry& entry, std::string& filter) {
  if (entry.gGUID.empty()) {
    filter.clear();
    software::CurrentGroupName().clear();
    return true;
  }
  // Tested before either value is set, so filter and name change together or not at all.
  if (!GroupExists(rsGroups, entry.gGUID)) return false;
  filter = entry.gGUID;
  software::CurrentGroupName() = entry.name;
  return true;
}

std::optional<std::size_t> RememberedGroupEntry(const std::vector<GroupEntry>& entries) {
  const std::string& name = software::CurrentGroupName();
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].gGUID.empty() && entries[i].name == name) return i;
  return std::nullopt;
}

}  // namespace units
