/*
 * Builds the window over a control that already holds its tree, rows and layout, and keeps the two
 * in step. The constructor copies the models into the Qt views, then registers itself as observer,
 * so later changes arrive through the overrides. Input goes the other way: clicks, drags and
 * resizes are turned into keys, button codes and twips and handed to the control, and StateChanged
 * reads the resulting layout back in pixels. The control may die first; ControlDestroyed then
 * clears control_, which handlers test before using it.
 */
#include "wmibrowser/widget/WMIBrowserWidget.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTreeWidget>
#include <algorithm>

#include "common/strings/StringTables.h"
#include "common/ui/MessageBoxPrompt.h"
#include "platform/gdi/System.h"
#include "wmibrowser/frmLogon.h"
#include "wmibrowser/m_WMI.h"
#include "wmibrowser/widget/WMIImages.h"

namespace wmibrowser {
namespace {

constexpr int kKeyRole = Qt::UserRole + 1;  // where the keyed views keep an item's key

int Px(double twips) {
  return static_cast<int>(twips / ui::kTwipsPerPixel);
}

// A null item gives the empty string, as does an item that never got a key.
std::string KeyOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kKeyRole).toString().toStdString() : std::string();
}

QString Text(int number) {
  return QString::fromStdString(strings::LoadResString("wmibrowser", number));
}

// One object serves the whole module, so the destructor can recognise it by address.
WmiMessageBoxPrompt& Boxes() {
  static WmiMessageBoxPrompt boxes;
  return boxes;
}

QTreeWidget* ReportList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setIconSize(QSize(16, 16));
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->header()->setStretchLastSection(false);
  return list;
}

// The column count is set before the widths, since the loop runs over the list's own count. With
// two columns the widths are 2500 and 8000 twips; with one or three, each gets 8000.
void ShowColumns(QTreeWidget* list, const std::vector<std::string>& columns) {
  QStringList labels;
  for (const std::string& c : columns) labels << QString::fromStdString(c);
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(labels);
  // The first of two columns is the property name: 2500 twips; the value column 8000.
  for (int i = 0; i < list->columnCount(); ++i) {
    list->setColumnWidth(i, Px(columns.size() == 2 && i == 0 ? 2500 : 8000));
  }
}

}  // namespace

// Blocks in exec until the user answers. The style is needed twice: to set up the box, and to
// translate Qt's button into the answer the caller expects.
int WmiMessageBoxPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(text));
  ui::ApplyMsgBoxStyle(box, style);  // the connect error's critical icon among them
  return ui::MsgBoxAnswer(static_cast<QMessageBox::StandardButton>(box.exec()), style);
}

// Members are initialised in header order, so the panes exist before the views parented to them,
// and images_ before the keyed views that take its address.
WMIBrowserWidget::WMIBrowserWidget(WMIBrowser& control, QWidget* parent)
    : QWidget(parent),
      control_(&control),
      module_(&control.ModuleState()),
      picture1_(new QFrame(this)),
      picture2_(new QFrame(this)),
      picture3_(new QFrame(this)),
      picture4_(new QFrame(this)),
      tree_(new QTreeWidget(picture1_)),
      list_(ReportList(picture3_)),
      list1_(ReportList(picture4_)),
      keyedTree_(tree_, &images_),
      keyedList_(list_, &images_),
      keyedStatus_(list1_, &images_) {
  // The pictures must be in the list before the rows and nodes that name them are added below.
  AddControlImages(images_);
  picture2_->setCursor(Qt::SizeHorCursor);
  picture2_->setFrameShape(QFrame::Box);
  picture2_->installEventFilter(this);
  tree_->setHeaderHidden(true);
  tree_->setIconSize(QSize(16, 16));
  tree_->viewport()->installEventFilter(this);
  for (QWidget* view : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(list_),
                        static_cast<QWidget*>(list1_)}) {
    view->move(Px(ui::kViewInset), Px(ui::kViewInset));
  }
  mnuFile_ = new QMenu(Text(109), this);
  mnuRefresh_ = mnuFile_->addAction(Text(110));
  connect(mnuRefresh_, &QAction::triggered, this, [this] {
    if (control_) control_->Connect();
  });
  ApplyFonts();

  WmiModule& m = *module_;
  // A prompt or logon dialog that is already set is kept; these are just the defaults.
  if (!m.prompt) m.prompt = &Boxes();
  if (!m.logonDialog) m.logonDialog = LogonDialogOfForms(m);

  WMIBrowserCore& core = control.core();
  // Columns come first, then nodes and rows, and the views are attached last, once they show what
  // the models hold.
  ColumnsChanged(core.List());
  ColumnsChanged(core.StatusList());
  Replay("");
  for (const ui::ListRow& row : core.List().model->rows()) keyedList_.AddRow(row);
  for (const ui::ListRow& row : core.StatusList().model->rows()) keyedStatus_.AddRow(row);
  control.AttachViews(&keyedTree_, &keyedList_, &keyedStatus_, this);
  control.SetObserver(this);
  picture4_->setVisible(core.statusPaneVisible());

  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    if (!control_) return;
    control_->TreeNodeClicked(KeyOf(item));
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    if (control_) control_->ListDoubleClick(KeyOf(item));
  });
  connect(list1_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    if (control_) control_->StatusDoubleClick(KeyOf(item));
  });
  // Qt holds back the resize event of a widget that is not yet shown, so the first layout is made
  // by the direct call that follows.
  resize(Px(control.layout().panes.controlWidth), Px(control.layout().panes.controlHeight));
  StateChanged();
}

