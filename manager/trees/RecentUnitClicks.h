#pragma once
// A click in the recent-units tree tvwMenu1: the left button opens the unit in the unit window
// in the Hardware section without moving it in the list, the right one pops up the unit menu.

namespace trees {

class NavigationHost;

// The tree's MouseUp with the button (1 left, 2 right); acts on the selected node, which a
// press has made the node under the mouse.
void tvwMenu1_MouseUp(NavigationHost& host, int button);

}  // namespace trees
