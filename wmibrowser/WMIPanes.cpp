/*
 * Sets the pane widths from fixed shares at first and through the shared splitter on later
 * resizes.
 */
#include "wmibrowser/WMIPanes.h"

namespace wmibrowser {

void InitialWmiPanes(WmiPanes& layout) {
  ui::PaneLayout& p = layout.panes;
  // A control 9000 wide asks for 2975 here and 4475 below.
  ui::SetPaneWidth(p.treeWidth, p.controlWidth / 3 - 25);
  ui::SetPaneWidth(p.listWidth, p.controlWidth / 2 - 25);
  layout.statusHeight = p.controlHeight / 4;
}

void ResizeWmiPanes(WmiPanes& layout) {
  ui::SplitPanes(layout.panes, 3);
  layout.statusHeight = layout.panes.controlHeight / 4;
}

}  // namespace wmibrowser
