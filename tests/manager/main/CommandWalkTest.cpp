// The real main window with every window of the program registered as the program does it,
// walked as a person would: every command of its localised menus and pop-up menus, its toolbar
// and section buttons and every node of its navigation tree, in English and Norwegian, each
// invoked as a click does. A command must open a window, change what the main window shows or
// show a message; the walk lists what each one did.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmAddToGroup.h"
#include "manager/forms/frmEditGroup.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/QueryWindowForm.h"
#include "manager/main/MainWiring.h"
#include "manager/main/StartupChecks.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_Common.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/UnitTreeClicks.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/MainWindowScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "uicontrols/zvButton.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

using testsupport::kManagerKey;

// Closes every window that a command opens and says which it was. Runs from a timer, so that
// it also reaches windows shown modally inside the command.
class WindowCloser : public QObject {
 public:
  WindowCloser() {
    timer_.setInterval(40);
    connect(&timer_, &QTimer::timeout, this, [this] { Sweep(); });
  }
  // The windows shown before a command stay; the watch runs until Stop.
  void Baseline() {
    known_.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) known_.insert(w);
    opened_.clear();
    timer_.start();
  }
  void Stop() {
    Sweep();
    timer_.stop();
  }
  const std::vector<std::string>& Opened() const { return opened_; }
  // Windows a command left open are closed once it returned.
  void Sweep() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || known_.count(w)) continue;
      known_.insert(w);
      opened_.push_back(Describe(w));
      QPointer<QWidget> alive(w);
      if (auto* menu = qobject_cast<QMenu*>(w)) {
        menu->hide();
      } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->reject();
      } else {
        w->close();
      }
      if (alive && alive->isVisible()) alive->hide();
    }
  }

 private:
  static std::string Describe(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) return "box \"" + box->text().toStdString() + "\"";
    if (qobject_cast<QFileDialog*>(w)) return "file dialog";
    if (auto* menu = qobject_cast<QMenu*>(w))
      return "menu " + (menu->title().isEmpty() ? std::string("(pop-up)") : menu->title().toStdString());
    const std::string name = w->objectName().toStdString();
    return "window " + (name.empty() ? std::string(w->metaObject()->className()) : name);
  }

  QTimer timer_;
  std::set<QWidget*> known_;
  std::vector<std::string> opened_;
};

// What the main window shows, taken before and after a command.
struct MainState {
  std::vector<std::string> values;
  static MainState Of(manager::MDIForm1& f) {
    MainState s;
    using commands::Holder;
    using commands::OptionItem;
    for (Holder h : {Holder::kMiddle, Holder::kSide})
      s.values.push_back(f.ChildFormName(h) + (f.HolderVisible(h) ? "+" : "-"));
    for (int i = 0; i < 5; ++i) s.values.push_back(f.SectionChecked(i) ? "s1" : "s0");
    for (int i = 0; i < 9; ++i) s.values.push_back(f.ToolbarChecked(i) ? "t1" : "t0");
    for (OptionItem o : {OptionItem::kShowValidItems, OptionItem::kSplitUnits,
                         OptionItem::kRefreshSystemState, OptionItem::kSoftwareCache})
      s.values.push_back(f.OptionChecked(o) ? "o1" : "o0");
    // A rebuilt tree has new nodes.
    QTreeWidget& units = f.UnitTreeWidget();
    std::ostringstream tree;
    tree << static_cast<const void*>(units.topLevelItemCount() ? units.topLevelItem(0) : nullptr);
    s.values.push_back(tree.str());
    s.values.push_back(std::to_string(f.MenuWidget().topLevelItemCount()) + ":" +
                       trees::TreeTag(f.MenuWidget()));
    s.values.push_back(db::Db().DatabasePath);
    s.values.push_back(DatabaseRows());
    // The lists of the windows open: their rows, selection and check marks.
    std::string lists;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      for (QTreeWidget* list : top->findChildren<QTreeWidget*>()) {
        if (list == &f.UnitTreeWidget() || list == &f.MenuWidget()) continue;
        lists += list->objectName().toStdString() + std::to_string(list->topLevelItemCount()) +
                 "/" + std::to_string(list->selectedItems().size());
        for (int i = 0; i < list->topLevelItemCount(); ++i)
          lists += list->topLevelItem(i)->checkState(0) == Qt::Checked ? "x" : ".";
      }
      for (QLineEdit* box : top->findChildren<QLineEdit*>())
        lists += box->selectedText().toStdString() + "|" + box->text().toStdString();
      for (QTextEdit* box : top->findChildren<QTextEdit*>())
        lists += box->textCursor().selectedText().toStdString() + "|" +
                 box->toPlainText().toStdString();
    }
    s.values.push_back(lists);
    s.values.push_back(QApplication::clipboard()->text().toStdString());
    return s;
  }
  static inline std::string db;
  static std::string DatabaseRows() {
    if (db.empty()) return {};
    std::string out;
    for (const char* sql : {"SELECT ID, UnitType, gGUID, ActiveState FROM Tabell1 ORDER BY ID",
                            "SELECT gGUID, Name FROM Groups", "SELECT rGUID FROM Reports",
                            "SELECT lGUID FROM License", "SELECT ID FROM Messages"})
      for (const dbtest::Row& r : dbtest::ReadRows(db, sql)) {
        for (const auto& [k, v] : r) out += v.ToText() + ",";
        out += ";";
      }
    return out;
  }
  // The names of what differs.
  static std::string Diff(const MainState& a, const MainState& b) {
    static const char* const kWhat[] = {
        "side-by-side view", "side pane", "section 0", "section 1", "section 2", "section 3",
        "section 4", "toolbar 0", "toolbar 1", "toolbar 2", "toolbar 3", "toolbar 4",
        "toolbar 5", "toolbar 6", "toolbar 7", "toolbar 8", "show valid items", "split units",
        "refresh state", "software cache", "unit tree rebuilt", "navigation tree", "database",
        "database rows", "lists", "clipboard"};
    std::string out;
    for (std::size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
      if (a.values[i] != b.values[i])
        out += std::string(out.empty() ? "" : ", ") +
               (i == 0 ? "view " + b.values[0] : std::string(kWhat[i]));
    return out;
  }
};

