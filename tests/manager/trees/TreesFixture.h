/*
 * Lets the tree procedures run against real Qt tree widgets while everything else they ask of the
 * main window is just recorded in members that a test reads back. Each test gets a new database
 * file in a temporary folder, fills it with AddGroup and AddUnit, calls OpenDb and then hands
 * main_ and cache_ to the procedure under test. Shell changes the file from a separate process,
 * also while the database is open, which is how tests imitate another program.
 */
#pragma once
// A stand-in main window for the unit tree's procedures (the real MDIForm1 implements the same
// interfaces), over a fixture database written from the schema and filled by each test.

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/ui/QtKeyedViews.h"
#include "common/units/UnitViews.h"
#include "manager/trees/RefreshIcons.h"
#include "manager/trees/UnitTree.h"
#include "manager/trees/UnitTreeClicks.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace treetest {

// Counts the image writes a refresh makes.
class CountingTree : public ui::QtKeyedTree {
 public:
  using QtKeyedTree::QtKeyedTree;
  // Counts the call before passing it on, so a write of the same image or one that fails counts
  // too. That is what lets a test prove that unchanged nodes are left alone.
  int SetNodeImage(const std::string& key, const std::string& image) override {
    ++writes;
    return QtKeyedTree::SetNodeImage(key, image);
  }
  int writes = 0;
};
class CountingList : public ui::MemoryList {
 public:
  int SetSmallIcon(const std::string& key, const std::string& icon) override {
    ++writes;
    return MemoryList::SetSmallIcon(key, icon);
  }
  int writes = 0;
};

class StandInMain : public trees::UnitTreeHost,
                    public trees::UnitClickHost,
                    public units::UnitViews {
 public:
  // The null image list means that no pictures are drawn; tests compare the image names kept in
  // the nodes.
  StandInMain() : tree(&widget, nullptr), recentTree(&recent, nullptr) {}

  // UnitTreeHost
  ui::QtKeyedTree& UnitTree() override { return tree; }
  QTreeWidget& UnitTreeWidget() override { return widget; }
  bool SplitUnits() const override { return split; }
  void SetStatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
  // Logs its own name and then runs the real refresh. The callback that would fill a list just
  // logs "ListUnits", so a test can count how often it is asked for.
  void RefreshIcons() override {
    calls.push_back("RefreshIcons");
    trees::RefreshIcons(*this, &widget, [this] { calls.push_back("ListUnits"); });
  }
  void BuildSoftwareIndex() override { calls.push_back("BuildSoftwareIndex"); }
  void ShowBuildError(const std::string& d) override { calls.push_back("error " + d); }

  // UnitClickHost: every call is logged.
  void SetUnitTreeTag(const std::string& key) override { treeTag = key; }
  void SetMenuTag(trees::PopupMenu menu, const std::string& tag) override { menuTags[menu] = tag; }
  void SetGroupItemEnabled(int item, bool enabled) override { groupEnabled[item] = enabled; }
  void Popup(trees::PopupMenu menu) override {
    // The menu is logged as its enum number, as in "Popup 0".
    calls.push_back("Popup " + std::to_string(static_cast<int>(menu)));
  }
  void SetSectionChecked(int index, bool checked) override { sections[index] = checked; }
  void zvBNav_Click(int index) override {
    calls.push_back("zvBNav_Click " + std::to_string(index));
  }
  void ShowUnitSplitter() override { calls.push_back("zvSplit2"); }
  void LayoutMainWindow() override { calls.push_back("LayoutMainWindow"); }
  void DoEvents() override { calls.push_back("DoEvents"); }
  // Two of the interfaces ask this question with different parameter types. Both overloads answer
  // from the same set, so they cannot disagree.
  bool IsFormLoaded(const std::string& name) const override { return loaded.count(name) != 0; }
  void AttachHardware() override {
    calls.push_back("Attach frmHardware");
    // Attaching also marks the form as loaded, so code that asks IsFormLoaded afterwards gets the
    // answer it would get with a real form.
    loaded.insert("frmHardware");
  }
  void ShowUnitHardware(long id, bool keepOut, bool fillAgain) override {
    // Id 2 with both flags true gives "ShowUnitHardware 2 out again"; with both false it gives
    // "ShowUnitHardware 2 in".
    calls.push_back("ShowUnitHardware " + std::to_string(id) + (keepOut ? " out" : " in") +
                    (fillAgain ? " again" : ""));
  }
  void SetMousePointer(int pointer) override {
    calls.push_back("Pointer " + std::to_string(pointer));
  }

  // UnitViews
  bool IsFormLoaded(std::string_view name) const override {
    return loaded.count(std::string(name)) != 0;
  }
  std::string HostedFormName() const override { return hosted; }
  ui::KeyedTree* Tree(units::UnitTreeId id) override {
    if (id == units::UnitTreeId::kUnits) return &tree;
    if (id == units::UnitTreeId::kRecent) return &recentTree;
    return nullptr;
  }
  // The map makes an empty list on the first request, so the result is never null, and the address
  // stays valid when further lists are added.
  ui::KeyedList* List(units::UnitListId id) override { return &lists[id]; }

  // The widgets are declared before the trees that hold their addresses, so they are built first
  // and destroyed last. Keep this order.
  QTreeWidget widget;
  QTreeWidget recent;
  CountingTree tree;
  CountingTree recentTree;
  std::map<units::UnitListId, CountingList> lists;
  std::set<std::string> loaded;
  std::string hosted;
  bool split = true;
  std::map<int, std::string> panels;
  std::string treeTag;
  std::map<trees::PopupMenu, std::string> menuTags;
  std::map<int, bool> groupEnabled;
  std::map<int, bool> sections;
  std::vector<std::string> calls;
};

