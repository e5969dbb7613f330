#include "manager/software/GroupList.h"

#include <algorithm>
#include <utility>

#include "common/db/m_DB.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Walk.h"

namespace software {

std::string& CurrentGroupName() {
  static std::string name;
  return name;
}

std::vector<std::string> GroupListEntries(jet::Recordset* rsGroups) {
  std::vector<std::string> names;
  if (rsGroups != nullptr) {
    // No message: the walk ends at a row it cannot read, with the rows before it.
    (void)jet::WalkAll(*rsGroups, [&] {
      // A row without a name would be a second "no group" entry.
      if (std::string name = db::FieldValue(rsGroups, "Name").ToText(); !name.empty())
        names.push_back(std::move(name));
    });
  }
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return jet::CompareText(a, b) < 0;
  });
  names.insert(names.begin(), std::string());
  return names;
}

std::optional<std::string> FindGroupGUID(jet::Recordset* rsGroups, const std::string& name) {
  if (rsGroups == nullptr) return std::nullopt;
  std::optional<std::string> found;
  // A row that cannot be read ends the search, as not found.
  (void)jet::WalkAll(*rsGroups, [&] {
    if (jet::SameName(db::FieldValue(rsGroups, "Name").ToText(), name)) {
      found = db::FieldValue(rsGroups, "gGUID").ToText();
    }
    return !found;
  });
  return found;
}

bool ChooseGroup(jet::Recordset* rsGroups, const std::string& entry, std::string& groupGUID) {
  if (entry.empty()) {
    groupGUID.clear();
    CurrentGroupName().clear();
    return true;
  }
  const std::optional<std::string> found = FindGroupGUID(rsGroups, entry);
  if (!found) return false;
  groupGUID = *found;
  CurrentGroupName() = entry;
  return true;
}

std::optional<std::size_t> RememberedEntry(const std::vector<std::string>& entries) {
  const std::string& name = CurrentGroupName();
  if (name.empty()) return std::nullopt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace software
