#pragma once
// The WMI browser's panes in twips: tree, splitter bar and list side by side above the status
// pane, which takes a quarter of the height. The splitter is the SNMP browser's.

#include "common/ui/PaneLayout.h"

namespace wmibrowser {

// The size a control has on a form before the container sizes it.
constexpr double kDesignWidth = 9000;
constexpr double kDesignHeight = 6000;

struct WmiPanes {
  ui::PaneLayout panes;
  double statusHeight = 0;
};

// At initialisation: a third for the tree and half for the list, each less 25.
void InitialWmiPanes(WmiPanes& layout);
// A resize of the control: the tree a third less 25, the list the rest beside the bar.
void ResizeWmiPanes(WmiPanes& layout);

}  // namespace wmibrowser