// One line per node, depth first in display order: key, parent, text, image, expanded.
inline std::string Dump(const QTreeWidget& view) {
  std::string out;
  std::vector<std::pair<const QTreeWidgetItem*, int>> todo;
  // The stack gives back the last entry first, so top nodes and children are pushed in reverse to
  // come out in display order. A node's children are pushed after it is written and so come before
  // its next sibling.
  for (int i = view.topLevelItemCount() - 1; i >= 0; --i) todo.push_back({view.topLevelItem(i), 0});
  while (!todo.empty()) {
    // The entry is copied out, not referenced, because pop_back destroys it on the next line.
    auto [item, depth] = todo.back();
    todo.pop_back();
    const auto key = [](const QTreeWidgetItem* it) {
      return it->data(0, Qt::UserRole + 1).toString().toStdString();
    };
    // Two blanks of indent for each level. The parent key is empty at the top level, and "|+" ends
    // the line of an expanded node.
    out += std::string(depth * 2, ' ') + key(item) + "|" +
           (item->parent() ? key(item->parent()) : "") + "|" + item->text(0).toStdString() + "|" +
           item->data(0, ui::kImageKeyRole).toString().toStdString() +
           (item->isExpanded() ? "|+" : "") + "\n";
    for (int i = item->childCount() - 1; i >= 0; --i) todo.push_back({item->child(i), depth + 1});
  }
  return out;
}

class TreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
  }
  void TearDown() override {
    // The shared database state outlives a test, so it is released and then replaced by a fresh
    // one. Otherwise the next test would start with recordsets of a file that is gone.
    db::Db().Release();
    db::Db() = db::DbState();
    strings::SetLanguageOverride(std::nullopt);
  }

  void AddGroup(const std::string& guid, const std::string& name) {
    dbtest::AddRows(path_, "Groups", {{{"gGUID", guid}, {"Name", name}}});
  }
  // A unit with an ID of its own; a Null type, name or group when the text is "<null>".
  void AddUnit(long id, const std::string& name, const std::string& type,
               const std::string& group = "", long status = 1, long active = 1,
               const std::string& software = "") {
    // "<null>" becomes a Null column, while an empty string stays a text of length zero. The
    // default group is therefore empty text and not Null.
    const auto v = [](const std::string& s) {
      return s == "<null>" ? jet::Value() : jet::Value::Text(s);
    };
    dbtest::AddRows(path_, "Tabell1",
                    {{{"uGUID", jet::Value::Text("{U-" + std::to_string(id) + "}")},
                      {"Datamaskinnavn", v(name)},
                      {"UnitType", v(type)},
                      {"gGUID", v(group)},
                      {"SystemStatus", jet::Value::Long(status)},
                      {"ActiveState", jet::Value::Long(active)},
                      {"RegSoftware", v(software)}}});
    // The row is added without an ID, then found again by its uGUID and given the wanted one: id
    // 12 is stored under {U-12} and updated to ID 12. Use each id once per test, since a second
    // row with the same uGUID would be matched as well.
    Shell("UPDATE Tabell1 SET ID=" + std::to_string(id) + " WHERE uGUID='{U-" + std::to_string(id) +
          "}'");
  }
  // Runs SQL through the sqlite3 shell, as another program.
  void Shell(const std::string& sql) {
    // The SQL stands in double quotes for the system shell, so texts in it can use single quotes,
    // but a double quote, a dollar sign or a backtick would be taken by the shell.
    const std::string cmd = "sqlite3 '" + path_ + "' \"" + sql + "\"";
    // A failure ends this helper and marks the test as failed, but the test itself runs on.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  void OpenDb() { ASSERT_TRUE(dbtest::OpenManagerDb(path_, false)); }

  // Declared first and so destroyed last: the folder outlives the members that work with files in
  // it.
  testsupport::TempDir dir_;
  std::string path_;
  StandInMain main_;
  software::clsSWCache cache_;
};

}  // namespace treetest
