/*
 * Holds the search pane and the result tree it shares with the duplicate check. Search reads the
 * text, the field and the group from the controls, asks FindHits for the matching units and adds
 * them as root nodes. UnitResultTree then maps the user's clicks on a node to the callbacks it was
 * given, passing a unit id to open a unit and the node's key to show the menu. The entries of
 * Combo2 and groups_ are filled together and must keep the same order, because Search uses the
 * box's index to look up the group.
 */
#include "manager/forms/frmFind.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/units/FieldVocabulary.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/shell/m_Localize.h"
#include "manager/units/FindUnits.h"
#include "manager/units/UnitList.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

}  // namespace

// The view is the QObject parent, yet the forms also hold this object in a unique_ptr. That works
// because a form's members are destroyed before its base class deletes the child widgets, and the
// object then leaves the view's child list.
UnitResultTree::UnitResultTree(QTreeWidget* view, const ui::ImageList* images,
                               std::function<void(std::int32_t)> open,
                               std::function<void(const std::string&)> menu)
    : QObject(view),
      view_(view),
      tree_(view, images),
      open_(std::move(open)),
      menu_(std::move(menu)) {
  // The filter sits on the viewport because that is the widget which receives a tree view's mouse
  // events.
  view_->viewport()->installEventFilter(this);
  QObject::connect(view_, &QTreeWidget::itemDoubleClicked, this, [this] { Open(); });
}

std::string UnitResultTree::SelectedKey() const {
  return swwin::SelectedKey(view_);
}

// Lists the root nodes only, in the order shown.
std::vector<std::string> UnitResultTree::Keys() const {
  std::vector<std::string> keys;
  for (int i = 0; i < view_->topLevelItemCount(); ++i)
    keys.push_back(view_->topLevelItem(i)->data(0, ui::kKeyRole).toString().toStdString());
  return keys;
}

void UnitResultTree::Open() {
  if (view_->topLevelItemCount() == 0) return;
  // An id of 0 stands for a key without a unit, and nothing is opened.
  const long id = units::UnitIdOfKey(SelectedKey());
  if (id != 0 && open_) open_(static_cast<std::int32_t>(id));
}

void UnitResultTree::MouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton || view_->topLevelItemCount() == 0) return;
  const std::string key = SelectedKey();
  // Only keys that contain '@' get the menu; a node with any other key ignores the right button.
  if (key.find('@') != std::string::npos && menu_) menu_(key);
}

bool UnitResultTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) {
    // A mouse event only once its type says so.
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (QTreeWidgetItem* item = view_->itemAt(e->position().toPoint())) {
        // Selecting on the press, for any button, means that the release which follows finds the
        // node under the pointer selected, so a right click shows the menu for that node.
        view_->setCurrentItem(item);
        item->setSelected(true);
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      MouseUp(static_cast<QMouseEvent*>(event)->button());
    }
  }
  // The base filter returns false, so the tree still handles the event itself.
  return QObject::eventFilter(watched, event);
}

frmFind::frmFind(FindContext context, QWidget* parent)
    : ctlhost::Form("frmFind", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  zvButton2 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton2"));
  zvButton3 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton3"));
  zvButton8 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton8"));
  txtSearchName = forms::ControlAs<QLineEdit>(*this, "txtSearchName");
  cboLookIn = forms::ControlAs<QComboBox>(*this, "cboLookIn");
  Combo2 = forms::ControlAs<QComboBox>(*this, "Combo2");
  TreeView2 = forms::ControlAs<QTreeWidget>(*this, "TreeView2");
  // Layout stretches zvButton1 over nearly the whole form, so it has to lie behind the other
  // controls.
  if (zvButton1 != nullptr) zvButton1->lower();
  hits_ = std::make_unique<UnitResultTree>(TreeView2, context_.images, context_.selectUnit,
                                           context_.showUnitMenu);
  // The box shows localized captions, and Search turns the chosen one back into a column with
  // FieldFromCaption, so the items must stay exactly these texts.
  for (int id : units::FindFieldCaptions()) cboLookIn->addItem(QString::fromStdString(Res(id)));
  cboLookIn->setCurrentIndex(0);
  groups_ = units::GroupEntries(db::Db().rsGroups.get(), false);
  for (const units::GroupEntry& g : groups_)
    Combo2->addItem(QString::fromStdString(g.name), QString::fromStdString(g.gGUID));

  if (zvButton3 != nullptr) zvButton3->Click = [this] { Search(); };
  if (zvButton2 != nullptr) zvButton2->Click = [this] { ClosePane(); };
  // Enter searches and goes no further: no beep, no default button.
  QObject::connect(txtSearchName, &QLineEdit::returnPressed, this, [this] { Search(); });
  Layout();
}

