/*
 * Fills a check list from the window's criteria and runs bulk commands on the ticked rows. The
 * constructor loads the controls and fills the combos, and ListStaleUnits turns their values into
 * a StaleCriteria and adds a row for each unit found. A right click asks the host to show the
 * menu, and MenuExec acts on a caption of it. The row keys link the parts: CheckedKeys gathers
 * them and the units functions do the work on the recordsets, cache and views that Targets hands
 * them.
 */
#include "manager/forms/frmDBTools.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "platform/jet/Recordset.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

}  // namespace

// The constructor does not repeat this test, so it has to be asked before the window is created.
bool DBToolsCanOpen(ui::Prompt& prompt) {
  if (db::Db().DB && !db::Db().DatabasePath.empty()) return true;
  prompt.MsgBox(Res(803), ui::kVbInformation, "");
  return false;
}

frmDBTools::frmDBTools(DBToolsContext context, QWidget* parent)
    : ctlhost::Form("frmDBTools", parent), context_(std::move(context)) {
  // The controls come from the loaded form, so the lookups by name below must follow this call.
  forms::LoadForm(*this);
  Combo1 = forms::ControlAs<QComboBox>(*this, "Combo1");
  Combo2 = forms::ControlAs<QComboBox>(*this, "Combo2");
  Text1 = forms::ControlAs<QLineEdit>(*this, "Text1");
  Check1 = forms::ControlAs<QCheckBox>(*this, "Check1");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command5 = forms::ControlAs<QPushButton>(*this, "Command5");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  for (int id : units::StaleTypeCaptions()) Combo1->addItem(QString::fromStdString(Res(id)));
  Combo1->setCurrentText(QString::fromStdString(Res(1433)));
  Check1->setCheckState(Qt::Checked);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(Res(2001)));
  list_ = std::make_unique<ui::QtKeyedList>(ListView1, context_.images);
  // The column widths count 15 units to the pixel. A list 600 pixels wide gives w = 9000, so the
  // three shared columns get 9000 / 3 - 100 = 2900 each beside the fixed 1600.
  const int w = ListView1->width() * 15;
  list_->SetColumns({{Res(200), w / 3 - 100},
                     {Res(212), w / 3 - 100},
                     {Res(246), 1600},
                     {Res(251), w / 3 - 100}});
  // ListStaleUnits uses Combo2's index as an index into groups_, so the two must keep the same
  // entries in the same order.
  groups_ = units::GroupEntries(db::Db().rsGroups.get(), false);
  for (const units::GroupEntry& g : groups_)
    Combo2->addItem(QString::fromStdString(g.name), QString::fromStdString(g.gGUID));
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { ListStaleUnits(); });
  QObject::connect(Command5, &QPushButton::clicked, this, [this] { CloseAndRebuild(); });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
  // In a Qt item view the mouse events go to the viewport, so a filter on ListView1 itself would
  // not see the clicks on rows.
  ListView1->viewport()->installEventFilter(this);
}

// Built anew for each command, so that it carries the database open at that moment. The recordsets
// go by the address of their holders, not as plain recordset pointers.
units::StaleTargets frmDBTools::Targets() {
  db::DbState& s = db::Db();
  return {{s.DB.get(), &s.rsUnits, &s.rsMessages, &s.rsCustomVal},
          context_.cache,
          context_.views,
          list_.get()};
}

void frmDBTools::ListStaleUnits() {
  jet::Recordset* rs = db::Db().rsUnits.get();
  if (rs == nullptr) return;
  setCursor(Qt::WaitCursor);
  list_->Clear();
  units::StaleCriteria c;
  c.unitType = units::StaleUnitType(Combo1->currentText().toStdString());
  // A group gone since the window opened lists every group.
  const int g = Combo2->currentIndex();
  // Entry 0 and no selection (-1) set no group, and neither does an index past the end of groups_.
  if (g > 0 && g < static_cast<int>(groups_.size()) &&
      units::GroupExists(db::Db().rsGroups.get(), groups_[static_cast<std::size_t>(g)].gGUID))
    c.groupGUID = groups_[static_cast<std::size_t>(g)].gGUID;
  c.days = units::StaleDayLimit(Text1->text().toStdString());
  c.excludeInactive = Check1->isChecked();
  const text::VbDate today = context_.today ? context_.today() : text::Now();
  for (const ui::ListRow& row : units::ListStaleUnits(*rs, c, today)) {
    list_->AddRow(row);
    // Qt draws a check box on an item only once a check state has been set, so this call is what
    // makes the row tickable.
    SetChecked(row.key, false);
  }
  ListView1->sortItems(0, Qt::AscendingOrder);
  unsetCursor();
}

