/*
 * Routes mouse clicks in the two navigation trees to the views behind their nodes. A filter on
 * both viewports selects the node on the press and calls the handler of the tree concerned on the
 * release. For the menu tree, the handler passes the current node's key and Tag to LeftClick,
 * which compares the key with the fixed views, then the unit types, and last the home key and the
 * saved-report Tag. Windows are fetched by form name, and a missing one is passed over without a
 * message.
 */
#include "manager/trees/NavigationCommands.h"

#include <QMouseEvent>
#include <QTreeWidget>

#include <cstring>

#include "common/strings/StringTables.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/RecentUnitClicks.h"
#include "manager/trees/ReportReopen.h"
#include "platform/ctlhost/Form.h"

namespace trees {
namespace {

// Pairs a unit-type key with the string number of its list's title. The keys must equal those of
// the Hardware section's nodes: a key absent from the table falls through to the home and report
// tests and opens nothing.
struct TypeList {
  const char* key;
  int title;
};
constexpr TypeList kTypeLists[] = {
    {"Server", 1631},  {"Workstation", 1632}, {"Portable", 1633}, {"ThinClient", 1647},
    {"Printer", 1634}, {"Network", 1635},     {"VM", 1652},       {"IP-Phone", 1653},
    {"PDA", 1654},     {"GPS", 1655},         {"Unknown", 1636},
};

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

// The form of that name hosted in holder 1; null (and nothing hosted) when there is none.
ctlhost::Form* Host(commands::MainWindow& main, const char* name) {
  ctlhost::Form* form = main.Forms().Get(name);
  if (form != nullptr) main.Attach(commands::Holder::kMiddle, *form);
  return form;
}

void OpenQuery(commands::MainWindow& main, const char* name, int title) {
  // Null both for a missing form and for one that is no QueryWindow; the latter has been attached
  // by then but is not touched further.
  auto* w = dynamic_cast<QueryWindow*>(Host(main, name));
  if (w == nullptr) return;
  w->SetTitle(Res(title));
  // The window may still hold criteria from an earlier report, so they are wiped before the user
  // sees it.
  ResetCriteria(*w);
  w->HideProperties(false);
}

void OpenTypeList(commands::MainWindow& main, const TypeList& type) {
  auto* list = dynamic_cast<ListUnitsWindow*>(Host(main, "frmListUnits"));
  // Sections 1 to 4 are unchecked and 0 is checked, and the layout is done, even when the list
  // window turns out to be missing.
  for (int i = 1; i <= 4; ++i) main.SetSectionChecked(i, false);
  main.SetSectionChecked(0, true);
  main.SetSplitterVisible(commands::Splitter::kUnits, true);
  main.LayoutMainWindow();
  if (list == nullptr) return;
  const std::string title = Res(type.title);
  list->SetTitle(title);
  list->SetTitleTag(title);
  // ListUnits takes a reference it may write to, so it gets a copy and not the constant table's
  // text.
  std::string key = type.key;
  list->ListUnits(key);
}

void LeftClick(NavigationHost& host, const std::string& key, const std::string& tag) {
  commands::MainWindow& main = host.Main();
  if (key == "Report1") {
    OpenQuery(main, "frmReport", 413);
  } else if (key == "Report2") {
    Host(main, "frmReport1");
  } else if (key == "Report3") {
    Host(main, "frmReport3");
  } else if (key == "Report4") {
    OpenQuery(main, "frmReport2", 417);
  } else if (key == "SWOverview1" || key == "SWOverview2") {
    Host(main, key == "SWOverview1" ? "frmSoftTotalInst" : "frmSoftTotal");
    main.zvBNav_Click(1);
  } else if (key == "SWSetup") {
    main.zvBNav_Click(1);
    if (ctlhost::Form* setup = main.Forms().Get("frmSoftSetup")) main.ShowModal(*setup, true);
  } else {
    // The type keys come before the root and the saved reports, whose keys are theirs.
    for (const TypeList& t : kTypeLists)
      if (key == t.key) {
        OpenTypeList(main, t);
        return;
      }
    if (key == kHomeKey) {
      host.RunCommand("Homepage", "", "");
    } else if (tag == kCustomReportTag) {
      ReopenReport(host, key);
    }
  }
}

}  // namespace

void tvwMenu2_MouseUp(NavigationHost& host, int button, int, float, float) {
  commands::MainWindow& main = host.Main();
  // The current item is used, not the one at the mouse position: the press has already selected
  // it, and a caller without a mouse event gets the selected node.
  const QTreeWidgetItem* node = host.MenuWidget().currentItem();
  if (node != nullptr) {
    const std::string key = NodeKey(node);
    const std::string tag = NodeTag(node);
    if (button == 2) {
      if (tag == kCustomReportTag) host.PopupReportMenu();
    } else if (button == 1) {
      main.SetMousePointer(commands::kPointerHourglass);
      try {
        LeftClick(host, key, tag);
      } catch (const std::exception&) {
        // The handler runs with errors passed over; the pointer is reset below.
      }
    }
  }
  // Placed outside the node test, so the pointer is also reset without a node, after a right click
  // and after a caught exception.
  main.SetMousePointer(commands::kPointerDefault);
}

NavigationEvents::NavigationEvents(NavigationHost& host, QObject* parent)
    : QObject(parent), host_(host) {
  // Qt delivers the mouse events of an item view to its viewport, so a filter on the tree widget
  // itself would miss them.
  host_.MenuWidget().viewport()->installEventFilter(this);
  host_.RecentWidget().viewport()->installEventFilter(this);
}

bool NavigationEvents::eventFilter(QObject* watched, QEvent* event) {
  // Other events reach the filter too while the window is being destroyed, when it can no
  // longer be asked for its trees.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
    return false;
  QTreeWidget* view = watched == host_.MenuWidget().viewport()     ? &host_.MenuWidget()
                      : watched == host_.RecentWidget().viewport() ? &host_.RecentWidget()
                                                                   : nullptr;
  if (view == nullptr) return false;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    // A press on empty space finds no item and leaves the current node as it was.
    if (QTreeWidgetItem* item = view->itemAt(e->position().toPoint())) view->setCurrentItem(item);
  } else if (event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    // Left gives 1, right 2 and any other button 4, a value for which neither handler opens a view
    // or a menu.
    const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
    if (view == &host_.MenuWidget())
      tvwMenu2_MouseUp(host_, button, 0, e->position().x(), e->position().y());
    else
      tvwMenu1_MouseUp(host_, button);
  }
  // False lets the view handle the event too, so its own selecting and expanding go on working.
  return false;
}

}  // namespace trees
