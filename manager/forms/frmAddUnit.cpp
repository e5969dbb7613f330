/*
 * Collects the data of one unit and stores it, either as a new unit or, in change mode, over an
 * existing one. The mode and GUID must be set before the first show, since showEvent then decides
 * whether LoadData fills the boxes from the current row of rsUnits. User edits set changed flags,
 * and Store sends these with the values to units::StoreUnit. After a successful store the shared
 * recordsets are renewed first, and only then are the tree and the open unit window refreshed
 * through the callbacks in the context.
 */
#include "manager/forms/frmAddUnit.h"

#include <QHeaderView>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

// Shows a value typed in this window in bold blue across both columns and leaves a "1" in the user
// data of the second column as a mark on the row.
void MarkEntered(QTreeWidgetItem* item) {
  QFont bold = item->font(0);
  bold.setBold(true);
  for (int c = 0; c < 2; ++c) {
    item->setFont(c, bold);
    item->setForeground(c, QColor(0, 0, 255));
  }
  item->setData(1, Qt::UserRole, QStringLiteral("1"));
}

}  // namespace

frmAddUnit::frmAddUnit(AddUnitContext context, QWidget* parent)
    : ctlhost::Form("frmAddUnit", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(Res(2700)));
  Combo1 = forms::ControlAs<QComboBox>(*this, "Combo1");
  Combo2 = forms::ControlAs<QComboBox>(*this, "Combo2");
  for (std::size_t i = 0; i < txtValue.size(); ++i)
    txtValue[i] = forms::ControlAs<QLineEdit>(*this, "txtValue(" + std::to_string(i) + ")");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command1->setDefault(false);  // Enter does not store
  Command1->setAutoDefault(false);
  forms::CancelOnEscape(*this, Command3);

  for (int id : units::AddUnitTypeCaptions()) Combo1->addItem(QString::fromStdString(Res(id)));
  // Index -1 means nothing chosen, which differs from choosing the first entry; Store passes it on
  // as typeItem -1.
  Combo1->setCurrentIndex(-1);
  groups_ = units::GroupEntries(db::Db().rsGroups.get(), false);
  for (const units::GroupEntry& g : groups_)
    Combo2->addItem(QString::fromStdString(g.name), QString::fromStdString(g.gGUID));
  Combo2->setCurrentIndex(-1);

  list_ = std::make_unique<ui::QtKeyedList>(ListView1, nullptr);
  const int w = ListView1->width() * 15;
  list_->SetColumns({{Res(1441), w / 2}, {Res(1441), w / 2 - 100}});
  // With no database folder the path would shrink to a bare "LUMITAX.INI" in the working
  // directory, so an empty list of names is used instead.
  const std::filesystem::path folder = db::Db().DatabaseFolder;
  items_ = units::AttributeItems(db::Db().rsCustomDef.get(),
                                 folder.empty() ? std::vector<std::pair<int, std::string>>()
                                                : units::CustomSearchNames(folder / "LUMITAX.INI"));
  for (const units::AttributeItem& item : items_)
    list_->AddRow({item.key, item.caption, "", {std::string()}});

  // activated and textEdited fire for user actions only, so filling the controls from code does
  // not mark them as changed.
  QObject::connect(Combo1, &QComboBox::activated, this, [this] { typeChanged_ = true; });
  QObject::connect(Combo2, &QComboBox::activated, this, [this] { groupChanged_ = true; });
  for (std::size_t i = 0; i < txtValue.size(); ++i)
    QObject::connect(txtValue[i], &QLineEdit::textEdited, this,
                     [this, i] { boxChanged_[i] = true; });
  QObject::connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) {
    if (it != nullptr) EditValue(it->data(0, Qt::UserRole + 1).toString().toStdString());
  });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Store(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { close(); });
}

void frmAddUnit::showEvent(QShowEvent* event) {
  // The dispatcher sets the mode after the window is made and before it shows.
  if (!loaded_) {
    loaded_ = true;
    if (changeMode_) LoadData();
    ResetChanged();
  }
  ctlhost::Form::showEvent(event);
}

void frmAddUnit::ResetChanged() {
  typeChanged_ = groupChanged_ = false;
  boxChanged_.fill(false);
}