// Walks the list's rows and not the tree's items, so the keys come in the order of Rows; a row
// without an item is passed over.
std::vector<std::string> frmDBTools::CheckedKeys() const {
  std::vector<std::string> keys;
  for (const ui::ListRow& row : list_->Rows()) {
    const QTreeWidgetItem* item = list_->Item(row.key);
    if (item != nullptr && item->checkState(0) == Qt::Checked) keys.push_back(row.key);
  }
  return keys;
}

void frmDBTools::SetChecked(const std::string& key, bool on) {
  if (QTreeWidgetItem* item = list_->Item(key))
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// The command is known by its localized caption alone, so the menu must take its texts from the
// same string numbers. An unknown caption does nothing.
void frmDBTools::MenuExec(const std::string& caption) {
  ui::Prompt* prompt = context_.prompt;
  if (caption == Res(609) || caption == Res(610)) {
    // One loop serves both captions: 609 ticks each row, 610 unticks it.
    for (const ui::ListRow& row : list_->Rows()) SetChecked(row.key, caption == Res(609));
  } else if (caption == Res(1203)) {
    // The check marks are the choice: nothing is asked.
    const std::vector<std::string> keys = CheckedKeys();
    if (keys.empty()) return;
    const units::StaleResult r = units::DeleteUnits(keys, Targets());
    if (!r.status.ok() && prompt != nullptr)
      prompt->MsgBox(r.status.Description(), ui::kVbExclamation, "");
  } else if (caption == Res(1463)) {
    const std::string key = context_.pickGroup ? context_.pickGroup() : std::string();
    if (key.empty()) return;
    setCursor(Qt::WaitCursor);
    // An empty choice is not caught beforehand as it is for the delete; the result's noUnits tells
    // of it, and the command ends without a box.
    const units::StaleResult r = units::MoveUnitsToGroup(CheckedKeys(), key, Targets());
    unsetCursor();
    if (prompt == nullptr || r.noUnits) return;
    if (!r.status.ok())
      prompt->MsgBox(r.status.Description(), ui::kVbExclamation, "");
    else
      prompt->MsgBox(Res(612), ui::kVbInformation, "");
  } else if (caption == Res(611)) {
    setCursor(Qt::WaitCursor);
    const units::StaleResult r = units::SetUnitsInactive(CheckedKeys(), Targets());
    unsetCursor();
    if (prompt == nullptr || r.noUnits) return;
    if (!r.status.ok())
      prompt->MsgBox(r.status.Description(), ui::kVbExclamation, "");
    else
      prompt->MsgBox(Res(613), ui::kVbInformation, "");
  }
}

void frmDBTools::CloseAndRebuild() {
  close();
  // context_ can still be read after close: even a window set to delete on close is deleted later
  // by Qt, from the event loop.
  if (context_.loadTreeView) context_.loadTreeView();
}

// The menu needs a current row whose text at UserRole + 1 contains "@"; on an empty list or any
// other row a right click does nothing.
void frmDBTools::ListMouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton || ListView1->topLevelItemCount() == 0) return;
  const QTreeWidgetItem* item = ListView1->currentItem();
  if (item == nullptr) return;
  if (item->data(0, Qt::UserRole + 1).toString().contains('@') && context_.showListMenu)
    context_.showListMenu();
}

// The release is only watched: it still goes on to the base class and the list. By then the press
// has already made the clicked row current, which ListMouseUp relies on.
bool frmDBTools::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonRelease)
    ListMouseUp(static_cast<QMouseEvent*>(event)->button());
  return ctlhost::Form::eventFilter(watched, event);
}

}  // namespace manager
