/*
 * Shows the units of the selected navigation node in a list, narrowed by the group chosen in a
 * combo box. Each group choice updates the filter, asks the context for the selected node's key
 * and refills the list through ListUnits, which then puts the row count in the title. Double
 * clicks and right clicks are turned into a unit id or a menu tag and handed to the context's
 * callbacks, which may be left empty. The title tag should be set before ListUnits, since the
 * title is built from it.
 */
#include "manager/forms/frmListUnits.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>

#include "common/db/DbState.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/units/GroupChoice.h"
#include "manager/units/UnitList.h"
#include "platform/jet/Recordset.h"
#include "uicontrols/zvButton.h"

namespace manager {

// The order matters: the controls exist only after LoadForm, and units_ must wrap the list before
// GroupChoice fills it.
frmListUnits::frmListUnits(ListUnitsContext context, QWidget* parent)
    : ctlhost::Form("frmListUnits", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  cboGroups = forms::ControlAs<QComboBox>(*this, "cboGroups");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setColumnCount(0);
  units_ = std::make_unique<ui::QtKeyedList>(ListView1, context_.images);
  groupFilterGUID_.clear();

  // The entries come sorted; the remembered group relists when it is still there.
  groups_ = units::GroupEntries(db::Db().rsGroups.get(), true);
  for (const units::GroupEntry& g : groups_)
    cboGroups->addItem(QString::fromStdString(g.name), QString::fromStdString(g.gGUID));
  cboGroups->setCurrentIndex(-1);
  if (const auto at = units::RememberedGroupEntry(groups_)) {
    cboGroups->setCurrentIndex(static_cast<int>(*at));
    // Called by hand because activated fires only on a user's choice, not on setCurrentIndex.
    GroupChoice(static_cast<int>(*at));
  }

  QObject::connect(cboGroups, &QComboBox::activated, this, [this](int i) { GroupChoice(i); });
  QObject::connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { OpenUnit(); });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
  ListView1->viewport()->installEventFilter(this);
  Layout();
}

void frmListUnits::SetTitle(const std::string& caption) {
  if (zvButton1 != nullptr) zvButton1->SetCaption(caption);
}

void frmListUnits::SetTitleTag(const std::string& tag) {
  tag_ = tag;
}

std::string frmListUnits::Title() const {
  return zvButton1 != nullptr ? zvButton1->Caption() : std::string();
}

// Columns are rebuilt only when KeepsColumns refuses the present ones. Without a unit recordset
// the list is shown as it stands, and the title keeps its old text.
void frmListUnits::ListUnits(std::string& key) {
  const std::size_t present = static_cast<std::size_t>(ListView1->columnCount());
  ListView1->setUpdatesEnabled(false);
  if (!units::KeepsColumns(key, present)) units_->SetColumns(units::UnitListColumns(key));
  ListView1->setUpdatesEnabled(true);
  jet::Recordset* rs = db::Db().rsUnits.get();
  if (rs == nullptr) {
    ListView1->setVisible(true);
    return;
  }
  // Painting is held back during the fill so the rows do not appear one by one; it must be
  // switched on again before the list is shown.
  ListView1->setUpdatesEnabled(false);
  const long count = units::FillUnitList(key, groupFilterGUID_, *rs, *units_);
  ListView1->setUpdatesEnabled(true);
  ListView1->setVisible(true);
  SetTitle(units::UnitListTitle(tag_, count));
}

std::vector<std::string> frmListUnits::ItemKeys() const {
  std::vector<std::string> keys;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
    keys.push_back(ListView1->topLevelItem(i)->data(0, Qt::UserRole + 1).toString().toStdString());
  return keys;
}

// A key that has no row counts as not selected.
bool frmListUnits::ItemSelected(const std::string& key) const {
  const QTreeWidgetItem* item = units_->Item(key);
  return item != nullptr && item->isSelected();
}

void frmListUnits::GroupChoice(int index) {
  // Stands in for an index outside groups_, such as -1 for no choice. It must live as long as the
  // reference below, hence a named local.
  const units::GroupEntry none;
  const units::GroupEntry& entry = index >= 0 && index < static_cast<int>(groups_.size())
                                       ? groups_[static_cast<std::size_t>(index)]
                                       : none;
  // Must come before ListUnits, which filters by groupFilterGUID_.
  units::ChooseGroupEntry(db::Db().rsGroups.get(), entry, groupFilterGUID_);
  std::string key = context_.selectedNodeKey ? context_.selectedNodeKey() : std::string();
  ListUnits(key);
}

void frmListUnits::OpenUnit() {
  if (ListView1->topLevelItemCount() == 0) return;
  const long id = units::UnitIdOfKey(swwin::SelectedKey(ListView1));
  // An id of 0 stands for no unit and opens nothing.
  if (id != 0 && context_.selectUnit) context_.selectUnit(static_cast<std::int32_t>(id));
}

// Two or more selected rows give the tag "Multi"; otherwise the tag is the selected row's key. An
// empty list gets no menu.
void frmListUnits::ListMouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton || ListView1->topLevelItemCount() == 0) return;
  const std::string tag =
      ListView1->selectedItems().size() > 1 ? std::string("Multi") : swwin::SelectedKey(ListView1);
  if (context_.showUnitMenu) context_.showUnitMenu(tag);
}

// All sizes are in twips, and the list and combo box follow the button's size as read back after
// placing it. With a button 6000 wide, the list is 5980 wide and the combo box ends at 5970.
void frmListUnits::Layout() {
  const int w = swwin::WidthTwips(this), h = swwin::HeightTwips(this);
  swwin::PlaceTwips(zvButton1, 0, 50, w - 200, h - 100);
  const int bw = swwin::WidthTwips(zvButton1), bh = swwin::HeightTwips(zvButton1);
  swwin::PlaceTwips(ListView1, 10, 397, bw - 20, bh - 420);
  swwin::PlaceTwips(cboGroups, bw - swwin::WidthTwips(cboGroups) - 30, swwin::TopTwips(cboGroups),
                    swwin::WidthTwips(cboGroups), swwin::HeightTwips(cboGroups));
}

void frmListUnits::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

// The press fixes the selection before the release reads it for the menu. A right press on a row
// already selected keeps a multiple selection. Events are passed on afterwards, so the tree still
// handles them itself.
bool frmListUnits::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // A right press on an unselected row selects it alone, so the menu acts on that row.
      auto* e = static_cast<QMouseEvent*>(event);
      QTreeWidgetItem* item = ListView1->itemAt(e->position().toPoint());
      if (e->button() == Qt::RightButton && item != nullptr && !item->isSelected()) {
        ListView1->clearSelection();
        ListView1->setCurrentItem(item);
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      ListMouseUp(static_cast<QMouseEvent*>(event)->button());
    }
  }
  return ctlhost::Form::eventFilter(watched, event);
}

}  // namespace manager
