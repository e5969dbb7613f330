#pragma once
// The control's window: tree pane, splitter bar and list pane above the status pane, over the
// control's keyed models. It shows what the control holds and passes clicks, drags, menus and
// resizes to it; the logic stays in the control.

#include <QWidget>

#include "common/ui/ImageList.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "wmibrowser/WMIBrowser.h"

class QFrame;
class QMenu;
class QAction;
class QTreeWidget;

namespace wmibrowser {

class WMIBrowserWidget : public QWidget, public ControlObserver, public CoreObserver {
 public:
  WMIBrowserWidget(WMIBrowser& control, QWidget* parent);
  ~WMIBrowserWidget() override;

  QFrame* treePane() const { return picture1_; }
  QFrame* splitterBar() const { return picture2_; }
  QFrame* listPane() const { return picture3_; }
  QFrame* statusPane() const { return picture4_; }
  QTreeWidget* treeView() const { return tree_; }
  QTreeWidget* listView() const { return list_; }
  QTreeWidget* statusView() const { return list1_; }
  QMenu* menu() const { return mnuFile_; }
  QAction* refreshItem() const { return mnuRefresh_; }
  const ui::ImageList& images() const { return images_; }

  void StateChanged() override;
  void ControlDestroyed() override;
  void ColumnsChanged(const ListView& view) override;
  void StatusPaneChanged(bool visible) override;
  void PointerChanged(int pointer) override;
  void NodeExpanded(const std::string& key) override;
  void ChildrenSorted(const std::string& key) override;
  void NodeSelected(const std::string& key) override;

  // The release of a mouse button over the tree at a point of its viewport.
  void TreeMouseUp(Qt::MouseButton button, QPoint at);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyFonts();
  void Replay(const std::string& parentKey);
  WMIBrowser* control_;
  WmiModule* module_;  // the control library's, which outlives the control
  QFrame* picture1_;
  QFrame* picture2_;
  QFrame* picture3_;
  QFrame* picture4_;
  QTreeWidget* tree_;
  QTreeWidget* list_;
  QTreeWidget* list1_;
  QMenu* mnuFile_;
  QAction* mnuRefresh_;
  ui::ImageList images_;
  ui::QtKeyedTree keyedTree_;
  ui::QtKeyedList keyedList_;
  ui::QtKeyedList keyedStatus_;
};

// The factory the control library hands the control.
QWidget* CreateWMIBrowserWidget(WMIBrowser& control, QWidget* parent);

// Message boxes of the control's window.
class WmiMessageBoxPrompt : public ui::Prompt {
 public:
  int MsgBox(const std::string& text, int style, const std::string& title) override;
};

}  // namespace wmibrowser
