#pragma once
// Moving a unit's node in the unit tree to the type folder of another group, as the group
// editor and the clean-up's move do after the unit's new gGUID is stored.

#include <string>

#include "common/ui/KeyedTree.h"

namespace jet {
class Recordset;
}

namespace units {

struct UnitNode {
  std::string key;            // "<ID>@dbID"
  std::string name;           // Datamaskinnavn, the node's text
  std::string imageKey;       // type and state ("workstation-ok")
  std::string typeKey;        // bare type key ("workstation")
  std::string folderCaption;  // the type folder's text ("Workstations")
};

// The node of the unit on which rs stands, its captions in the running language.
UnitNode UnitNodeOf(const jet::Recordset& rs);

// The key of a type folder: "<typeKey>-<gGUID>" inside a group, the type key alone under the
// root ("Root" or an empty group).
std::string TypeFolderKey(const std::string& typeKey, const std::string& groupKey);

// Takes the unit's node out (with its folder when it was the folder's only child), adds the
// type folder under parentKey unless it is there, and adds the unit's node at its end. Returns
// the error of the last add (0 when the unit's node is back); a parent without a node keeps
// the unit out of the tree until it is rebuilt.
int MoveUnitNode(ui::KeyedTree& tree, const UnitNode& unit, const std::string& parentKey,
                 const std::string& folderKey);
// The same into a group's folder of the unit's type ("Root" or "" for no group).
int MoveUnitToGroupNode(ui::KeyedTree& tree, const UnitNode& unit, const std::string& groupKey);

}  // namespace units
