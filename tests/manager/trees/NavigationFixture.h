/*
 * Lets the navigation code run against recorded windows, with one Log shared by the main window
 * and the forms it hosts, so that a test can compare the order of calls across them. NavMain is
 * the host handed to the code under test; its RegisterStandIns gives forms a factory for each
 * window name, and without that call the names stay unregistered. The trees hold real nodes, and
 * handlers read the selection from them. NavFixture supplies the Reports rows and opens the
 * recordset from which saved reports are read.
 */
#pragma once
// A stand-in main window for the navigation and recent-units trees: the command tests' logging
// main window with the unit-tree seams and the three trees as real Qt trees, and stand-ins of
// the windows the navigation tree hosts, each recording its calls.

#include <QTreeWidget>

#include <optional>
#include <set>
#include <stdexcept>

#include "common/ui/KeyedTree.h"
#include "manager/trees/NavigationCommands.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/ReportReopen.h"
#include "manager/trees/UnitTreeClicks.h"
#include "tests/manager/commands/FakeMainWindow.h"
#include "tests/manager/trees/TreesFixture.h"

namespace navtest {

using cmdtest::Log;

// frmReport and frmReport2: the controls as state, every call a line of the log.
class QueryStandIn : public ctlhost::Form, public trees::QueryWindow {
 public:
  // The type list is keyed by caption, so the resource numbers are turned into texts here. State()
  // loads the same texts again to look them up, so the language must not change between the two.
  QueryStandIn(std::string name, Log& log) : ctlhost::Form(name), log_(log) {
    for (int n : {1434, 1433, 1440, 1447, 1436, 1437, 1455, 1456, 1457, 1466, 1438})
      typeItems.insert(strings::LoadResString("manager", n));
  }
  // The call is logged in any case, but a key is checked only if its list has it: type captions
  // for list 1, columnItems for any other. CheckItem(2, "x999") leaves a log line and no check.
  void CheckItem(int lv, const std::string& key) override {
    Rec("Check " + std::to_string(lv) + " " + key);
    if (lv == 1 ? typeItems.count(key) : columnItems.count(key)) checked[lv].insert(key);
  }
  void UncheckAll(int lv) override {
    Rec("UncheckAll " + std::to_string(lv));
    checked[lv].clear();
  }
  // Only list 4 keeps rows here; clearing another list just leaves its line in the log.
  void ClearList(int lv) override {
    Rec("Clear " + std::to_string(lv));
    if (lv == 4) conditions.clear();
  }
  int ItemCount(int lv) const override { return lv == 4 ? static_cast<int>(conditions.size()) : 0; }
  // A row becomes one string: key "k", text "A", icon "i", sub-items "b" and "c" and tag 3 give
  // "k|A|i|b|c|3". Without a tag the last field is "-", which keeps a missing tag apart from tag
  // 0.
  void AddCondition(const ui::ListRow& row, std::optional<int> tag) override {
    Rec("AddCondition " + row.key);
    std::string line = row.key + "|" + row.text + "|" + row.smallIcon;
    for (const std::string& s : row.subItems) line += "|" + s;
    conditions.push_back(line + "|" + (tag ? std::to_string(*tag) : "-"));
  }
  void SetListIndex(const std::string& combo, int index) override {
    Rec("ListIndex " + combo + " " + std::to_string(index));
    // The "#" keeps index 0 apart from the text "0" in the map shared with SetComboText, where the
    // later call wins.
    combos[combo] = "#" + std::to_string(index);
  }
  void SetComboText(const std::string& combo, const std::string& text) override {
    Rec("Text " + combo + " " + text);
    combos[combo] = text;
  }
  void SetValueText(int index, const std::string& text) override {
    Rec("txtValue " + std::to_string(index) + " " + text);
    values[index] = text;
  }
  void SetCheck1(int value) override {
    Rec("Check1 " + std::to_string(value));
    check1 = value;
  }
  void SetTitle(const std::string& caption) override {
    Rec("Title " + caption);
    title = caption;
  }
  void HideProperties(bool hide) override {
    Rec(std::string("HideProperties ") + (hide ? "1" : "0"));
  }
  void Command1_Click() override {
    // Logged before the throw, so a failing query still shows that it was started.
    Rec("Command1_Click");
    if (failQuery) throw std::runtime_error("query failed");
  }
  void LockDrawing(bool lock) override {
    Rec(lock ? "LockDrawing" : "UnlockDrawing");
    // Counts up on a lock and down on an unlock, so a balanced run ends at 0 and a forgotten
    // unlock leaves 1.
    locks += lock ? 1 : -1;
  }