// One language's walk.
class command_walk : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    db_ = NewDatabase();
    dbtest::AddRows(db_, "Groups",
                    {{{"gGUID", jet::Value::Text("{G}")}, {"Name", jet::Value::Text("Office")}}});
    const auto unit = [](int id, const char* name, const char* type, const char* software) {
      (void)id;  // the counter gives 1 and 2
      return dbtest::Row{{"uGUID", jet::Value::Text(std::string("{U-") + name + "}")},
                         {"Datamaskinnavn", jet::Value::Text(name)},
                         {"UnitType", jet::Value::Text(type)},
                         {"gGUID", jet::Value::Text("{G}")},
                         {"RegSoftware", jet::Value::Text(software)},
                         {"OS", jet::Value::Text("Debian 12")},
                         {"ipAdr", jet::Value::Text("127.0.0.1")},
                         {"Datoversjon", jet::Value::Text("2020-01-01")},
                         {"SystemStatus", jet::Value::Long(1)},
                         {"ActiveState", jet::Value::Long(1)}};
    };
    dbtest::AddRows(db_, "Tabell1",
                    {unit(1, "WS-01", "PC", ";Acme Zip|1|C:\\|Acme;Office Writer|7"),
                     unit(2, "SRV-01", "Server", ";Acme Zip;Backup Agent|2")});
    dbtest::AddRows(db_, "Messages",
                    {{{"Date", jet::Value::Text("2026-12-01 10:00:00")},
                      {"Level", jet::Value::Text("1")},
                      {"Header", jet::Value::Text("Disk")},
                      {"Message", jet::Value::Text("Disk C: is almost full")},
                      {"uGUID", jet::Value::Text("{U-WS-01}")}},
                     {{"Date", jet::Value::Text("2026-12-02 10:00:00")},
                      {"Level", jet::Value::Text("1")},
                      {"Header", jet::Value::Text("Agent")},
                      {"Message", jet::Value::Text("Agent started")},
                      {"uGUID", jet::Value::Text("{U-WS-01}")}},
                     {{"Date", jet::Value::Text("2026-12-03 10:00:00")},
                      {"Level", jet::Value::Text("1")},
                      {"Header", jet::Value::Text("Agent")},
                      {"Message", jet::Value::Text("Agent stopped")},
                      {"uGUID", jet::Value::Text("{U-WS-01}")}}});
    dbtest::AddRows(db_, "License",
                    {{{"lGUID", jet::Value::Text("{L-1}")},
                      {"DisplayName", jet::Value::Text("Office Writer")},
                      {"Vendor", jet::Value::Text("Acme")},
                      {"Number", jet::Value::Text("5")}}});
    dbtest::AddRows(db_, "Reports",
                    {{{"rGUID", jet::Value::Text("{R-A}")},
                      {"DisplayName", jet::Value::Text("All servers")},
                      {"Parameters", jet::Value::Text("1434|||||")}}});
    testsupport::SetUserValue(kManagerKey, "LastFile", db_);
    MainState::db = db_;
    testsupport::SetUserValue(kManagerKey, "RecentList", "1|2");
    // A browser opener that only notes the address.
    fs::create_directories(dir_ / "bin");
    testsupport::WriteFile(dir_ / "bin" / "xdg-open",
                           "#!/bin/sh\necho \"$1\" >> '" + (dir_ / "opened").string() + "'\n");
    fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    manager::SetFileDialogRunner([this](QWidget*, const manager::FileDialogRequest& r)
                                     -> std::optional<manager::FileDialogAnswer> {
      ++fileDialogs_;
      if (fileAnswer_.empty()) return std::nullopt;
      manager::FileDialogAnswer a;
      a.path = fileAnswer_;
      a.filterIndex = r.filterIndex;
      return a;
    });
  }
  void TearDown() override {
    MainState::db.clear();
    manager::SetFileDialogRunner({});
    MainWindowTest::TearDown();
  }
  // realBoxes: the program's own message boxes (written to ZENVOLTA_PROMPT_LOG in tests).
  manager::MDIForm1* Open(bool realBoxes = false) {
    main_ = NewMainWindow(forms_, realBoxes ? nullptr : &prompt_, &wiring_, [this] { ++exits_; });
    main_->Show();
    main_->Load();
    testsupport::RunEventsFor(200);
    return main_;
  }
  // Runs one command as its click, and writes what it did.
  void Run(const std::string& name, const std::function<void()>& click) {
    closer_.Baseline();
    const MainState before = MainState::Of(*main_);
    const std::size_t asked = prompt_.asked().size();
    const int files = fileDialogs_, exits = exits_;
    const auto openedBefore = Lines(dir_ / "opened");
    click();
    testsupport::RunEventsFor(60);
    closer_.Stop();
    std::string did;
    const auto add = [&did](const std::string& s) { did += (did.empty() ? "" : "; ") + s; };
    for (const std::string& w : closer_.Opened()) add(w);
    for (std::size_t i = asked; i < prompt_.asked().size(); ++i)
      add("message \"" + prompt_.asked()[i].text + "\" titled \"" + prompt_.asked()[i].title + "\"");
    if (fileDialogs_ != files) add("file dialog");
    if (exits_ != exits) add("program ends");
    if (Lines(dir_ / "opened") != openedBefore) add("browser opened");
    const std::string changed = MainState::Diff(before, MainState::Of(*main_));
    if (!changed.empty()) add(changed);
    walked_.push_back(name + " -> " + (did.empty() ? "NOTHING" : did));
    if (did.empty()) nothing_.push_back(name);
  }
  static std::string Lines(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ScopedEnv path_{"PATH", ((dir_ / "bin").string() + ":" + std::getenv("PATH")).c_str()};
  std::string db_;
  ui::ScriptedPrompt prompt_;
  // The forms go before what their handlers use.
  std::unique_ptr<manager::MainWiring> wiring_;
  ctlhost::FormRegistry forms_;
  manager::MDIForm1* main_ = nullptr;
  WindowCloser closer_;
  int fileDialogs_ = 0;
  std::string fileAnswer_;
  int exits_ = 0;
  std::vector<std::string> walked_, nothing_;
};

void RightClick(QTreeWidget& view, QTreeWidgetItem* item) {
  if (item == nullptr) return;
  view.scrollToItem(item);
  view.setCurrentItem(item);
  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, view.visualItemRect(item).center());
}

// The leaf items of the form's menus (the bar's and the pop-ups'), in the form's order.
std::vector<QAction*> Commands(manager::MDIForm1& f) {
  std::vector<QAction*> out;
  for (QObject* o : manager::FormControlList(f)) {
    auto* a = qobject_cast<QAction*>(o);
    if (a && !a->isSeparator() && a->menu() == nullptr) out.push_back(a);
  }
  return out;
}

std::string MenuPath(QAction* a) {
  return a->property("lt_key").toString().toStdString() + " \"" +
         a->text().toStdString() + "\"";
}

