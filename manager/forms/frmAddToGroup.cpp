/*
 * Shows units filtered by type, group and a check box, and copies the selected ones into a member
 * list owned by the caller. Every filter change ends in GetUnits, which rebuilds the whole list
 * from the shared rsUnits recordset. The group filter is kept as a GUID in filterGroupGUID_, apart
 * from the combo box, and changes through GroupChoice. The member list must outlive the window,
 * which holds only a plain pointer to it.
 */
#include "manager/forms/frmAddToGroup.h"

#include <QHeaderView>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/trees/UnitTree.h"
#include "manager/units/GroupEditor.h"
#include "platform/jet/Recordset.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

}  // namespace

frmAddToGroup::frmAddToGroup(const ui::ImageList* images, ui::KeyedList* members, QWidget* parent)
    : ctlhost::Form("frmAddToGroup", parent), members_(members) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(Res(1201)).remove('&'));
  Combo1 = forms::ControlAs<QComboBox>(*this, "Combo1");
  cboGroups = forms::ControlAs<QComboBox>(*this, "cboGroups");
  Check1 = forms::ControlAs<QCheckBox>(*this, "Check1");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  units_ = std::make_unique<ui::QtKeyedList>(ListView1, images);
  // Widths are in twips at 15 to the pixel: a list 600 pixels wide gives 9000 / 3 - 100 = 2900 for
  // each column, so the five together are wider than the list.
  const int w = ListView1->width() * 15 / 3 - 100;
  units_->SetColumns({{Res(200), w}, {Res(212), w}, {Res(204), w}, {Res(202), w}, {Res(246), w}});

  // The blank first entry leaves the type text of the filter empty.
  Combo1->addItem(QString());
  for (int id : units::PickerTypeCaptions()) Combo1->addItem(QString::fromStdString(Res(id)));
  Combo1->setCurrentIndex(0);
  groups_ = units::GroupEntries(db::Db().rsGroups.get(), false);
  // The combo box is filled in the order of groups_, because GroupChoice uses the combo index as
  // an index into that vector.
  for (const units::GroupEntry& g : groups_)
    cboGroups->addItem(QString::fromStdString(g.name), QString::fromStdString(g.gGUID));
  cboGroups->setCurrentIndex(0);
  Check1->setCheckState(Qt::Unchecked);
  filterGroupGUID_.clear();
  GetUnits();

  QObject::connect(Check1, &QCheckBox::clicked, this, [this] { GetUnits(); });
  QObject::connect(Combo1, &QComboBox::activated, this, [this] { GetUnits(); });
  QObject::connect(cboGroups, &QComboBox::activated, this, [this](int i) { GroupChoice(i); });
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { AddSelected(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { AddSelected(); });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
}

void frmAddToGroup::GetUnits() {
  // Clearing comes before the null check, so without a recordset the list ends up empty rather
  // than stale.
  units_->Clear();
  jet::Recordset* rs = db::Db().rsUnits.get();
  if (rs == nullptr) return;
  const units::PickerFilter filter{Combo1->currentText().toStdString(), filterGroupGUID_,
                                   Check1->isChecked()};
  for (const ui::ListRow& row : units::PickerRows(*rs, filter)) units_->AddRow(row);
  trees::SortChildren(*ListView1, nullptr);
}

void frmAddToGroup::GroupChoice(int index) {
  // An index outside groups_ keeps the previous group filter, and the list is still refilled with
  // it.
  if (index >= 0 && index < static_cast<int>(groups_.size()))
    units::ChooseGroupEntry(db::Db().rsGroups.get(), groups_[static_cast<std::size_t>(index)],
                            filterGroupGUID_);
  GetUnits();
}

void frmAddToGroup::AddSelected() {
  if (members_ != nullptr) {
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = ListView1->topLevelItem(i);
      if (!item->isSelected()) continue;
      const std::string key = item->data(0, Qt::UserRole + 1).toString().toStdString();
      if (key.empty() || members_->HasRow(key)) continue;  // a member stays as it is
      // The row is looked up by key and not by position, so sorting the tree cannot cause the
      // wrong unit to be added.
      for (const ui::ListRow& row : units_->Rows()) {
        if (row.key != key) continue;
        members_->AddRow(units::MemberRowOfPicked(row));
        break;
      }
    }
  }
  // The window closes even when nothing was selected or there is no member list.
  close();
}

}  // namespace manager
