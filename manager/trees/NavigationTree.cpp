/*
 * Fills the menu tree with the nodes of one section and reads keys and Tags back from its items.
 * LoadtvwMenu clears the tree, records the section in the view's Tag property and adds the home
 * node with the entries of a fixed table below it. The Report section then appends the rows of
 * rsReports and sorts the root. The key and Tag of a node lie in item data roles, where the click
 * handlers find them through NodeKey and NodeTag.
 */
#include "manager/trees/NavigationTree.h"

#include <QTreeWidget>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/trees/UnitTree.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace trees {
namespace {

// Tags are written and read here with kNodeTagRole directly; were the two constants to differ,
// code using the ui one would look in another role.
static_assert(kNodeTagRole == ui::kNodeTagRole);
using ui::kKeyRole;

// A node's key, the string number of its caption and the name of its image.
struct Entry {
  const char* key;
  int text;
  const char* image;
};

constexpr Entry kHardware[] = {
    {"Server", 1434, "server"},
    {"Workstation", 1433, "workstation"},
    {"Portable", 1440, "portable"},
    {"ThinClient", 1447, "thinclient"},
    {"Printer", 1436, "printer"},
    {"Network", 1437, "network"},
    {"VM", 1455, "vm"},
    {"IP-Phone", 1456, "ip-phone"},
    {"PDA", 1457, "pda"},
    {"GPS", 1466, "gps"},
    {"Unknown", 1438, "unknown"},
};
constexpr Entry kSoftware[] = {
    {"SWOverview1", 404, "software"},
    {"SWOverview2", 1205, "software"},
    {"SWSetup", 2010, "software"},
};
constexpr Entry kReports[] = {
    {"Report1", 413, "report"},
    {"Report4", 417, "software"},
    {"Report2", 2011, "pie"},
    {"Report3", 2306, "report"},
};

template <std::size_t N>
void AddSection(ui::QtKeyedTree& tree, const Entry (&entries)[N]) {
  // The root comes first because the entries name it as their parent.
  tree.AddNode("", kHomeKey, "Homepage", "home");
  for (const Entry& e : entries)
    tree.AddNode(kHomeKey, e.key, strings::LoadResString("manager", e.text), e.image);
}

// The saved reports under the root; false when no database is open.
bool AddSavedReports(QTreeWidget& view, ui::QtKeyedTree& tree) {
  jet::Recordset* rs = db::Db().rsReports.get();
  if (rs == nullptr) return false;
  // An empty table leaves the fixed reports in their order; any row sorts the root, also one
  // that gets no node.
  const jet::Status first = rs->MoveFirst();
  if (first.Number() == jet::kNoCurrentRecord) return true;
  // Errors are passed over here: the reports read by then are listed.
  if (first.ok()) {
    (void)jet::Walk(*rs, [&] {
      const jet::Value guid = rs->ValueOrNull("rGUID");
      const jet::Value name = rs->ValueOrNull("DisplayName");
      // This return skips the one row; a node needs both a key and a caption.
      if (guid.IsNull() || name.IsNull() || guid.ToText().empty()) return;
      // A nonzero result counts as a failure, and returning keeps Item from being used for a key
      // that may have no node.
      if (tree.AddNode(kHomeKey, guid.ToText(), name.ToText(), "report2") != 0) return;
      // The key is just the report's GUID, so this Tag is what tells a click to reopen a report.
      tree.Item(guid.ToText())->setData(0, kNodeTagRole, QString(kCustomReportTag));
    });
  }
  SortChildren(view, tree.Item(kHomeKey));
  return true;
}

}  // namespace

std::string TreeTag(const QTreeWidget& view) {
  // A view that was never given the property yields an empty text.
  return view.property("Tag").toString().toStdString();
}
std::string NodeKey(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, kKeyRole).toString().toStdString() : std::string();
}
std::string NodeTag(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, kNodeTagRole).toString().toStdString() : std::string();
}

void LoadtvwMenu(QTreeWidget& view, ui::QtKeyedTree& tree, const std::string& section) {
  tree.Clear();
  view.setRootIsDecorated(true);
  tree.SetTopLevelSorted(false);
  // Stored as passed: "" fills the same nodes as "Hardware" but does not compare equal to it, so a
  // click on a recent unit then loads the section again.
  view.setProperty("Tag", QString::fromStdString(section));
  if (section == "Hardware" || section.empty()) {
    AddSection(tree, kHardware);
  } else if (section == "Software") {
    AddSection(tree, kSoftware);
  } else if (section == "Report") {
    AddSection(tree, kReports);
    if (!AddSavedReports(view, tree)) return;
  }
  if (view.topLevelItemCount() > 0) view.topLevelItem(0)->setExpanded(true);
}

}  // namespace trees