void frmAddUnit::LoadData() {
  // Set here as well, so that a LoadData called before the window shows is not repeated by
  // showEvent.
  loaded_ = true;
  jet::Recordset* rs = db::Db().rsUnits.get();
  if (rs == nullptr || rs->Eof() || rs->Bof()) return;
  double id = 0;
  // An ID that cannot be read as a number becomes 0.
  unitId_ = rs->ValueOrNull("ID").ToDouble(&id) ? static_cast<long>(id) : 0;
  Combo1->setCurrentIndex(units::AddUnitTypeItem(rs->ValueOrNull("UnitType")));
  for (std::size_t i = 0; i < txtValue.size(); ++i)
    txtValue[i]->setText(
        QString::fromStdString(db::FieldValue(rs, units::kUnitBoxColumns[i]).ToText()));
  const std::string group = db::FieldValue(rs, "gGUID").ToText();
  Combo2->setCurrentIndex(-1);
  // The search starts at 1, so the first entry is not matched; a unit with no group, or with one
  // not in the list, leaves the combo box at -1.
  for (std::size_t i = 1; i < groups_.size() && !group.empty(); ++i) {
    if (groups_[i].gGUID != group) continue;
    Combo2->setCurrentIndex(static_cast<int>(i));
    break;
  }
  units::LoadAttributeValues(*rs, db::Db().DB.get(), items_);
  for (const units::AttributeItem& item : items_)
    if (!item.value.empty()) list_->SetSubItem(item.key, 1, item.value);
  ResetChanged();
}

void frmAddUnit::EditValue(const std::string& key) {
  for (units::AttributeItem& item : items_) {
    if (item.key != key) continue;
    if (!context_.inputBox) return;
    const std::optional<std::string> answer =
        context_.inputBox(Res(2705) + " for " + item.caption, Res(2705), item.value);
    // An empty answer (Cancel too) or the same value changes nothing.
    if (!answer || answer->empty() || *answer == item.value) return;
    // The new value lives only in items_ and the list until Store copies it; closing the window
    // drops it.
    item.value = *answer;
    item.entered = true;
    list_->SetSubItem(key, 1, item.value);
    if (QTreeWidgetItem* row = list_->Item(key)) MarkEntered(row);
    return;
  }
}

void frmAddUnit::Store() {
  db::DbState& s = db::Db();
  if (!s.DB || s.rsUnits == nullptr) return;
  units::UnitEntry entry;
  entry.changeMode = changeMode_;
  entry.unitGUID = unitGUID_;
  entry.unitId = unitId_;
  // An entry with a blank caption counts as no type, just like no choice at all.
  entry.typeItem = Combo1->currentText().isEmpty() ? -1 : Combo1->currentIndex();
  entry.typeChanged = typeChanged_;
  for (std::size_t i = 0; i < txtValue.size(); ++i) {
    entry.boxes[i] = txtValue[i]->text().toStdString();
    entry.boxChanged[i] = boxChanged_[i];
  }
  const int g = Combo2->currentIndex();
  if (g >= 0 && g < static_cast<int>(groups_.size()))
    entry.groupGUID = groups_[static_cast<std::size_t>(g)].gGUID;
  // A group change counts only with an entry selected, so an empty combo box cannot be taken for a
  // wish to change the group.
  entry.groupChanged = groupChanged_ && g >= 0;
  entry.items = items_;
  const units::AddUnitResult r = units::StoreUnit(entry, *s.DB, *s.rsUnits, s.rsGroups.get());
  ui::Prompt* prompt = context_.prompt;
  // The message is a string resource number, with 0 for none; returning here keeps the window and
  // its entries for correction.
  if (r.message != 0) {
    if (prompt) prompt->MsgBox(Res(r.message), ui::kVbExclamation, "");
    return;
  }
  if (r.unitGone || !r.status.ok()) {
    // A unit that has vanished brings no status of its own to show, so the text of the "no current
    // record" error is used.
    const jet::Status why = r.unitGone ? jet::Status::Error(jet::kNoCurrentRecord) : r.status;
    if (prompt) prompt->MsgBox(why.Description(), ui::kVbExclamation, "");
    return;  // nothing stored: the entries stay for another try
  }
  db::RequeryRecordsets();
  // Opened into a local first: if the query fails, the shared rsCustomVal keeps its old recordset
  // instead of becoming null.
  std::unique_ptr<jet::Recordset> custom;
  if (s.DB->OpenRecordset("SELECT * FROM CustomVal", &custom, jet::kOpenDynaset).ok())
    s.rsCustomVal = std::move(custom);
  if (context_.loadTreeView) context_.loadTreeView();
  // The stored unit is searched for by GUID, because the renewed recordset cannot be relied on to
  // stand on its row; its ID is then what the unit window needs.
  if (changeMode_ && !unitGUID_.empty() && context_.showUnitAgain) {
    jet::Recordset* units = s.rsUnits.get();
    if (units != nullptr && units->FindFirst("[uGUID] = " + jet::QuoteLiteral(unitGUID_)).ok() &&
        !units->NoMatch()) {
      double id = 0;
      if (units->ValueOrNull("ID").ToDouble(&id))
        context_.showUnitAgain(static_cast<std::int32_t>(id));
    }
  }
  close();
}

}  // namespace manager
