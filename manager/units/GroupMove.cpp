/*
 * Turns a unit row into the data of its tree node and moves that node between groups. A unit hangs
 * in a type folder, which hangs under "Root" or a group, so a move takes out the old node and
 * builds folder and unit anew.
 */
#include "manager/units/GroupMove.h"

#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Recordset.h"

namespace units {

UnitNode UnitNodeOf(const jet::Recordset& rs) {
  const auto text = [&](const char* field) {
    const jet::Value v = rs.ValueOrNull(field);
    return v.IsNull() ? std::string() : v.ToText();
  };
  double active = 0;
  // A state that is no number, such as Null, counts as 0.
  if (!rs.ValueOrNull("ActiveState").ToDouble(&active)) active = 0;
  UnitNode node;
  node.key = text("ID") + "@dbID";
  node.name = text("Datamaskinnavn");
  std::string nameCaption;
  UnitTypeImageKey(text("UnitType"), node.imageKey, node.typeKey, nameCaption,
                   rs.ValueOrNull("SystemStatus"), node.folderCaption, static_cast<long>(active));
  return node;
}

std::string TypeFolderKey(const std::string& typeKey, const std::string& groupKey) {
  if (groupKey.empty() || groupKey == "Root") return typeKey;
  // The group is part of the key so that each group can have its own folder of a type: "k" under
  // "Root", "k-g1" under group g1.
  return typeKey + "-" + groupKey;
}

int MoveUnitToGroupNode(ui::KeyedTree& tree, const UnitNode& unit, const std::string& groupKey) {
  const bool root = groupKey.empty() || groupKey == "Root";
  return MoveUnitNode(tree, unit, root ? "Root" : groupKey, TypeFolderKey(unit.typeKey, groupKey));
}

int MoveUnitNode(ui::KeyedTree& tree, const UnitNode& unit, const std::string& parentKey,
                 const std::string& folderKey) {
  if (tree.HasNode(unit.key)) {
    const std::string parent = tree.ParentKey(unit.key);
    // The unit is the folder's last child, so the folder goes with it and no empty one stays
    // behind.
    if (!parent.empty() && tree.ChildCount(parent) == 1)
      tree.RemoveNode(parent);
    else
      tree.RemoveNode(unit.key);
  }
  const int added = tree.AddNode(parentKey, folderKey, unit.folderCaption, unit.typeKey);
  // A key already in use means that the folder exists, and the unit joins it.
  if (added != 0 && added != ui::kErrKeyNotUnique) return added;
  return tree.AddNode(folderKey, unit.key, unit.name, unit.imageKey);
}

}  // namespace units
