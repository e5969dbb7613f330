/*
 * Shares the control's width between the panes, the list getting what the tree and the bar leave.
 */
#include "snmpbrowser/control/PaneLayout.h"

namespace snmpbrowser {
namespace {

void SetWidth(double& pane, double width) {
  if (width >= 0) pane = width;
}

}  // namespace

void InitialPanes(PaneLayout& layout) {
  // At 5000 twips the tree gets 2475 and the list 5000 - 2475 - 50 = 2475; at 40 the tree's -5 is
  // refused.
  SetWidth(layout.treeWidth, layout.controlWidth / 2 - 25);
  SetWidth(layout.listWidth, layout.controlWidth - layout.treeWidth - kSplitterWidth);
}

void ResizePanes(PaneLayout& layout, bool detailView) {
  if (!detailView) {
    SetWidth(layout.treeWidth, layout.controlWidth);
    return;
  }
  InitialPanes(layout);
}

void DragSplitter(PaneLayout& layout, int button, double x) {
  if (button != 1) return;
  SetWidth(layout.treeWidth, layout.treeWidth + x);
  SetWidth(layout.listWidth, layout.controlWidth - layout.treeWidth - kSplitterWidth);
}

}  // namespace snmpbrowser