// control_ is null here if the control went first. The module state is reached through its own
// pointer for that reason, and a prompt set by someone else stays in place.
WMIBrowserWidget::~WMIBrowserWidget() {
  if (control_) control_->ForgetWidget();
  if (module_->prompt == &Boxes()) module_->prompt = nullptr;
}

// Walks the model depth first from the given parent, the empty key standing for the top level. A
// node is added before its children because they name it as their parent. Each key that Children
// returns must be found in the model, as the result is used without a test.
void WMIBrowserWidget::Replay(const std::string& parentKey) {
  const ui::MemoryTree& model = control_->core().TreeModel();
  for (const std::string& key : model.Children(parentKey)) {
    const ui::TreeNode* n = model.Find(key);
    keyedTree_.AddNode(n->parentKey, n->key, n->text, n->image);
    Replay(key);
  }
}

void WMIBrowserWidget::ApplyFonts() {
  // The design font, replaced by Segoe UI 9 where that is installed; in pixels of 96 dpi, as
  // the control's boxes are.
  QFont design("MS Sans Serif");
  // 8.25 points at 96 dpi are 11 pixels; the 9 points of the replacement are 12.
  gdi::SetScreenPoints(design, 8.25);
  QWidget* constituents[] = {picture1_, picture2_, picture3_, picture4_, tree_, list_, list1_};
  for (QWidget* w : constituents) w->setFont(design);
  const QStringList families = QFontDatabase::families();
  const bool segoe = std::any_of(families.begin(), families.end(),
                                 [](const QString& f) { return f.toLower() == "segoe ui"; });
  if (!segoe) return;
  QFont replacement("Segoe UI");
  gdi::SetScreenPoints(replacement, 9);
  for (QWidget* w : constituents) {
    // Replaces the font just where the design font is still in force, by family and pixel size, so
    // a view given another font would keep it.
    if (w->font().family() == design.family() && w->font().pixelSize() == design.pixelSize()) {
      w->setFont(replacement);
    }
  }
}

void WMIBrowserWidget::StateChanged() {
  if (!control_) return;
  const WmiPanes& l = control_->layout();
  const PaneLooks& looks = control_->looks();
  // A hidden status pane takes no height, and a visible one at most the whole window: with 100
  // pixels of window and 150 of status height, statusH is 100 and the upper panes get 0.
  const int statusH = picture4_->isVisible() ? std::min(Px(l.statusHeight), height()) : 0;
  const int h = height() - statusH;
  const int treeW = Px(l.panes.treeWidth);
  const int barW = Px(ui::kSplitterWidth);
  picture1_->setGeometry(0, 0, treeW, h);
  picture2_->setGeometry(treeW, 0, barW, h);
  picture3_->setGeometry(treeW + barW, 0, Px(l.panes.listWidth), h);
  picture4_->setGeometry(0, h, width(), statusH);
  // The views fill their panes from -30, -30 twips.
  tree_->resize(picture1_->width(), picture1_->height());
  list_->resize(picture3_->width(), picture3_->height());
  list1_->resize(picture4_->width(), picture4_->height());
  const auto pane = [](QFrame* f, int border, int appearance) {
    f->setFrameShape(border == 0 ? QFrame::NoFrame : QFrame::Panel);
    f->setFrameShadow(appearance == 0 ? QFrame::Plain : QFrame::Sunken);
  };
  pane(picture1_, looks.treePaneBorder, looks.treePaneAppearance);
  pane(picture3_, looks.listPaneBorder, looks.listPaneAppearance);
  pane(picture4_, looks.statusPaneBorder, looks.statusPaneAppearance);
  tree_->setFrameShadow(looks.treeAppearance == 0 ? QFrame::Plain : QFrame::Sunken);
  list_->setFrameShadow(looks.listAppearance == 0 ? QFrame::Plain : QFrame::Sunken);
}

