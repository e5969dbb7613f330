#pragma once
// The browser controls' panes in twips: the tree pane, the 50-twip splitter bar and the list
// pane stand side by side, each the full height of the panes' area. Plain functions, converted
// to pixels at the widget; both browser controls use the one splitter.

#include "platform/gdi/System.h"

namespace ui {

using gdi::kTwipsPerPixel;

constexpr double kSplitterWidth = 50;
constexpr double kViewInset = -30;  // the tree and the list sit at -30, -30 in their panes

struct PaneLayout {
  double controlWidth = 0;
  double controlHeight = 0;
  double treeWidth = 0;
  double listWidth = 0;
};

// Sets a pane's width; a width below zero is refused and leaves the pane as it was.
void SetPaneWidth(double& pane, double width);
// The tree takes the control's width / share less 25, the list the rest beside the bar.
void SplitPanes(PaneLayout& layout, double share);
// At creation of the SNMP browser: half each, less half the bar.
void InitialPanes(PaneLayout& layout);
// A resize of the SNMP browser: the tree alone takes the width without the detail view.
void ResizePanes(PaneLayout& layout, bool detailView);
// A mouse move over the bar at x twips from its left edge; only with the left button alone
// (button 1).
void DragSplitter(PaneLayout& layout, int button, double x);

}  // namespace ui