void frmFind::Search() {
  const std::string text = txtSearchName->text().toStdString();
  // An empty text returns before the tree is cleared, so the earlier hits stay.
  if (text.empty()) return;
  ui::QtKeyedTree& tree = hits_->Tree();
  tree.Clear();
  std::string group;
  const int at = Combo2->currentIndex();
  // Index 0 means no group filter, as does -1 for an empty box; index 2 takes groups_[2].
  if (at > 0 && at < static_cast<int>(groups_.size())) {
    // A group deleted since the pane loaded searches every unit.
    const std::string& chosen = groups_[static_cast<std::size_t>(at)].gGUID;
    if (units::GroupExists(db::Db().rsGroups.get(), chosen)) group = chosen;
  }
  jet::Database* db = db::Db().DB.get();
  // The tree is already cleared here, so without a database the result is an empty list, not the
  // old hits.
  if (db == nullptr) return;
  const std::string column = units::FieldFromCaption(cboLookIn->currentText().toStdString());
  for (const ui::TreeNode& hit : units::FindHits(*db, column, text, group))
    tree.AddNode("", hit.key, hit.text, hit.image);
}

void frmFind::ClosePane() {
  // The window is not unloaded here; what closing means is left to the callback.
  if (context_.closePane) context_.closePane();
}

// The order matters: zvButton1, zvButton8 and txtSearchName are placed before the controls that
// read their new sizes. In a form 5000 twips wide the text box gets 4500 and zvButton3 starts at
// 4660.
void frmFind::Layout() {
  const int w = swwin::WidthTwips(this), h = swwin::HeightTwips(this);
  const auto place = [](QWidget* c, int left, int top, int width, int height) {
    // A missing control, or a size that would be zero or less, is passed over and the control
    // keeps its last place: at a width of 400 the text box would get -100.
    if (c != nullptr && width > 0 && height > 0) swwin::PlaceTwips(c, left, top, width, height);
  };
  place(zvButton1, 50, 50, w - 90, h - 120);
  if (zvButton8 != nullptr)
    place(zvButton8, swwin::LeftTwips(zvButton8), swwin::TopTwips(zvButton8), w - 90,
          swwin::HeightTwips(zvButton8));
  if (zvButton2 != nullptr && zvButton8 != nullptr)
    place(zvButton2, swwin::WidthTwips(zvButton8) - 400, swwin::TopTwips(zvButton2),
          swwin::WidthTwips(zvButton2), swwin::HeightTwips(zvButton2));
  place(txtSearchName, swwin::LeftTwips(txtSearchName), swwin::TopTwips(txtSearchName), w - 500,
        swwin::HeightTwips(txtSearchName));
  if (zvButton3 != nullptr)
    place(zvButton3, swwin::WidthTwips(txtSearchName) + 160, swwin::TopTwips(zvButton3),
          swwin::WidthTwips(zvButton3), swwin::HeightTwips(zvButton3));
  for (QComboBox* box : {cboLookIn, Combo2})
    place(box, swwin::LeftTwips(box), swwin::TopTwips(box), w - 160, swwin::HeightTwips(box));
  // The tree takes the height left inside zvButton1: with a form height of 6120 that is 6000, and
  // a tree at top 2000 gets 3940.
  if (zvButton1 != nullptr)
    place(TreeView2, swwin::LeftTwips(TreeView2), swwin::TopTwips(TreeView2), w - 160,
          swwin::HeightTwips(zvButton1) - swwin::TopTwips(TreeView2) - 60);
}

void frmFind::resizeEvent(QResizeEvent* event) {
  // The base class handles the event first; Layout then reads the new size.
  ctlhost::Form::resizeEvent(event);
  Layout();
}

}  // namespace manager