void WMIBrowserWidget::ControlDestroyed() {
  control_ = nullptr;
}

void WMIBrowserWidget::ColumnsChanged(const ListView& view) {
  if (!control_) return;
  // The view is told apart by address, not content, so callers must pass the core's own object; a
  // copy of the status list would change the columns of list_.
  ShowColumns(&view == &control_->core().StatusList() ? list1_ : list_, view.columns);
}

void WMIBrowserWidget::StatusPaneChanged(bool visible) {
  // Visibility is set first because StateChanged reads it to divide the height.
  picture4_->setVisible(visible);
  StateChanged();
}

// The splitter bar is left out and keeps its sizing cursor. Pointer values other than the
// hourglass give the arrow.
void WMIBrowserWidget::PointerChanged(int pointer) {
  const Qt::CursorShape shape = pointer == kPointerHourglass ? Qt::WaitCursor : Qt::ArrowCursor;
  picture1_->setCursor(shape);
  picture3_->setCursor(shape);
  tree_->setCursor(shape);
  list_->setCursor(shape);
}

void WMIBrowserWidget::NodeExpanded(const std::string& key) {
  if (QTreeWidgetItem* item = keyedTree_.Item(key)) item->setExpanded(true);
}

// takeChildren detaches the items without deleting them, so pointers to them stay valid. The sort
// is stable: "beta", "Alpha", "alpha" become "Alpha", "alpha", "beta". Expansion is then set from
// the control's state, and an unknown key changes nothing.
void WMIBrowserWidget::ChildrenSorted(const std::string& key) {
  QTreeWidgetItem* item = keyedTree_.Item(key);
  if (!item) return;
  // By text without regard to case, as the platform's tree sorts; the items stay the same.
  QList<QTreeWidgetItem*> children = item->takeChildren();
  std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
  });
  item->addChildren(children);
  item->setExpanded(control_ && control_->NodeExpanded(key));
}

void WMIBrowserWidget::NodeSelected(const std::string& key) {
  if (QTreeWidgetItem* item = keyedTree_.Item(key)) tree_->setCurrentItem(item);
}

void WMIBrowserWidget::TreeMouseUp(Qt::MouseButton button, QPoint at) {
  if (!control_) return;
  // Left is 1, right is 2, and whatever else was released counts as 4.
  const int code = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4;
  if (control_->WantsPopupMenu(code)) mnuFile_->popup(tree_->viewport()->mapToGlobal(at));
}

void WMIBrowserWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (control_) control_->Resize(width() * ui::kTwipsPerPixel, height() * ui::kTwipsPerPixel);
}

bool WMIBrowserWidget::eventFilter(QObject* watched, QEvent* event) {
  if (!control_) return QWidget::eventFilter(watched, event);
  if (watched == picture2_ && event->type() == QEvent::MouseMove) {
    auto* e = static_cast<QMouseEvent*>(event);
    // Buttons held together add up, so left and right give 3. The position is relative to the bar,
    // not the window, and turns negative when the drag goes left of it.
    const int buttons = (e->buttons() & Qt::LeftButton ? 1 : 0) |
                        (e->buttons() & Qt::RightButton ? 2 : 0) |
                        (e->buttons() & Qt::MiddleButton ? 4 : 0);
    control_->SplitterMouseMove(buttons, e->position().x() * ui::kTwipsPerPixel);
    return true;
  }
  if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    // The release is passed on afterwards, since the tree needs it to complete its own click.
    TreeMouseUp(e->button(), e->position().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

// Qt's parent owns the new widget; without a parent the caller does.
QWidget* CreateWMIBrowserWidget(WMIBrowser& control, QWidget* parent) {
  return new WMIBrowserWidget(control, parent);
}

}  // namespace wmibrowser
