#pragma once
// The control's window: the tree pane, the splitter bar and the list pane over the control's
// keyed models. It shows what the control holds and passes clicks, drags and resizes to it;
// the logic stays in the control.

#include <QWidget>
#include <unordered_map>

#include "snmpbrowser/control/SNMPBrowser.h"

class QFrame;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace snmpbrowser {

class SNMPBrowserWidget : public QWidget, public TreeObserver, public ControlObserver {
 public:
  SNMPBrowserWidget(SNMPBrowser& control, QWidget* parent);
  ~SNMPBrowserWidget() override;

  QTreeWidget* treeView() const { return tree_; }
  QListWidget* listView() const { return list_; }
  QFrame* treePane() const { return picture1_; }
  QFrame* splitterBar() const { return picture2_; }
  QFrame* listPane() const { return picture3_; }

  void NodeAdded(const BrowserNode& node) override;
  void NodeChanged(const BrowserNode& node) override;
  void TreeCleared() override;
  void StateChanged() override;
  void ListChanged() override;
  void ControlDestroyed() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyFonts();
  SNMPBrowser* control_;
  QFrame* picture1_;
  QFrame* picture2_;
  QFrame* picture3_;
  QTreeWidget* tree_;
  QListWidget* list_;
  std::unordered_map<std::string, QTreeWidgetItem*> items_;
};

// The factory the control library hands the control.
QWidget* CreateBrowserWidget(SNMPBrowser& control, QWidget* parent);

// The file dialogs of the control: "SnmpBrowserFile" "*.ZVB", started in the library's folder.
class DialogFileChooser : public FileChooser {
 public:
  std::string ShowOpenDialog() override;
  std::string ShowSaveDialog() override;
};

}  // namespace snmpbrowser
