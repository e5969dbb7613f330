#pragma once
// The control's panes in twips: the tree pane, the 50-twip splitter bar and the list pane stand
// side by side, each the full height. Plain functions, converted to pixels at the widget.

#include "platform/gdi/System.h"

namespace snmpbrowser {

using gdi::kTwipsPerPixel;
constexpr double kSplitterWidth = 50;
constexpr double kViewInset = -30;  // the tree and the list sit at -30, -30 in their panes

struct PaneLayout {
  double controlWidth = 0;
  double controlHeight = 0;
  double treeWidth = 0;
  double listWidth = 0;
};

// At creation: half each, less half the bar.
void InitialPanes(PaneLayout& layout);
// A resize of the control: the tree alone takes the width without the detail view.
void ResizePanes(PaneLayout& layout, bool detailView);
// A mouse move over the bar at x twips from its left edge; only with the left button alone
// (button 1). A width below zero is refused and leaves that pane as it was.
void DragSplitter(PaneLayout& layout, int button, double x);

}  // namespace snmpbrowser
