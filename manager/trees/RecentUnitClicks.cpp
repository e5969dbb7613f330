/*
 * Handles a mouse release in the recent-units tree. Any button first stores the node's key as the
 * unit menu's Tag; the right one then pops up that menu and stops. The left one brings the main
 * window into the Hardware section, sizes the middle holder, shows the unit and finally selects
 * its node in the unit tree.
 */
#include "manager/trees/RecentUnitClicks.h"

#include <QTreeWidget>

#include "common/ui/QtKeyedViews.h"
#include "manager/commands/Call.h"
#include "manager/trees/NavigationTree.h"
#include "manager/trees/UnitTreeClicks.h"

namespace trees {

void tvwMenu1_MouseUp(NavigationHost& host, int button) {
  QTreeWidget& recent = host.RecentWidget();
  if (recent.topLevelItemCount() == 0) return;
  const std::string key = NodeKey(recent.currentItem());
  UnitClickHost& clicks = host.UnitClicks();
  commands::MainWindow& main = host.Main();
  clicks.SetMenuTag(PopupMenu::kUnit, key);
  if (button == 2) {
    clicks.Popup(PopupMenu::kUnit);
    return;
  }
  if (button != 1) return;
  clicks.SetMousePointer(commands::kPointerHourglass);
  clicks.DoEvents();
  {
    // The braces end the lock before the pointer is reset and events are processed.
    commands::UpdateLock lock(main);
    for (int i = 1; i <= 4; ++i) clicks.SetSectionChecked(i, false);
    clicks.SetSectionChecked(0, true);
    main.SetSplitterVisible(commands::Splitter::kUnits, true);
    host.SetSplitterLeft(commands::Splitter::kUnits, main.SplitterWidth(commands::Splitter::kTree));
    if (TreeTag(host.MenuWidget()) != "Hardware") main.LoadtvwMenu("Hardware");
    // The middle holder gets what the others leave: an inner width of 12000, two splitters of 60
    // and a visible side holder of 3000 give 8880.
    int width = main.InnerWidth() - main.SplitterWidth(commands::Splitter::kTree) -
                main.SplitterWidth(commands::Splitter::kUnits);
    if (main.HolderVisible(commands::Holder::kSide))
      width -= host.HolderWidth(commands::Holder::kSide);
    main.SetHolderWidth(commands::Holder::kMiddle, width);
    if (!clicks.IsFormLoaded(std::string("frmHardware"))) clicks.AttachHardware();
    std::int32_t id = 0;
    // A key that yields no ID, or 0, shows no unit, though the section has been switched.
    if (commands::UnitIdOfKey(key, &id) && id != 0) clicks.ShowUnitHardware(id, true, true);
    clicks.SetUnitTreeTag(key);
    if (QTreeWidgetItem* node = clicks.UnitTree().Item(key))
      clicks.UnitTreeWidget().setCurrentItem(node);
  }
  clicks.SetMousePointer(commands::kPointerDefault);
  clicks.DoEvents();
}

}  // namespace trees
