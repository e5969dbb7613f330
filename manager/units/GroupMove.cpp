#include "manager/units/GroupMove.h"

namespace units {

int MoveUnitNode(ui::KeyedTree& tree, const UnitNode& unit, const std::string& groupKey) {
  if (tree.HasNode(unit.key)) {
    const std::string parent = tree.ParentKey(unit.key);
    if (!parent.empty() && tree.ChildCount(parent) == 1)
      tree.RemoveNode(parent);
    else
      tree.RemoveNode(unit.key);
  }
  const std::string folder = unit.typeKey + "-" + groupKey;
  const int added = tree.AddNode(groupKey, folder, unit.folderCaption, unit.typeKey);
  if (added != 0 && added != ui::kErrKeyNotUnique) return added;
  return tree.AddNode(folder, unit.key, unit.name, unit.imageKey);
}

}  // namespace units