TEST_P(command_walk, EveryCommandOpensItsWindowOrShowsItsResult) {
  manager::MDIForm1* f = Open();
  ASSERT_EQ(db::Db().DatabasePath, db_);
  // The section buttons and the navigation tree of each section.
  for (int section : {1, 2, 3, 4, 0}) {
    zv::zvButton* b = f->Button("zvBNav(" + std::to_string(section) + ")");
    if (!b || !b->isVisible()) continue;
    Run("button zvBNav(" + std::to_string(section) + ") \"" + b->Caption() + "\"",
        [b] { b->Click(); });
    QTreeWidget& nav = f->MenuWidget();
    const std::string sectionTag = trees::TreeTag(nav);
    std::vector<std::string> keys;
    for (QTreeWidgetItemIterator it(&nav); *it; ++it) keys.push_back(trees::NodeKey(*it));
    for (const std::string& key : keys) {
      // A node's view may load another section's tree: the section is chosen again.
      if (!f->MenuTree().Item(key) || trees::TreeTag(nav) != sectionTag) {
        // The section's button only loads its tree when its view is not already loaded.
        f->Button("zvBNav(" + std::to_string(section == 0 ? 1 : 0) + ")")->Click();
        b->Click();
      }
      // The section's own view came with its button: the home page in its place, so that the
      // node's click shows its view again.
      if (key != trees::kHomeKey)
        if (ctlhost::Form* home = f->Forms().Get("frmHomePage"))
          f->Attach(commands::Holder::kMiddle, *home);
      QTreeWidgetItem* item = f->MenuTree().Item(key);
      if (!item) {
        walked_.push_back("navigation node " + key + " -> MISSING");
        nothing_.push_back("navigation node " + key);
        continue;
      }
      const std::string text = item->text(0).toStdString();
      Run("navigation node \"" + text + "\"", [&nav, item] {
        nav.scrollToItem(item);
        QTest::mouseClick(nav.viewport(), Qt::LeftButton, {}, nav.visualItemRect(item).center());
      });
      trees::SelectUnitByDbID(*f, 1);
    }
  }
  // The tools page's links.
  for (int i = 0; i < 8; ++i) {
    // A link may close the page (the compaction reopens the database): shown again each time.
    if (f->ChildFormName(commands::Holder::kMiddle) != "frmTools") f->Button("zvBNav(3)")->Click();
    QPointer<QLabel> link =
        forms::ControlAs<QLabel>(*f->Forms().Get("frmTools"), "Label(" + std::to_string(i) + ")");
    if (!link || !link->isVisible()) continue;
    Run("tools page link Label(" + std::to_string(i) + ") \"" + link->text().toStdString() + "\"", [link] {
      QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    });
  }
  trees::SelectUnitByDbID(*f, 1);
  // The toolbar.
  // The updater's command ends the program whether or not the updater starts: walked in a
  // window of its own (wired_window.TheUpdaterCommandEndsTheProgram).
  const std::string updalink = strings::LoadResString("manager", 1451);
  for (int i = 0; i < 9; ++i) {
    zv::zvButton* b = f->Button("zvBmnu(" + std::to_string(i) + ")");
    if (!b || !b->isVisible() || !b->isEnabled()) continue;
    if (b->extender().Tag == updalink) continue;
    Run("button zvBmnu(" + std::to_string(i) + ") \"" + b->Caption() + "\"", [b] { b->Click(); });
    trees::SelectUnitByDbID(*f, 1);
  }
  // The menus and pop-up menus, the end of the program last. A pop-up's command runs where a
  // person meets it: on the node or the list row that was right-clicked.
  QTreeWidget& units = f->UnitTreeWidget();
  const auto hosted = [f](const char* list) -> QTreeWidget* {
    const std::string name = f->ChildFormName(commands::Holder::kMiddle);
    ctlhost::Form* form = name.empty() ? nullptr : f->Forms().Get(name);
    return form ? forms::ControlAs<QTreeWidget>(*form, list) : nullptr;
  };
  const auto firstRow = [](QTreeWidget* list) {
    return list && list->topLevelItemCount() ? list->topLevelItem(0) : nullptr;
  };
  // The group nodes are there in the group view ("Split units").
  const auto groupView = [f] {
    if (!f->OptionChecked(commands::OptionItem::kSplitUnits))
      if (QAction* split = f->Menu("mnuShow(3)")) emit split->triggered(false);
  };
  std::string key;
  const std::map<std::string, std::function<void()>> contexts = {
      {"mnuUnit", [&] { RightClick(units, f->UnitTree().Item("1@dbID")); }},
      {"mnuUnitChange", [&] { RightClick(units, f->UnitTree().Item("1@dbID")); }},
      {"mnuGroup",
       [&] {
         groupView();
         RightClick(units, f->UnitTree().Item("{G}"));
       }},
      {"mnuUnitGroups",
       [&] {
         groupView();
         RightClick(units, f->UnitTree().Item("workstation-{G}"));
       }},
      {"mnuCRepMenu",
       [&] {
         f->Button("zvBNav(2)")->Click();
         RightClick(f->MenuWidget(), f->MenuTree().Item("{R-A}"));
       }},
      {"mnuEventList",
       [&] {
         // The unit's status tab lists its events.
         trees::SelectUnitByDbID(*f, 1);
         if (auto* tab = dynamic_cast<zv::zvButton*>(
                 forms::Control(*f->Forms().Get("frmHardware"), "zvButton2(2)")))
           tab->Click();
         QTreeWidget* events = hosted("ListView1");
         events->clearSelection();
         RightClick(*events, firstRow(events));
       }},
      {"mnuLicenseListView",
       [&] {
         f->Button("zvBNav(4)")->Click();
         QTreeWidget* list = hosted("ListView1");
         RightClick(*list, firstRow(list));
       }},
      {"mnuDBMainListView",
       [&] {
         ctlhost::Form* tools = f->Forms().Get("frmDBTools");
         tools->show();
         // Every unit not updated for a day, of the first type that has one.
         forms::ControlAs<QLineEdit>(*tools, "Text1")->setText("0");
         // Units set inactive by an earlier item are listed too.
         forms::ControlAs<QCheckBox>(*tools, "Check1")->setChecked(false);
         auto* types = forms::ControlAs<QComboBox>(*tools, "Combo1");
         auto* list = forms::ControlAs<QTreeWidget>(*tools, "ListView1");
         for (int i = 0; i < types->count(); ++i) {
           types->setCurrentIndex(i);
           forms::ControlAs<QPushButton>(*tools, "Command3")->click();
           if (list->topLevelItemCount() > 0) break;
         }
         testsupport::RunEventsFor(50);
         // The commands on units act on the checked ones.
         if (QTreeWidgetItem* row = firstRow(list); row && key != "mnuDBMainListView(0)")
           row->setCheckState(0, Qt::Checked);
         if (list) RightClick(*list, firstRow(list));
       }},
      {"cMenu",
       [&] {
         // The licence's notes: a typed word, then all of it marked, and something to paste.
         f->Button("zvBNav(4)")->Click();
         QTreeWidget* list = hosted("ListView1");
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(firstRow(list)).center());
         auto* notes = forms::ControlAs<QTextEdit>(*f->Forms().Get("frmLicense"), "RichTextBox1");
         notes->setFocus();
         QTest::keyClicks(notes, "seats");
         if (key != "cMenu(7)") notes->selectAll();
         QApplication::clipboard()->setText("five ");
         QTest::mouseClick(notes->viewport(), Qt::RightButton, {}, notes->viewport()->rect().center());
       }},
  };
  QAction* exit = nullptr;
  for (QAction* a : Commands(*f)) {
    if (a->text().toStdString() == strings::LoadResString("manager", 1404)) {
      exit = a;
      continue;
    }
    if (a->text().toStdString() == updalink) continue;
    key = a->property("lt_key").toString().toStdString();
    const auto context = contexts.find(key.substr(0, key.find('(')));
    if (context != contexts.end()) {
      context->second();
      testsupport::RunEventsFor(30);
      // The pop-up the right click opened gives way to the click on its item.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) menu->hide();
    }
    if (!a->isVisible() || !a->isEnabled()) {
      walked_.push_back(MenuPath(a) + (a->isVisible() ? " -> disabled" : " -> hidden"));
      continue;
    }
    // The bar's items come from the drawn menu, which hands the click on without a check mark
    // of its own; a pop-up's items are Qt's.
    if (f->DrawnMenu(key) != nullptr)
      Run("menu " + MenuPath(a), [a] { emit a->triggered(a->isChecked()); });
    else
      Run("pop-up " + MenuPath(a), [a] { a->trigger(); });
    if (auto* tools = f->Forms().IsFormLoaded("frmDBTools") ? f->Forms().Get("frmDBTools") : nullptr)
      tools->hide();
    trees::SelectUnitByDbID(*f, 1);
  }
  ASSERT_NE(exit, nullptr);
  Run("menu " + MenuPath(exit), [exit] { exit->trigger(); });

  std::string list;
  for (const std::string& line : walked_) list += "  " + line + "\n";
  std::cout << "The commands walked (" << walked_.size() << "):\n" << list;
  std::string idle;
  for (const std::string& n : nothing_) idle += "  " + n + "\n";
  EXPECT_TRUE(nothing_.empty()) << "commands that did nothing:\n" << idle;
  // The windows that were out of reach: the open dialog, the import windows, the rules editor.
  const auto did = [this](const std::string& command, const std::string& result) {
    for (const std::string& line : walked_)
      if (line.find(command) != std::string::npos && line.find(result) != std::string::npos)
        return true;
    return false;
  };
  const auto res = [](int id) { return strings::LoadResString("manager", id); };
  EXPECT_TRUE(did("mnuFile(0)", "file dialog"));
  // The merge asks for the other database first; cancelled, it shows nothing more.
  EXPECT_TRUE(did("mnuTools(0)", "file dialog"));
  EXPECT_TRUE(did("mnuTools(1)", "window frmImport"));
  EXPECT_TRUE(did("tools page link", "window frmImportRules"));
  EXPECT_TRUE(did("Label(1)", "window frmImport"));
  (void)res;
}

