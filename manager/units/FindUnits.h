#pragma once
// The find pane's search: units whose value in one field contains a text (the text's own
// pattern characters active), among all units or one group's, as hits keyed like the unit tree.

#include <string>
#include <vector>

#include "common/ui/KeyedTree.h"
#include "platform/jet/Status.h"

namespace jet {
class Database;
}

namespace units {

// The strings of the field list in list order ("Computername" first).
const std::vector<int>& FindFieldCaptions();

// The query: "[column] Like '*text*'", after "[gGUID] = '...' And " for a group; every text a
// quoted literal.
std::string FindQuery(const std::string& column, const std::string& text,
                      const std::string& groupGUID);

// One root node per unit: key "<ID>@dbID", text the name, four spaces and the value trimmed in
// brackets, the state icon; sorted by their texts without regard to case.
std::vector<ui::TreeNode> FindHits(jet::Database& db, const std::string& column,
                                   const std::string& text, const std::string& groupGUID,
                                   jet::Status* status = nullptr);

}  // namespace units