  // The restored controls, one line.
  std::string State() const {
    // Types come out in the order of the fixed number list, and columns, combos and values in the
    // order of their keys, so the text does not depend on the order in which they were set.
    // Conditions keep the order in which they were added.
    std::string out = "types:";
    for (int n : {1434, 1433, 1440, 1447, 1436, 1437, 1455, 1456, 1457, 1466, 1438})
      if (checked.count(1) && checked.at(1).count(strings::LoadResString("manager", n)))
        out += std::to_string(n) + ",";
    out += " columns:";
    if (checked.count(2))
      for (const std::string& k : checked.at(2)) out += k + ",";
    for (const auto& [combo, text] : combos) out += " " + combo + "=" + text;
    for (const auto& [i, text] : values) out += " txt" + std::to_string(i) + "=" + text;
    out += " check1=" + std::to_string(check1);
    for (const std::string& c : conditions) out += " [" + c + "]";
    return out;
  }

  std::set<std::string> typeItems;
  std::set<std::string> columnItems{"x274", "x206", "x209"};
  std::map<int, std::set<std::string>> checked;
  std::vector<std::string> conditions;
  std::map<std::string, std::string> combos;
  std::map<int, std::string> values;
  // Starts at -1, so that State() tells a box not yet set from one set to 0.
  int check1 = -1;
  std::string title;
  int locks = 0;
  bool failQuery = false;

 private:
  // The form's name leads each line, as in "frmReport.Clear 4", which tells the two query windows
  // apart in the shared log.
  void Rec(const std::string& what) { log_.Add(Name() + "." + what); }
  Log& log_;
};

class ListUnitsStandIn : public ctlhost::Form, public trees::ListUnitsWindow {
 public:
  ListUnitsStandIn(Log& log) : ctlhost::Form("frmListUnits"), log_(log) {}
  void SetTitle(const std::string& c) override { log_.Add("frmListUnits.Caption " + c); }
  void SetTitleTag(const std::string& t) override { log_.Add("frmListUnits.Tag " + t); }
  void ListUnits(std::string& key) override { log_.Add("frmListUnits.ListUnits " + key); }