INSTANTIATE_TEST_SUITE_P(Languages, command_walk, testsupport::BothLanguages(),
                         testsupport::LanguageName);

}  // namespace

namespace {

std::vector<std::string> Texts(const QTreeWidget* view) {
  std::vector<std::string> out;
  for (int i = 0; view && i < view->topLevelItemCount(); ++i)
    out.push_back(view->topLevelItem(i)->text(0).toStdString());
  return out;
}

// The faults found by using the program, each through the real window.
using wired_window = command_walk;

TEST_P(wired_window, FileOpenOpensTheDatabaseChosen) {
  const std::string other = (dir_ / "Other.mdb").string();
  dbtest::WriteFixture(other, 0);
  dbtest::AddRows(other, "Tabell1",
                  {{{"uGUID", jet::Value::Text("{U-OTHER}")},
                    {"Datamaskinnavn", jet::Value::Text("OTHER-01")},
                    {"UnitType", jet::Value::Text("PC")},
                    {"SystemStatus", jet::Value::Long(1)},
                    {"ActiveState", jet::Value::Long(1)}}});
  manager::MDIForm1* f = Open();
  ASSERT_EQ(db::Db().DatabasePath, db_);
  // Cancelled: the open database stays.
  emit f->Menu("mnuFile(0)")->triggered(false);
  EXPECT_EQ(fileDialogs_, 1);
  EXPECT_EQ(db::Db().DatabasePath, db_);
  fileAnswer_ = other;
  emit f->Menu("mnuFile(0)")->triggered(false);
  EXPECT_EQ(fileDialogs_, 2);
  EXPECT_EQ(db::Db().DatabasePath, other);
  bool found = false;
  for (QTreeWidgetItemIterator it(&f->UnitTreeWidget()); *it; ++it)
    found = found || (*it)->text(0) == "OTHER-01";
  EXPECT_TRUE(found);
  EXPECT_EQ(f->HostedFormName(), "frmHomePage");
  f->EndApplication();
}

TEST_P(wired_window, TheMergeWindowOpensOnTheDatabaseChosen) {
  const std::string other = (dir_ / "Other.mdb").string();
  dbtest::WriteFixture(other, 0);
  manager::MDIForm1* f = Open();
  fileAnswer_ = other;
  bool shown = false;
  std::string title;
  QTimer::singleShot(300, f, [&] {
    if (!f->Forms().IsFormLoaded("frmDBImport")) return;
    ctlhost::Form* w = f->Forms().Get("frmDBImport");
    shown = w->isVisible();
    title = w->windowTitle().toStdString();
    w->close();
    if (w->isVisible()) w->hide();
  });
  emit f->Menu("mnuTools(0)")->triggered(false);
  EXPECT_EQ(fileDialogs_, 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(title, strings::LoadResString("manager", 2500));
  f->EndApplication();
}

TEST_P(wired_window, SoftwareReportListsTheProgramsOfTheUnits) {
  manager::MDIForm1* f = Open();
  const std::vector<std::string> programs = {"Acme Zip", "Backup Agent", "Office Writer"};
  for (bool cache : {false, true}) {
    if (cache) {
      // The software cache on, the tree built again from it.
      emit f->Menu("mnuSoftInfo(6)")->triggered(false);
      emit f->Menu("mnuShow(7)")->triggered(false);
    }
    f->Button("zvBNav(2)")->Click();
    QTreeWidget& nav = f->MenuWidget();
    QTreeWidgetItem* node = f->MenuTree().Item("Report4");
    ASSERT_NE(node, nullptr);
    QTest::mouseClick(nav.viewport(), Qt::LeftButton, {}, nav.visualItemRect(node).center());
    testsupport::RunEventsFor(100);
    ASSERT_EQ(f->HostedFormName(), "frmReport2");
    auto* report = dynamic_cast<manager::QueryWindowForm*>(f->Forms().Get("frmReport2"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(Texts(report->ListView2), programs) << "cache " << cache;
  }
  f->EndApplication();
}

TEST_P(wired_window, SeparatorsCarryNoText) {
  manager::MDIForm1* f = Open();
  int separators = 0;
  for (QObject* o : manager::FormControlList(*f)) {
    auto* a = qobject_cast<QAction*>(o);
    if (!a || !a->isSeparator()) continue;
    ++separators;
    EXPECT_EQ(a->text(), "") << a->property("lt_key").toString().toStdString();
  }
  EXPECT_GT(separators, 5);
  // A pop-up as Qt draws it: its separators' text would stand beside the line.
  QMenu* unit = f->Menu("mnu(7)")->menu();
  ASSERT_NE(unit, nullptr);
  for (QAction* a : unit->actions()) EXPECT_NE(a->text(), "-");
  f->EndApplication();
}

TEST_P(wired_window, BoxesAskedWithoutATitleCarryTheProgramsTitle) {
  const fs::path log = dir_ / "boxes.log";
  ScopedEnv logged("ZENVOLTA_PROMPT_LOG", log.c_str());
  manager::MDIForm1* f = Open(true);
  // Database maintenance's "Set as inactive" asks without a title.
  ctlhost::Form* tools = f->Forms().Get("frmDBTools");
  tools->show();
  forms::ControlAs<QLineEdit>(*tools, "Text1")->setText("0");
  auto* types = forms::ControlAs<QComboBox>(*tools, "Combo1");
  auto* list = forms::ControlAs<QTreeWidget>(*tools, "ListView1");
  for (int i = 0; i < types->count() && list->topLevelItemCount() == 0; ++i) {
    types->setCurrentIndex(i);
    forms::ControlAs<QPushButton>(*tools, "Command3")->click();
  }
  ASSERT_GT(list->topLevelItemCount(), 0);
  list->topLevelItem(0)->setCheckState(0, Qt::Checked);
  emit f->Menu("mnuDBMainListView(4)")->triggered(false);
  tools->hide();
  const std::string boxes = Lines(log);
  ASSERT_FALSE(boxes.empty());
  std::istringstream lines(boxes);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string style, title;
    std::getline(fields, style, '\t');
    std::getline(fields, title, '\t');
    EXPECT_EQ(title, "Zenvolta Lumitax Manager") << line;
  }
  f->EndApplication();
}

TEST_P(wired_window, HelpWithoutABrowserSaysSo) {
  manager::MDIForm1* f = Open();
  const auto help = [f] { emit f->Menu("mnuHelp(0)")->triggered(false); };
  const auto said = [this](std::size_t from) {
    for (std::size_t i = from; i < prompt_.asked().size(); ++i)
      if (prompt_.asked()[i].text.find("https://") != std::string::npos &&
          prompt_.asked()[i].title == "Zenvolta Lumitax Manager")
        return true;
    return false;
  };
  // No program hands the address on.
  {
    fs::create_directories(dir_ / "empty");
    ScopedEnv path("PATH", (dir_ / "empty").c_str());
    const std::size_t before = prompt_.asked().size();
    help();
    EXPECT_TRUE(said(before));
  }
  // The opener finds no browser and fails: said once it has ended.
  {
    testsupport::WriteFile(dir_ / "bin" / "xdg-open", "#!/bin/sh\nexit 3\n");
    const std::size_t before = prompt_.asked().size();
    help();
    EXPECT_TRUE(testsupport::RunEventsUntil([&] { return said(before); }, 5000));
  }
  // A browser that shows the page: nothing said.
  {
    testsupport::WriteFile(dir_ / "bin" / "xdg-open", "#!/bin/sh\nexit 0\n");
    const std::size_t before = prompt_.asked().size();
    help();
    testsupport::RunEventsFor(500);
    EXPECT_EQ(prompt_.asked().size(), before);
  }
  f->EndApplication();
}

TEST_P(wired_window, UnitTabsLookEnabledAgainWithTheirWindow) {
  manager::MDIForm1* f = Open();
  trees::SelectUnitByDbID(*f, 1);
  ctlhost::Form* unit = f->Forms().Get("frmHardware");
  auto* tab = dynamic_cast<zv::zvButton*>(forms::Control(*unit, "zvButton2(1)"));
  ASSERT_NE(tab, nullptr);
  const QImage enabled = tab->grab().toImage();
  // Filling the unit window disables the main window, and enables it again.
  f->setEnabled(false);
  testsupport::RunEventsFor(50);
  const QImage disabled = tab->grab().toImage();
  f->setEnabled(true);
  testsupport::RunEventsFor(50);
  EXPECT_NE(disabled, enabled);
  EXPECT_EQ(tab->grab().toImage(), enabled);
  f->EndApplication();
}

// The pie over the tools page is that page's own decorative picture; the home page and its two
// pies are gone from the middle pane once the Tools section is chosen, and back with Hardware.
TEST_P(wired_window, TheToolsPageShowsItsOwnPictureNotTheHomePages) {
  manager::MDIForm1* f = Open();
  ASSERT_EQ(f->HostedFormName(), "frmHomePage");
  ctlhost::Form* home = f->Forms().Get("frmHomePage");
  ASSERT_NE(home, nullptr);
  // The page may go with the switch; a pie that stays would still be on the pane.
  const QPointer<QWidget> pies[] = {forms::ControlAs<QLabel>(*home, "Picture1"),
                                    forms::ControlAs<QLabel>(*home, "Picture2")};
  for (const auto& pie : pies) ASSERT_TRUE(pie && pie->isVisibleTo(f));
  f->Button("zvBNav(3)")->Click();
  testsupport::RunEventsFor(100);
  ASSERT_EQ(f->HostedFormName(), "frmTools");
  for (const auto& pie : pies) EXPECT_TRUE(!pie || !pie->isVisibleTo(f));
  ctlhost::Form* tools = f->Forms().Get("frmTools");
  const QPointer<QLabel> own = forms::ControlAs<QLabel>(*tools, "Picture1");
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->isVisibleTo(f));
  EXPECT_FALSE(own->pixmap().isNull());
  // Drawn where its form places it on the page (6600, 840 twips in the background panel).
  EXPECT_EQ(own->mapTo(tools, QPoint(0, 0)), QPoint(6600 / 15, (840 + 50) / 15));
  f->Button("zvBNav(0)")->Click();
  testsupport::RunEventsFor(100);
  EXPECT_TRUE(!own || !own->isVisibleTo(f));
  f->EndApplication();
}

TEST_P(wired_window, ModalWindowsAreDialogsOverTheMainWindow) {
  manager::MDIForm1* f = Open();
  f->setGeometry(300, 200, 900, 700);
  for (const char* name : {"frmAbout", "frmEditGroup", "frmOptions", "frmDBTools"}) {
    ctlhost::Form* form = f->Forms().Get(name);
    ASSERT_NE(form, nullptr) << name;
    QRect shown;
    Qt::WindowFlags flags;
    QWidget* parent = nullptr;
    QTimer::singleShot(100, form, [&] {
      shown = form->frameGeometry();
      flags = form->windowFlags();
      parent = form->parentWidget();
      form->close();
      if (form->isVisible()) form->hide();
    });
    f->ShowModal(*form, false);
    EXPECT_EQ(parent, f) << name;
    EXPECT_TRUE(flags & Qt::Dialog) << name;
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << name;
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << name;
    EXPECT_TRUE(f->frameGeometry().contains(shown.center())) << name;
  }
  f->EndApplication();
}

// Help, "Updalink" and the toolbar's updater button, with no updater in the program folder:
// nothing is said and the program ends all the same.
TEST_P(wired_window, TheUpdaterCommandEndsTheProgram) {
  manager::MDIForm1* f = Open();
  emit f->Menu("mnuHelp(1)")->triggered(false);
  EXPECT_EQ(exits_, 1);
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST_P(wired_window, TheUpdaterButtonEndsTheProgram) {
  manager::MDIForm1* f = Open();
  zv::zvButton* b = f->Button("zvBmnu(7)");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->extender().Tag, strings::LoadResString("manager", 1451));
  b->Click();
  EXPECT_EQ(exits_, 1);
  EXPECT_TRUE(prompt_.asked().empty());
}

// Reports, "Unit report", from wherever the window stands: the whole Reports section (its
// navigation tree, no unit explorer) with the unit query window in the middle pane.
TEST_P(wired_window, UnitReportSwitchesTheWholeSection) {
  manager::MDIForm1* f = Open();
  QAction* unitReport = f->Menu("mnuRepport(0)");
  ASSERT_NE(unitReport, nullptr);
  const auto reportsShown = [f](const std::string& from) {
    EXPECT_EQ(f->HostedFormName(), "frmReport") << from;
    EXPECT_FALSE(f->SplitterVisible(commands::Splitter::kUnits)) << from;
    EXPECT_EQ(trees::TreeTag(f->MenuWidget()), "Report") << from;
    EXPECT_NE(f->MenuTree().Item("Report1"), nullptr) << from;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f->SectionChecked(i), i == 2) << from << " " << i;
  };
  // From the home page (the Hardware section).
  ASSERT_EQ(f->HostedFormName(), "frmHomePage");
  ASSERT_TRUE(f->SplitterVisible(commands::Splitter::kUnits));
  emit unitReport->triggered(false);
  testsupport::RunEventsFor(50);
  reportsShown("home page");
  // From the Software section.
  f->Button("zvBNav(1)")->Click();
  ASSERT_EQ(trees::TreeTag(f->MenuWidget()), "Software");
  emit unitReport->triggered(false);
  testsupport::RunEventsFor(50);
  reportsShown("software");
  // The operating-system chart of the Reports section gives way to the query window.
  QTreeWidgetItem* chart = f->MenuTree().Item("Report2");
  ASSERT_NE(chart, nullptr);
  QTreeWidget& nav = f->MenuWidget();
  QTest::mouseClick(nav.viewport(), Qt::LeftButton, {}, nav.visualItemRect(chart).center());
  testsupport::RunEventsFor(50);
  ASSERT_EQ(f->HostedFormName(), "frmReport1");
  emit unitReport->triggered(false);
  testsupport::RunEventsFor(50);
  reportsShown("chart");
  // Already there: it stays.
  ctlhost::Form* query = f->Forms().Get("frmReport");
  emit unitReport->triggered(false);
  testsupport::RunEventsFor(50);
  reportsShown("again");
  EXPECT_EQ(f->Forms().Get("frmReport"), query);
  f->EndApplication();
}

// Edit, "Find": nothing over the home page; in a section it opens the find pane with the
// toolbar's "Find" button checked, and closes it again; the duplicates take its place.
TEST_P(wired_window, FindTogglesItsPaneAndTheDuplicatesTakeItsPlace) {
  manager::MDIForm1* f = Open();
  QAction* find = f->Menu("mnuEdit(2)");
  ASSERT_NE(find, nullptr);
  ASSERT_EQ(find->text().toStdString(), strings::LoadResString("manager", 1407));
  ASSERT_EQ(f->HostedFormName(), "frmHomePage");
  emit find->triggered(false);
  EXPECT_FALSE(f->HolderVisible(commands::Holder::kSide));
  EXPECT_FALSE(f->ToolbarChecked(2));
  trees::SelectUnitByDbID(*f, 1);  // the unit window: the home page is gone
  ASSERT_FALSE(f->Forms().IsFormLoaded("frmHomePage"));
  emit find->triggered(false);
  EXPECT_TRUE(f->ToolbarChecked(2));
  EXPECT_TRUE(f->HolderVisible(commands::Holder::kSide));
  EXPECT_EQ(f->ChildFormName(commands::Holder::kSide), "frmFind");
  emit find->triggered(false);
  EXPECT_FALSE(f->ToolbarChecked(2));
  EXPECT_FALSE(f->HolderVisible(commands::Holder::kSide));
  emit find->triggered(false);
  ASSERT_TRUE(f->ToolbarChecked(2));
  std::string none;
  f->executeCommand(strings::LoadResString("manager", 1468), none);
  testsupport::RunEventsFor(50);
  EXPECT_EQ(f->ChildFormName(commands::Holder::kSide), "frmDuplicate");
  EXPECT_TRUE(f->HolderVisible(commands::Holder::kSide));
  EXPECT_FALSE(f->ToolbarChecked(2));
  f->EndApplication();
}

// The unit menu's "Export to File" writes the shown unit under every name the dialog gives:
// the names the dialog leaves as typed, in capitals too, and ".htm" with ".html" after it.
TEST_P(wired_window, ExportWritesTheShownUnitUnderTheNameChosen) {
  manager::MDIForm1* f = Open();
  trees::SelectUnitByDbID(*f, 1);
  ASSERT_EQ(f->HostedFormName(), "frmHardware");
  QAction* exportItem = f->Menu("mnuUnit(9)");
  ASSERT_NE(exportItem, nullptr);
  ASSERT_EQ(exportItem->text().toStdString(), strings::LoadResString("manager", 1459));
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"a.html", "a.html"}, {"B.HTML", "B.HTML"}, {"c.htm", "c.htm.html"}, {"d", "d.html"}};
  for (const auto& c : cases) {
    fileAnswer_ = (dir_ / c.typed).string();
    const int dialogs = fileDialogs_;
    emit exportItem->triggered(false);
    testsupport::RunEventsFor(50);
    EXPECT_EQ(fileDialogs_, dialogs + 1) << c.typed;
    const std::string page = Lines(dir_ / c.written);
    EXPECT_NE(page.find("WS-01"), std::string::npos) << c.typed;
  }
  // Cancelled: nothing is written.
  fileAnswer_.clear();
  emit exportItem->triggered(false);
  testsupport::RunEventsFor(50);
  EXPECT_FALSE(fs::exists(dir_ / ".html"));
  f->EndApplication();
}

