/*
 * Turns mouse and key input on the unit tree into actions on the main window, which it reaches
 * through the host interface. The event filter makes the node under a press current, and the later
 * release acts on that current node, so the press has to be handled first. What happens then
 * depends on the node's key and image key: a unit opens, a folder of units is sorted, or a menu
 * pops up. Enter takes the left-click path, while a selection made from another window goes
 * straight to the host and bypasses the click handler.
 */
#include "manager/trees/UnitTreeClicks.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>
#include <string>

#include "common/ui/QtKeyedViews.h"
#include "manager/trees/UnitTree.h"

namespace trees {
namespace {

using ui::kKeyRole;
constexpr int kLeft = Qt::LeftButton;
constexpr int kRight = Qt::RightButton;

std::string KeyOf(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, kKeyRole).toString().toStdString() : std::string();
}
std::string ImageOf(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, ui::kImageKeyRole).toString().toStdString()
                         : std::string();
}
bool IsUnitKey(const std::string& key) {
  return std::find(key.begin(), key.end(), '@') != key.end();
}

// The unit's ID of a key ("17@dbID"): the digits before the first "@"; 0 when they are none.
long IdOfKey(const std::string& key) {
  const std::string digits = key.substr(0, key.find('@'));
  try {
    std::size_t used = 0;
    const long id = std::stol(digits, &used);
    // The whole text must be a number: "17" gives 17, but "17x" stops after two of three
    // characters and gives 0. Text without a leading number, or a number too large for a long,
    // throws and also ends as 0.
    return used == digits.size() ? id : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

void UnitTreeMouseUp(UnitClickHost& host, int button) {
  QTreeWidget& view = host.UnitTreeWidget();
  if (view.topLevelItemCount() == 0) return;
  QTreeWidgetItem* node = view.currentItem();
  if (node == nullptr) return;
  const std::string key = KeyOf(node);
  if (button == kLeft && key == kRootKey) return;
  if (IsUnitKey(key)) host.SetMenuTag(PopupMenu::kUnit, key);
  if (button == kLeft) {
    if (!IsUnitKey(key)) {
      // Only a node whose first child is a unit is sorted, so a group keeps its type folders in
      // the order they were built.
      if (node->childCount() > 0 && IsUnitKey(KeyOf(node->child(0)))) SortChildren(view, node);
      return;
    }
    for (int i = 1; i <= 4; ++i) host.SetSectionChecked(i, false);
    host.SetSectionChecked(0, true);
    host.ShowUnitSplitter();
    host.LayoutMainWindow();
    host.DoEvents();
    if (!host.IsFormLoaded("frmHardware")) host.AttachHardware();
    const long id = IdOfKey(key);
    // An ID of 0 opens nothing, yet the tree's tag still takes the key below.
    if (id != 0) host.ShowUnitHardware(id, false, true);
    host.SetUnitTreeTag(key);
    return;
  }
  QTreeWidgetItem* parent = node->parent();
  if (key == kRootKey) {
    host.SetMenuTag(PopupMenu::kGroup, kRootKey);
    host.SetGroupItemEnabled(kNewGroup, true);
    host.SetGroupItemEnabled(kDeleteGroup, false);
    host.SetGroupItemEnabled(kPingGroup, false);
    host.Popup(PopupMenu::kGroup);
  } else if (KeyOf(parent) == kRootKey && ImageOf(node) == "grp") {
    host.SetMenuTag(PopupMenu::kGroup, key);
    host.SetGroupItemEnabled(kNewGroup, false);
    host.SetGroupItemEnabled(kDeleteGroup, true);
    host.SetGroupItemEnabled(kPingGroup, true);
    host.Popup(PopupMenu::kGroup);
  } else if (parent != nullptr && (ImageOf(parent) == "grp" || ImageOf(parent) == "root")) {
    host.Popup(PopupMenu::kFolder);
  } else if (button == kRight && IsUnitKey(key)) {
    host.Popup(PopupMenu::kUnit);
  }
}

void UnitTreeKeyPress(UnitClickHost& host, int keyAscii) {
  if (keyAscii == 13) UnitTreeMouseUp(host, kLeft);
}

void SelectUnitByDbID(UnitClickHost& host, long id) {
  host.SetMousePointer(11);
  host.zvBNav_Click(0);
  host.AttachHardware();
  host.ShowUnitHardware(id, false, false);
  if (QTreeWidgetItem* item = host.UnitTree().Item(UnitNodeKey(id))) {
    host.UnitTreeWidget().setCurrentItem(item);
    host.UnitTreeWidget().setFocus();
  }
  host.SetMousePointer(0);
}

UnitTreeEvents::UnitTreeEvents(UnitClickHost& host, QObject* parent)
    : QObject(parent), host_(host) {
  QTreeWidget& view = host_.UnitTreeWidget();
  // Mouse events arrive at the viewport and key events at the view itself, so both need the
  // filter.
  view.viewport()->installEventFilter(this);
  view.installEventFilter(this);
}

bool UnitTreeEvents::eventFilter(QObject* watched, QEvent* event) {
  // Other events reach the filter too while the window is being destroyed, when it can no
  // longer be asked for its tree.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease &&
      event->type() != QEvent::KeyPress)
    return false;
  QTreeWidget& view = host_.UnitTreeWidget();
  if (watched == view.viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (QTreeWidgetItem* item = view.itemAt(e->position().toPoint())) view.setCurrentItem(item);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      UnitTreeMouseUp(host_, static_cast<int>(e->button()));
    }
  } else if (watched == &view && event->type() == QEvent::KeyPress) {
    auto* e = static_cast<QKeyEvent*>(event);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      UnitTreeKeyPress(host_, 13);
      // Enter is consumed here, so the view does not also handle it.
      return true;
    }
  }
  return false;
}

}  // namespace trees
