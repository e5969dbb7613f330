/*
 * Computes the widths of two panes beside a splitter bar; the tree is set first, because the list
 * takes what the tree leaves.
 */
#include "common/ui/PaneLayout.h"

namespace ui {

void SetPaneWidth(double& pane, double width) {
  if (width >= 0) pane = width;
}

void SplitPanes(PaneLayout& layout, double share) {
  // With a control width of 5000 and share 2: tree 2500 - 25 = 2475, list 5000 - 2475 - 50 = 2475.
  SetPaneWidth(layout.treeWidth, layout.controlWidth / share - 25);
  SetPaneWidth(layout.listWidth, layout.controlWidth - layout.treeWidth - kSplitterWidth);
}

void InitialPanes(PaneLayout& layout) {
  SplitPanes(layout, 2);
}

void ResizePanes(PaneLayout& layout, bool detailView) {
  if (!detailView) {
    SetPaneWidth(layout.treeWidth, layout.controlWidth);
    return;
  }
  InitialPanes(layout);
}

void DragSplitter(PaneLayout& layout, int button, double x) {
  if (button != 1) return;
  SetPaneWidth(layout.treeWidth, layout.treeWidth + x);
  SetPaneWidth(layout.listWidth, layout.controlWidth - layout.treeWidth - kSplitterWidth);
}

}  // namespace ui