// A start with the stored software cache on begins with the cache on: the menu's check mark
// and the flag the software views read.
TEST_P(wired_window, TheStoredSoftwareCacheIsOnFromTheStart) {
  ASSERT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, kManagerKey, "SoftwareCache",
                                  std::int32_t{1}, 4),
            0);
  manager::MDIForm1* f = Open();
  EXPECT_TRUE(f->OptionChecked(commands::OptionItem::kSoftwareCache));
  EXPECT_TRUE(wiring_->swCacheOn);
  // Switched off in the menu: both follow.
  emit f->Menu("mnuSoftInfo(6)")->triggered(false);
  EXPECT_FALSE(f->OptionChecked(commands::OptionItem::kSoftwareCache));
  EXPECT_FALSE(wiring_->swCacheOn);
  f->EndApplication();
}

// The shown top-level window of that name; waits up to 5 s for it.
QWidget* ShownWindow(const char* name) {
  QWidget* shown = nullptr;
  testsupport::RunEventsUntil(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName() == name && w->isVisible()) return (shown = w) != nullptr;
        return false;
      },
      5000);
  return shown;
}

QAction* ShownPopupItem(const std::string& text) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
      for (QAction* a : menu->actions())
        if (a->text().toStdString() == text) return a;
  return nullptr;
}

