#include "manager/units/GroupChoice.h"

#include "common/db/m_DB.h"
#include "manager/software/GroupList.h"
#include "platform/jet/Recordset.h"

namespace units {

bool GroupExists(jet::Recordset* rsGroups, const std::string& gGUID) {
  if (rsGroups == nullptr || gGUID.empty()) return false;
  if (rsGroups->RecordCount() > 0) rsGroups->MoveFirst();
  for (; !rsGroups->Eof(); rsGroups->MoveNext())
    if (db::FieldValue(rsGroups, "gGUID").ToText() == gGUID) return true;
  return false;
}

bool ChooseGroupEntry(jet::Recordset* rsGroups, const GroupEntry& entry, std::string& filter) {
  if (entry.gGUID.empty()) {
    filter.clear();
    software::CurrentGroupName().clear();
    return true;
  }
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
