#pragma once
// The navigation tree tvwMenu2 of the main window: the views of one section (the home page and
// the unit types, the software views, the reports with the saved ones), and what the main
// window gives the navigation and recent-units trees beside its unit-tree seams.

#include <string>

#include "manager/commands/MainWindow.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class QtKeyedTree;
}

namespace trees {

class UnitClickHost;

// The item data role of a node's Tag ("CustomReport" on saved reports).
inline constexpr int kNodeTagRole = 0x0100 + 3;  // Qt::UserRole + 3
inline constexpr const char* kHomeKey = "UnitShowItems";
inline constexpr const char* kCustomReportTag = "CustomReport";

// What the navigation and recent-units trees need of the main window (MDIForm1); tests put a
// stand-in behind it.
class NavigationHost {
 public:
  virtual ~NavigationHost() = default;
  virtual commands::MainWindow& Main() = 0;
  virtual UnitClickHost& UnitClicks() = 0;
  virtual QTreeWidget& MenuWidget() = 0;  // tvwMenu2
  virtual ui::QtKeyedTree& MenuTree() = 0;
  virtual QTreeWidget& RecentWidget() = 0;  // tvwMenu1
  virtual ui::QtKeyedTree& RecentTree() = 0;
  // Pops up mnu(10), the saved report's menu, at the mouse position.
  virtual void PopupReportMenu() = 0;
  // The command dispatcher with its three texts.
  virtual void RunCommand(const std::string& text, const std::string& second,
                          const std::string& key) = 0;
  virtual int HolderWidth(commands::Holder holder) const = 0;  // twips
  virtual void SetSplitterLeft(commands::Splitter splitter, int twips) = 0;
  // Software\Zenvolta\<program>: where RecentList lies.
  virtual std::string SettingsKey() const = 0;
};

// A tree's Tag, and a node's key and Tag ("" for null).
std::string TreeTag(const QTreeWidget& view);
std::string NodeKey(const QTreeWidgetItem* item);
std::string NodeTag(const QTreeWidgetItem* item);

// Clears the tree and fills it for the section: "" and "Hardware" the unit types, "Software",
// "Report" with the saved reports of Db().rsReports (sorted by text when there are any); any
// other name leaves it empty. The tree's Tag is the section as passed; the root is expanded,
// except in the Report section without an open database.
void LoadtvwMenu(QTreeWidget& view, ui::QtKeyedTree& tree, const std::string& section);

}  // namespace trees