void ClickCentre(QWidget* w) {
  if (w != nullptr) QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A group's pop-up, "Group Properties", the Units tab, Add: the unit picker over the editor,
// with every unit and its filters; the unit picked joins the group on OK.
TEST_P(wired_window, TheUnitPickerOpensFromTheGroupsPopUpAndItsUnitJoinsTheGroup) {
  dbtest::AddRows(db_, "Tabell1",
                  {{{"uGUID", jet::Value::Text("{U-PR-01}")},
                    {"Datamaskinnavn", jet::Value::Text("PR-01")},
                    {"UnitType", jet::Value::Text("Printer")},
                    {"MaskinType", jet::Value::Text("LaserJet")},
                    {"ipAdr", jet::Value::Text("127.0.0.9")},
                    {"SystemStatus", jet::Value::Long(1)},
                    {"ActiveState", jet::Value::Long(1)}}});
  manager::MDIForm1* f = Open();
  if (!f->OptionChecked(commands::OptionItem::kSplitUnits))
    emit f->Menu("mnuShow(3)")->triggered(false);
  const auto res = [](int id) { return strings::LoadResString("manager", id); };
  RightClick(f->UnitTreeWidget(), f->UnitTree().Item("{G}"));
  testsupport::RunEventsFor(30);
  QAction* properties = ShownPopupItem(res(1449));
  ASSERT_NE(properties, nullptr);
  struct Seen {
    std::string title;
    std::vector<std::string> types, groups, all, ungrouped, members, picked;
    bool overEditor = false;
  } seen;
  QTimer::singleShot(0, f, [&] {
    auto* editor = dynamic_cast<manager::frmEditGroup*>(ShownWindow("frmEditGroup"));
    if (editor == nullptr) return;
    QTabBar* tabs = editor->SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QTimer::singleShot(0, editor, [&] {
      auto* picker = dynamic_cast<manager::frmAddToGroup*>(ShownWindow("frmAddToGroup"));
      if (picker == nullptr) return;
      seen.title = picker->windowTitle().toStdString();
      seen.overEditor = picker->parentWidget() == editor && picker->isModal();
      for (int i = 0; i < picker->Combo1->count(); ++i)
        seen.types.push_back(picker->Combo1->itemText(i).toStdString());
      for (int i = 0; i < picker->cboGroups->count(); ++i)
        seen.groups.push_back(picker->cboGroups->itemText(i).toStdString());
      seen.all = Texts(picker->ListView1);
      ClickCentre(picker->Check1);
      seen.ungrouped = Texts(picker->ListView1);
      if (QTreeWidgetItem* row = picker->ListView1->topLevelItem(0))
        QTest::mouseClick(picker->ListView1->viewport(), Qt::LeftButton, {},
                          picker->ListView1->visualItemRect(row).center());
      ClickCentre(picker->Command1);
      if (picker->isVisible()) picker->close();
    });
    ClickCentre(editor->Command4);
    seen.members = Texts(editor->ListView1);
    if (QTreeWidgetItem* row = editor->ListView1->topLevelItem(0))
      for (int column = 0; column < 3; ++column) seen.picked.push_back(row->text(column).toStdString());
    ClickCentre(editor->Command1);
    if (editor->isVisible()) editor->close();
  });
  properties->trigger();
  testsupport::RunEventsFor(50);
  EXPECT_EQ(seen.title, QString::fromStdString(res(1201)).remove('&').toStdString());
  std::vector<std::string> types{""};
  for (int id : {1434, 1433, 1440, 1447, 1436, 1437, 1455, 1456, 1457, 1466, 1438})
    types.push_back(res(id));
  EXPECT_EQ(seen.types, types);
  EXPECT_EQ(seen.groups, (std::vector<std::string>{"", "Office"}));
  // Every unit, members of the group too, sorted by name; then the units of no group.
  EXPECT_EQ(seen.all, (std::vector<std::string>{" PR-01", " SRV-01", " WS-01"}));
  EXPECT_EQ(seen.ungrouped, (std::vector<std::string>{" PR-01"}));
  EXPECT_TRUE(seen.overEditor);
  EXPECT_EQ(seen.members, (std::vector<std::string>{"  PR-01", " SRV-01", " WS-01"}));
  EXPECT_EQ(seen.picked, (std::vector<std::string>{"  PR-01", "LaserJet", "127.0.0.9"}));
  // OK stored the membership and moved the unit's node into the group.
  QTreeWidgetItem* node = f->UnitTree().Item("3@dbID");
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->parent(), nullptr);
  EXPECT_EQ(trees::NodeKey(node->parent()), "printer-{G}");
  f->EndApplication();
}

