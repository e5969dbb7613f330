#pragma once
// Moving a unit's node in the unit tree to the type folder of another group, as the group
// editor and the clean-up's move do after the unit's new gGUID is stored.

#include <string>

#include "common/ui/KeyedTree.h"

namespace units {

struct UnitNode {
  std::string key;            // "<ID>@dbID"
  std::string name;           // Datamaskinnavn, the node's text
  std::string imageKey;       // type and state ("workstation-ok")
  std::string typeKey;        // bare type key ("workstation")
  std::string folderCaption;  // the type folder's text ("Workstations")
};

// Takes the unit's node out (with its folder when it was the folder's only child), adds the
// type folder "<typeKey>-<groupKey>" under the group's node unless it is there, and adds the
// unit's node at its end. Returns the error of the last add (0 when the unit's node is back);
// a group without a node keeps the unit out of the tree until it is rebuilt.
int MoveUnitNode(ui::KeyedTree& tree, const UnitNode& unit, const std::string& groupKey);

}  // namespace units
