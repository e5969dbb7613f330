/*
 * Mirrors a control's nodes, list rows and state into Qt views and hands mouse and resize events
 * back to it as node keys and twips. The constructor registers the widget as observer of the
 * control and of its tree, then replays what both hold, so later notifications build on a matching
 * picture. Nodes and tree items find each other by key: a map leads from key to item, the item's
 * user data leads back. Widget and control may be destroyed in either order; each end reports its
 * death, and handlers that need the control return early once the pointer is null.
 */
#include "snmpbrowser/widget/SNMPBrowserWidget.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFrame>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

#include "common/ui/MessageBoxPrompt.h"
#include "platform/gdi/System.h"
#include "snmpbrowser/widget/NodeImages.h"

namespace snmpbrowser {
namespace {

// The cast cuts toward zero, so part of a pixel is dropped for negative insets as well as for
// sizes.
int Px(double twips) {
  return static_cast<int>(twips / ui::kTwipsPerPixel);
}

// The runtime's button code: 1 left, 2 right, 4 middle, added.
int ButtonCode(Qt::MouseButtons b) {
  // Buttons held together add up: left and right give 1 + 2 = 3.
  return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
         (b & Qt::MiddleButton ? 4 : 0);
}

// Made at the first call and kept until the program ends, so the pointer handed to a control stays
// valid after the widget that set it is gone. All widgets share it.
DialogFileChooser& Dialogs() {
  static DialogFileChooser dialogs;
  return dialogs;
}

ui::MessageBoxPrompt& Boxes() {
  static ui::MessageBoxPrompt boxes;
  return boxes;
}

// Waits in exec() until the user decides. An empty string means cancelled or nothing selected;
// otherwise the first selected path is returned.
std::string RunDialog(bool open) {
  QFileDialog dialog(nullptr, open ? "Open File" : "Save File",
                     QString::fromStdString(LibraryFolder().string()), "SnmpBrowserFile (*.ZVB)");
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Only the open dialog needs a file that exists.
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  // Without this option Qt would itself ask before an existing file is chosen for saving; here the
  // path is returned without that question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

std::string DialogFileChooser::ShowOpenDialog() {
  return RunDialog(true);
}
std::string DialogFileChooser::ShowSaveDialog() {
  return RunDialog(false);
}

SNMPBrowserWidget::SNMPBrowserWidget(SNMPBrowser& control, QWidget* parent)
    : QWidget(parent), control_(&control) {
  picture1_ = new QFrame(this);
  picture2_ = new QFrame(this);
  picture3_ = new QFrame(this);
  picture2_->setCursor(Qt::SizeHorCursor);
  picture2_->setFrameShape(QFrame::Box);
  // Mouse moves over the bar are delivered to the frame and not to this widget, so they have to be
  // caught by a filter.
  picture2_->installEventFilter(this);
  tree_ = new QTreeWidget(picture1_);
  tree_->setHeaderHidden(true);
  tree_->setIconSize(QSize(16, 16));
  // An item view gets its mouse events on its viewport; a filter on the tree itself would miss the
  // clicks.
  tree_->viewport()->installEventFilter(this);
  list_ = new QListWidget(picture3_);
  list_->setViewMode(QListView::ListMode);
  list_->setIconSize(QSize(16, 16));
  tree_->move(Px(ui::kViewInset), Px(ui::kViewInset));
  list_->move(Px(ui::kViewInset), Px(ui::kViewInset));
  ApplyFonts();
  control.SetPrompt(&Boxes());
  control.SetFileChooser(&Dialogs());
  control.tree().SetObserver(this);
  control.SetObserver(this);
  // NodeAdded drops a node whose parent has no item yet, so this replay relies on parents being
  // listed before their children.
  for (const auto& n : control.tree().Nodes()) NodeAdded(*n);
  ListChanged();
  StateChanged();
  // The node is selected before the double click is passed on, so the control acts on the item
  // under the mouse. Naming this widget as context ends the connection with it.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    if (!control_) return;
    control_->SelectNode(item->data(0, Qt::UserRole).toString().toStdString());
    control_->TreeDoubleClick();
  });
}

SNMPBrowserWidget::~SNMPBrowserWidget() {
  // The control must drop its pointer to this widget; after ControlDestroyed there is nobody left
  // to tell.
  if (control_) control_->ForgetWidget();
}

void SNMPBrowserWidget::ApplyFonts() {
  // The design font, replaced by Segoe UI 9 where that is installed; in pixels of 96 dpi, as
  // the control's boxes are.
  QFont font("MS Sans Serif");
  // 8.25 points at 96 dpi are 11 pixels, and the 9 points used below are 12.
  gdi::SetScreenPoints(font, 8.25);
  for (const QString& family : QFontDatabase::families()) {
    if (family.toLower() == "segoe ui") {
      font = QFont("Segoe UI");
      gdi::SetScreenPoints(font, 9);
      break;
    }
  }
  tree_->setFont(font);
  list_->setFont(font);
}

void SNMPBrowserWidget::NodeAdded(const BrowserNode& node) {
  QTreeWidgetItem* item = nullptr;
  if (node.parent) {
    auto it = items_.find(node.parent->key);
    // A child of an unknown parent gets no item, and so its own children are passed over too.
    if (it == items_.end()) return;
    item = new QTreeWidgetItem(it->second);
  } else {
    item = new QTreeWidgetItem(tree_);
  }
  item->setData(0, Qt::UserRole, QString::fromStdString(node.key));
  // The map entry has to exist before NodeChanged, which looks the item up there to set text and
  // picture.
  items_[node.key] = item;
  NodeChanged(node);
}

void SNMPBrowserWidget::NodeChanged(const BrowserNode& node) {
  auto it = items_.find(node.key);
  if (it == items_.end()) return;
  it->second->setText(0, QString::fromStdString(node.text));
  it->second->setIcon(0, QIcon(NodeImage(node.image)));
  // Only opening is carried over; a node not marked expanded leaves the item as it is on screen.
  if (node.expanded) it->second->setExpanded(true);
}

void SNMPBrowserWidget::TreeCleared() {
  // clear() deletes the items, so the map of pointers to them is emptied along with it.
  items_.clear();
  tree_->clear();
}

void SNMPBrowserWidget::ListChanged() {
  if (!control_) return;
  // The list is rebuilt from the start at each change, which also loses the view's selection.
  list_->clear();
  for (const ui::ListRow& row : control_->list().rows()) {
    auto* item = new QListWidgetItem(QIcon(NodeImage(row.smallIcon)),
                                     QString::fromStdString(row.text), list_);
    item->setData(Qt::UserRole, QString::fromStdString(row.key));
  }
}

// Applies the control's whole state at once, whatever changed. The list pane starts at the sum of
// the two widths already cut to pixels, so the three panes meet without gap or overlap.
void SNMPBrowserWidget::StateChanged() {
  if (!control_) return;
  const ui::PaneLayout& l = control_->layout();
  const int h = height();
  const int treeW = Px(l.treeWidth);
  const int barW = Px(ui::kSplitterWidth);
  picture1_->setGeometry(0, 0, treeW, h);
  picture2_->setGeometry(treeW, 0, barW, h);
  picture3_->setGeometry(treeW + barW, 0, Px(l.listWidth), h);
  // The views fill their panes from -30, -30 twips.
  tree_->resize(picture1_->width(), picture1_->height());
  list_->resize(picture3_->width(), picture3_->height());
  const auto shape = [](int border) { return border == 0 ? QFrame::NoFrame : QFrame::Box; };
  picture1_->setFrameShape(shape(control_->BorderStyle()));
  picture3_->setFrameShape(shape(control_->listPaneBorder()));
  tree_->setFrameShadow(control_->Appearance() == 0 ? QFrame::Plain : QFrame::Sunken);
  list_->setFrameShadow(control_->listAppearance() == 0 ? QFrame::Plain : QFrame::Sunken);
  const auto cursor = [](int pointer) {
    return pointer == kPointerHourglass ? Qt::WaitCursor : Qt::ArrowCursor;
  };
  tree_->setCursor(cursor(control_->treePointer()));
  list_->setCursor(cursor(control_->treePointer()));
  setCursor(cursor(control_->controlPointer()));
  tree_->setEnabled(control_->treeEnabled());
  setEnabled(control_->controlEnabled());
  // Holds back the tree's painting while the control is locked; Qt repaints by itself when updates
  // are enabled again.
  tree_->setUpdatesEnabled(!control_->paintingLocked());
}

void SNMPBrowserWidget::ControlDestroyed() {
  control_ = nullptr;
}

void SNMPBrowserWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the new size is passed on here; the panes themselves are placed in StateChanged.
  if (control_) control_->Resize(width() * ui::kTwipsPerPixel, height() * ui::kTwipsPerPixel);
}

bool SNMPBrowserWidget::eventFilter(QObject* watched, QEvent* event) {
  if (!control_) return QWidget::eventFilter(watched, event);
  if (watched == picture2_ && event->type() == QEvent::MouseMove) {
    auto* e = static_cast<QMouseEvent*>(event);
    // Mouse tracking is off by default, so moves arrive only while a button is held. The x
    // position counts from the bar's own left edge, not from the widget's.
    control_->SplitterMouseMove(ButtonCode(e->buttons()), e->position().x() * ui::kTwipsPerPixel);
    return true;
  }
  if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    // A click beside the nodes acts on the node selected before.
    if (QTreeWidgetItem* item = tree_->itemAt(e->position().toPoint())) {
      control_->SelectNode(item->data(0, Qt::UserRole).toString().toStdString());
    }
    control_->TreeClick();
  }
  // The release still reaches the tree, which does its own handling after the control has seen the
  // click.
  return QWidget::eventFilter(watched, event);
}

// A parent, if given, owns and deletes the widget; with a null parent the caller has to.
QWidget* CreateBrowserWidget(SNMPBrowser& control, QWidget* parent) {
  return new SNMPBrowserWidget(control, parent);
}

}  // namespace snmpbrowser