// The section buttons clicked: Tools hosts its page and leaves the navigation tree as the
// section before left it; the other sections load their own.
TEST_P(wired_window, ToolsLeavesTheNavigationTreeOfTheSectionBefore) {
  manager::MDIForm1* f = Open();
  const auto click = [f](int index) {
    ClickCentre(f->Button("zvBNav(" + std::to_string(index) + ")"));
    testsupport::RunEventsFor(50);
  };
  const auto shown = [f] {
    std::vector<std::string> keys;
    QTreeWidget& nav = f->MenuWidget();
    for (QTreeWidgetItemIterator it(&nav); *it; ++it) keys.push_back(trees::NodeKey(*it));
    return keys;
  };
  const auto tag = [f] { return f->MenuWidget().property("Tag").toString().toStdString(); };
  const std::vector<std::string> hardware{
      "UnitShowItems", "Server", "Workstation", "Portable", "ThinClient", "Printer",
      "Network",       "VM",     "IP-Phone",    "PDA",      "GPS",        "Unknown"};
  click(2);
  ASSERT_EQ(f->HostedFormName(), "frmReport");
  const std::vector<std::string> report = shown();
  ASSERT_EQ(tag(), "Report");
  ASSERT_NE(std::find(report.begin(), report.end(), "Report1"), report.end());
  click(3);
  EXPECT_EQ(f->HostedFormName(), "frmTools");
  EXPECT_TRUE(f->SectionChecked(3));
  EXPECT_EQ(shown(), report);
  EXPECT_EQ(tag(), "Report");
  click(0);
  EXPECT_EQ(shown(), hardware);
  EXPECT_EQ(tag(), "Hardware");
  click(3);
  EXPECT_EQ(f->HostedFormName(), "frmTools");
  EXPECT_FALSE(f->SplitterVisible(commands::Splitter::kUnits));
  EXPECT_EQ(shown(), hardware);
  EXPECT_EQ(tag(), "Hardware");
  // Again: the page stays the one hosted.
  const QPointer<ctlhost::Form> page = f->Forms().Get("frmTools");
  click(3);
  EXPECT_TRUE(page && f->Forms().Get("frmTools") == page.data());
  EXPECT_EQ(shown(), hardware);
  click(4);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(tag(), "License");
  f->EndApplication();
}

