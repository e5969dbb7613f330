#pragma once
// The unit tree tvwUnits of the main window: its build from the units and groups tables (the
// group view or the plain view), the status-bar counts and the software cache of the same pass,
// and the caseless, stable sorting of its nodes.

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace jet {
class Value;
}

namespace ui {
class QtKeyedTree;
}
namespace software {
class clsSWCache;
}

namespace trees {

// What the build needs of the main window (MDIForm1); tests put a stand-in behind it.
class UnitTreeHost {
 public:
  virtual ~UnitTreeHost() = default;
  virtual ui::QtKeyedTree& UnitTree() = 0;  // tvwUnits, keyed, over ilsZV16
  virtual QTreeWidget& UnitTreeWidget() = 0;
  // The "Split units" item of the Show menu is checked: the group view.
  virtual bool SplitUnits() const = 0;
  // StatusBar1.Panels(panel), 1 to 12.
  virtual void SetStatusPanel(int panel, const std::string& text) = 0;
  virtual void RefreshIcons() = 0;
  // The index of distinct installed programs, rebuilt from the units as the build's last step.
  virtual void BuildSoftwareIndex() = 0;
  // A build that stopped: the main window enabled, the splash closed, the critical box shown.
  virtual void ShowBuildError(const std::string& description) = 0;
};

// Keys of the tree's fixed nodes.
inline constexpr const char* kRootKey = "Root";
std::string UnitNodeKey(long id);  // "17@dbID"
// The key of a row's ID as read: Null counts as 0, and an ID beyond the engine's Long (a row
// another program wrote, or a damaged page) keys by its number's text.
std::string UnitNodeKey(const jet::Value& id);

// Throws the tree away and builds it again from Db(): requeries the unit recordsets first,
// replaces the cache, writes the twelve panels, calls RefreshIcons and then the index hook.
void LoadTreeView(UnitTreeHost& host, software::clsSWCache& cache);

// Puts the children of parent (the top level when null) in the order of their texts, letters
// compared without case, ties in the order they stand; the parent stays sorted for
// AddNodeSorted.
void SortChildren(QTreeWidget& view, QTreeWidgetItem* parent);

// AddNode, with the node put at its place when its parent was sorted: after the children of
// an equal text, as the stable sort would have put it. The tree's error number, or 0.
int AddNodeSorted(ui::QtKeyedTree& tree, QTreeWidget& view, const std::string& parentKey,
                  const std::string& key, const std::string& text, const std::string& image);

// Suspends a widget's drawing for a scope; restored on every road out.
class UpdateGuard {
 public:
  explicit UpdateGuard(QTreeWidget& view);
  ~UpdateGuard();
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  QTreeWidget& view_;
  bool was_;
};

}  // namespace trees
