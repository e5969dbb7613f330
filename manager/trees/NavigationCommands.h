#pragma once
// A click in the navigation tree tvwMenu2 opens the view behind the selected node in the main
// window's holder: the home page, a unit type's list, a software view, a report window or a
// saved report with its criteria. The home page's counts call the same handler.

#include <QObject>

#include <string>

namespace trees {

class NavigationHost;

// The unit list window (frmListUnits), as the navigation tree fills it.
class ListUnitsWindow {
 public:
  virtual ~ListUnitsWindow() = default;
  virtual void SetTitle(const std::string& caption) = 0;  // zvButton1.Caption
  virtual void SetTitleTag(const std::string& tag) = 0;   // zvButton1.Tag
  // A unit-type key of the navigation tree or a group key.
  virtual void ListUnits(std::string& key) = 0;
};

// The tree's MouseUp (1 left, 2 right; x and y are not read), public on the main window.
// Acts on the selected node; without one it only resets the mouse pointer.
void tvwMenu2_MouseUp(NavigationHost& host, int button, int shift, float x, float y);

// Connects the presses and releases of tvwMenu1 and tvwMenu2 to their handlers. A press first
// selects the node under the mouse, so that a menu acts on the node clicked.
class NavigationEvents : public QObject {
 public:
  NavigationEvents(NavigationHost& host, QObject* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  NavigationHost& host_;
};

}  // namespace trees