// The find pane beside the unit window at several window widths: the side pane takes a fifth
// of the window at its right edge, the find window fills it, and its controls end where its
// layout puts them, inside the pane.
TEST_P(wired_window, TheFindPaneFillsTheSidePaneAtTheWindowsRightEdge) {
  manager::MDIForm1* f = Open();
  trees::SelectUnitByDbID(*f, 1);
  ASSERT_EQ(f->HostedFormName(), "frmHardware");
  emit f->Menu("mnuEdit(2)")->triggered(false);
  testsupport::RunEventsFor(50);
  ASSERT_TRUE(f->HolderVisible(commands::Holder::kSide));
  auto* side = forms::ControlAs<QWidget>(*f, "zvFormHolder2");
  auto* middle = forms::ControlAs<QWidget>(*f, "zvFormHolder1");
  ctlhost::Form* find = f->Forms().Get("frmFind");
  ASSERT_TRUE(side && middle && find);
  for (int width : {1278, 1000, 800}) {
    SCOPED_TRACE(width);
    f->resize(width, 760);
    testsupport::RunEventsFor(100);
    ASSERT_EQ(f->width(), width);
    EXPECT_EQ(side->width(), (width * 15 / 5 + 7) / 15);
    EXPECT_EQ(side->geometry().right(), width - 1);
    EXPECT_LE(middle->geometry().right(), side->x() - 1);
    EXPECT_EQ(find->geometry(), QRect(0, 0, side->width(), side->height()));
    const int w = find->width() * 15;
    // Right edges in twips, from the find window's layout.
    const struct {
      const char* control;
      int right;
    } edges[] = {{"zvButton1", w - 40}, {"zvButton3", w - 25}, {"cboLookIn", w - 10},
                 {"Combo2", w - 10},    {"TreeView2", w - 10}};
    for (const auto& e : edges) {
      auto* c = forms::ControlAs<QWidget>(*find, e.control);
      ASSERT_NE(c, nullptr) << e.control;
      EXPECT_NEAR((c->x() + c->width()) * 15, e.right, 15) << e.control;
      EXPECT_LE(c->x() + c->width(), find->width()) << e.control;
    }
  }
  f->EndApplication();
}

// The items of the pop-up menu shown, separators as "-"; the menu is closed.
std::vector<std::string> ShownPopup() {
  std::vector<std::string> items;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* menu = qobject_cast<QMenu*>(w);
    if (menu == nullptr || !menu->isVisible()) continue;
    for (QAction* a : menu->actions())
      if (a->isVisible()) items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    menu->hide();
  }
  return items;
}

// A right click on a row of the unit list, of the find pane's hits and of the stale units
// opens the pop-up that belongs to the list; on an empty list none opens.
TEST_P(wired_window, RightClicksOnTheUnitListsOpenTheirPopUps) {
  manager::MDIForm1* f = Open();
  const auto res = [](int id) { return strings::LoadResString("manager", id); };
  const auto captions = [&](std::initializer_list<int> ids) {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(id == 0 ? "-" : res(id));
    return out;
  };
  const std::vector<std::string> unitMenu =
      captions({904, 905, 1446, 0, 1802, 0, 1406, 0, 907, 1459, 0, 1463, 0, 2706});
  const std::vector<std::string> staleMenu = captions({609, 610, 0, 1463, 611, 0, 1203});
  const auto rightClick = [](QTreeWidget* list) {
    QTreeWidgetItem* row = list->topLevelItemCount() ? list->topLevelItem(0) : nullptr;
    const QPoint at = row ? list->visualItemRect(row).center() : list->viewport()->rect().center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
    testsupport::RunEventsFor(30);
    return ShownPopup();
  };

  // The unit list of the navigation tree's Workstations node.
  QTreeWidget& nav = f->MenuWidget();
  QTreeWidgetItem* workstations = f->MenuTree().Item("Workstation");
  ASSERT_NE(workstations, nullptr);
  QTest::mouseClick(nav.viewport(), Qt::LeftButton, {}, nav.visualItemRect(workstations).center());
  testsupport::RunEventsFor(50);
  ASSERT_EQ(f->HostedFormName(), "frmListUnits");
  auto* units = forms::ControlAs<QTreeWidget>(*f->Forms().Get("frmListUnits"), "ListView1");
  ASSERT_EQ(Texts(units).size(), 1u);
  EXPECT_EQ(rightClick(units), unitMenu);

  // The find pane's hit.
  emit f->Menu("mnuEdit(2)")->triggered(false);
  testsupport::RunEventsFor(50);
  ctlhost::Form* find = f->Forms().Get("frmFind");
  ASSERT_TRUE(find && find->isVisible());
  auto* hits = forms::ControlAs<QTreeWidget>(*find, "TreeView2");
  EXPECT_TRUE(rightClick(hits).empty());
  auto* text = forms::ControlAs<QLineEdit>(*find, "txtSearchName");
  QTest::keyClicks(text, "WS");
  QTest::keyClick(text, Qt::Key_Return);
  ASSERT_EQ(Texts(hits).size(), 1u);
  EXPECT_EQ(rightClick(hits), unitMenu);

  // The stale units of the database tools.
  ctlhost::Form* tools = f->Forms().Get("frmDBTools");
  ASSERT_NE(tools, nullptr);
  tools->show();
  auto* stale = forms::ControlAs<QTreeWidget>(*tools, "ListView1");
  EXPECT_TRUE(rightClick(stale).empty());
  forms::ControlAs<QLineEdit>(*tools, "Text1")->setText("0");
  ClickCentre(forms::ControlAs<QPushButton>(*tools, "Command3"));
  testsupport::RunEventsFor(30);
  ASSERT_FALSE(Texts(stale).empty());
  EXPECT_EQ(rightClick(stale), staleMenu);
  tools->close();
  f->EndApplication();
}

INSTANTIATE_TEST_SUITE_P(Languages, wired_window, testsupport::BothLanguages(),
                         testsupport::LanguageName);

}  // namespace
