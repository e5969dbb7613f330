/*
 * Keeps the recently opened units both as top-level tree nodes and as a text in the registry.
 * LoadtvwMenu2 splits the stored text and hands each ID to AddRecentUnit, which looks the unit up
 * in rsUnits, puts its node on top and trims the tree. Only a call with write set stores the list
 * again. Both functions leave the shared rsUnits on another row.
 */
#include "manager/trees/RecentUnits.h"

#include <QTreeWidget>

#include <vector>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/registry/Registry.h"
#include "common/ui/QtKeyedViews.h"
#include "common/units/UnitTypeImageKey.h"
#include "manager/commands/Call.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/UnitTree.h"
#include "platform/jet/Recordset.h"
#include "platform/registry/Registry.h"

namespace trees {
namespace {

constexpr const char* kRecentList = "RecentList";

// Null or a text that is no number counts as 0, and a fraction is cut off.
long LongOf(const jet::Value& v) {
  double d = 0;
  return v.ToDouble(&d) ? static_cast<long>(d) : 0;
}

}  // namespace

void LoadtvwMenu2(QTreeWidget& view, ui::QtKeyedTree& tree, const std::string& settingsKey) {
  tree.Clear();
  view.setRootIsDecorated(true);
  tree.SetTopLevelSorted(false);
  std::string list = registry::GetRegValue(reg::kHkeyCurrentUser, settingsKey, kRecentList);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!list.empty() && blank(list.back())) list.pop_back();
  while (!list.empty() && blank(list.front())) list.erase(0, 1);
  if (list.empty()) return;
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t bar = list.find('|', from);
    // For the last part bar is npos, and the huge count makes substr take the rest: "12|7|" gives
    // "12", "7" and "".
    parts.push_back(list.substr(from, bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  if (parts.back().empty()) parts.pop_back();
  // Runs from the back because each unit added goes on top: "12|7|30" adds 30, 7 and then 12,
  // which ends up first. Writing is off, or the half-filled tree would replace the stored list.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    std::int32_t id = 0;
    if (commands::UnitIdOfKey(*it, &id)) AddRecentUnit(view, tree, id, false, settingsKey);
  }
}

void AddRecentUnit(QTreeWidget& view, ui::QtKeyedTree& tree, std::int32_t id, bool write,
                   const std::string& settingsKey) {
  jet::Recordset* rs = db::Db().rsUnits.get();
  if (rs == nullptr) return;
  // The fields below are read from the row found here, so nothing in between may move rsUnits.
  if (!rs->FindFirst("[ID] = " + std::to_string(id)).ok() || rs->NoMatch()) return;
  const std::string key = UnitNodeKey(id);
  const std::string name = db::FieldValue(rs, "Datamaskinnavn").ToText();
  // A unit counts as listed by its computer name: a second unit of a listed name stays out,
  // and a listed one keeps its place. A unit renamed since it was listed keeps its node too.
  for (int i = 0; i < view.topLevelItemCount(); ++i) {
    if (view.topLevelItem(i)->text(0).toStdString() == name) return;
  }
  if (tree.HasNode(key)) return;
  const std::string image = units::UnitTypeImageKey(db::FieldValue(rs, "UnitType").ToText(),
                                                    rs->ValueOrNull("SystemStatus"),
                                                    LongOf(rs->ValueOrNull("ActiveState")));
  if (tree.AddNode("", key, name, image) != 0) return;
  // The new node was appended at the end, which relies on the top level being unsorted, as
  // LoadtvwMenu2 sets it; it is taken out and put first.
  view.insertTopLevelItem(0, view.takeTopLevelItem(view.topLevelItemCount() - 1));
  while (view.topLevelItemCount() > kRecentUnitsMax)
    tree.RemoveNode(NodeKey(view.topLevelItem(view.topLevelItemCount() - 1)));
  if (!write) return;
  std::string text;
  for (int i = 0; i < view.topLevelItemCount(); ++i) {
    const std::string k = NodeKey(view.topLevelItem(i));
    if (k.find('@') == std::string::npos) continue;
    if (!text.empty()) text += '|';
    // Only the part before the "@" is stored: a key beginning "12@" is written as "12".
    text += k.substr(0, k.find('@'));
  }
  // Without a single usable key the stored list is left alone and not overwritten with an empty
  // one.
  if (!text.empty())
    // Logged by the layer; the tree keeps its units until the manager ends.
    (void)registry::SetRegValue(reg::kHkeyCurrentUser, settingsKey, kRecentList, text, reg::kRegSz);
}

}  // namespace trees