 private:
  Log& log_;
};

class NavMain : public cmdtest::FakeMainWindow,
                public trees::UnitClickHost,
                public trees::NavigationHost {
 public:
  // Bases are built before members, so FakeMainWindow receives a reference to a log that is not
  // yet constructed and must not write to it in its constructor.
  NavMain()
      : FakeMainWindow(log),
        units(&unitsWidget, nullptr),
        recent(&recentWidget, nullptr),
        menu(&menuWidget, nullptr) {}

  // The stand-ins of the windows the navigation tree hosts.
  void RegisterStandIns() {
    for (const char* q : {"frmReport", "frmReport2"}) {
      const std::string n = q;
      // The factory runs after the loop has moved on, so it holds its own copy of the name.
      forms.Register(n, [this, n] { return new QueryStandIn(n, log); });
    }
    forms.Register("frmListUnits", [this] { return new ListUnitsStandIn(log); });
    for (const char* p : {"frmReport1", "frmReport3", "frmSoftTotalInst", "frmSoftTotal",
                          "frmSoftSetup", "frmHardware"}) {
      const std::string n = p;
      forms.Register(n, [n] { return new ctlhost::Form(n); });
    }
  }
  // Null when the form of that name is not a QueryStandIn.
  QueryStandIn* Query(const char* name) { return dynamic_cast<QueryStandIn*>(forms.Get(name)); }
  // Selects the node of tvwMenu2 with that key ("" clears the selection).
  void SelectMenu(const std::string& key) {
    menuWidget.setCurrentItem(key.empty() ? nullptr : menu.Item(key));
  }

  // NavigationHost
  commands::MainWindow& Main() override { return *this; }
  trees::UnitClickHost& UnitClicks() override { return *this; }
  QTreeWidget& MenuWidget() override { return menuWidget; }
  ui::QtKeyedTree& MenuTree() override { return menu; }
  QTreeWidget& RecentWidget() override { return recentWidget; }
  ui::QtKeyedTree& RecentTree() override { return recent; }
  void PopupReportMenu() override {
    // Logs the key of the node current at this moment, so a test can see which report the menu
    // would act on.
    log.Add("Popup mnu(10) " + trees::NodeKey(menuWidget.currentItem()));
  }
  void RunCommand(const std::string& text, const std::string& second,
                  const std::string& key) override {
    log.Add("ExecuteCommand " + text + "|" + second + "|" + key);
  }
  int HolderWidth(commands::Holder) const override { return 2000; }
  void SetSplitterLeft(commands::Splitter, int twips) override {
    log.Add("zvSplit2.Left " + std::to_string(twips));
  }
  std::string SettingsKey() const override { return "Software\\Zenvolta\\Manager"; }
  // Loads the real nodes besides logging, so handlers that call it find a filled tree afterwards.
  void LoadtvwMenu(const std::string& section) override {
    log.Add("LoadtvwMenu " + section);
    trees::LoadtvwMenu(menuWidget, menu, section);
  }

  // The seams both bases name.
  void DoEvents() override { log.Add("DoEvents"); }
  // One override here serves both bases that declare the function. The qualified call is needed:
  // an unqualified one would call this override again without end.
  void zvBNav_Click(int index) override { FakeMainWindow::zvBNav_Click(index); }
  void SetSectionChecked(int i, bool c) override { FakeMainWindow::SetSectionChecked(i, c); }
  void LayoutMainWindow() override { FakeMainWindow::LayoutMainWindow(); }
  void SetMousePointer(int p) override {
    FakeMainWindow::SetMousePointer(p);
    log.Add("Pointer " + std::to_string(p));
  }

  // UnitClickHost
  ui::QtKeyedTree& UnitTree() override { return units; }
  QTreeWidget& UnitTreeWidget() override { return unitsWidget; }
  void SetUnitTreeTag(const std::string& key) override { log.Add("tvwUnits.Tag " + key); }
  void SetMenuTag(trees::PopupMenu m, const std::string& tag) override {
    log.Add("MenuTag " + std::to_string(static_cast<int>(m)) + " " + tag);
  }
  // Left out of the log, so tests on this window cannot observe which group items are enabled.
  void SetGroupItemEnabled(int, bool) override {}
  void Popup(trees::PopupMenu m) override {
    log.Add("Popup " + std::to_string(static_cast<int>(m)));
  }
  void ShowUnitSplitter() override { log.Add("ShowUnitSplitter"); }
  // Declaring this override hides the functions of the same name in FakeMainWindow; the
  // using-declaration after it makes them callable again.
  bool IsFormLoaded(const std::string& name) const override { return forms.IsFormLoaded(name); }
  using FakeMainWindow::IsFormLoaded;
  void AttachHardware() override {
    log.Add("Attach frmHardware");
    // The returned form is not used; the call is there for its effect on forms.
    forms.Get("frmHardware");
  }
  // ID 17 with keepOut false and again true is logged as "ShowUnitHardware 17 in again".
  void ShowUnitHardware(long id, bool keepOut, bool again) override {
    log.Add("ShowUnitHardware " + std::to_string(id) + (keepOut ? " out" : " in") +
            (again ? " again" : ""));
  }

  Log log;
  // The widgets stand before the trees of the next line, which take their addresses: they are
  // built first and destroyed last.
  QTreeWidget unitsWidget, recentWidget, menuWidget;
  ui::QtKeyedTree units, recent, menu;
};

// The lines of the log from the first that holds `from` on, joined by "\n".
inline std::string From(const Log& log, const std::string& from) {
  // Once a line matches, the later ones are taken without a test: lines a, b, c from "b" give
  // "b\nc\n". With no match the result is empty.
  std::string out;
  bool on = false;
  for (const std::string& l : log.lines) {
    on = on || l.find(from) != std::string::npos;
    if (on) out += l + "\n";
  }
  return out;
}

class NavFixture : public treetest::TreeFixture {
 protected:
  // Hands the reports recordset to the shared db::Db(), which then owns it. A failed assertion
  // leaves only this function, so the test body would still run on.
  void OpenDb() {
    treetest::TreeFixture::OpenDb();
    std::unique_ptr<jet::Recordset> r;
    ASSERT_TRUE(db::Db().DB->OpenRecordset(db::kSqlReports, &r, jet::kOpenDynaset).ok());
    db::Db().rsReports = std::move(r);
  }
  // A Reports row; "<null>" leaves a column Null.
  void AddReport(const std::string& guid, const std::string& name, const std::string& parameters,
                 const std::string& type = "") {
    // Only the marker "<null>" becomes a Null; an empty string stays an empty text, which is also
    // what an omitted type gives.
    const auto v = [](const std::string& s) {
      return s == "<null>" ? jet::Value() : jet::Value::Text(s);
    };
    dbtest::AddRows(path_, "Reports",
                    {{{"rGUID", v(guid)},
                      {"DisplayName", v(name)},
                      {"Parameters", v(parameters)},
                      {"ReportType", v(type)}}});
  }
  NavMain nav_;
};

}  // namespace navtest
