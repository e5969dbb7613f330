/*
 * Lists the units that match a chosen state and group, and shows one unit's message history in a
 * box. The constructor loads the controls, restores the remembered group and fills the state combo
 * before it connects the handlers and fills the list. A choice in either combo ends in ListUnits,
 * which reads the state combo and filterGroupGUID_ afresh. Double-click and right-click go the
 * other way, from the selected row's key back to a unit. The rows and the history come from the
 * shared recordsets of db::Db(), so a missing recordset leaves the window as it is.
 */
#include "manager/forms/frmReport3.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/ui/MessageBoxPrompt.h"
#include "common/units/GroupChoices.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/reports/SystemState.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/software/GroupList.h"
#include "manager/units/UnitList.h"
#include "platform/jet/Recordset.h"
#include "uicontrols/zvButton.h"

namespace manager {

using swwin::HeightTwips;
using swwin::LeftTwips;
using swwin::PlaceTwips;
using swwin::Res;
using swwin::TopTwips;
using swwin::WidthTwips;

frmReport3::frmReport3(ReportWindowContext context, QWidget* parent)
    : ctlhost::Form("frmReport3", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  cboStatus = forms::ControlAs<QComboBox>(*this, "cboStatus");
  cboGroups = forms::ControlAs<QComboBox>(*this, "cboGroups");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  units_ = std::make_unique<ui::QtKeyedList>(ListView1, context_.images);
  // Four columns of one width: a quarter of the holder less 200 twips.
  const int holder = context_.holderWidthTwips > 0 ? context_.holderWidthTwips
                     : parent                        ? WidthTwips(parent)
                                                     : WidthTwips(this);
  // A holder of 12000 twips gives columns of 12000 / 4 - 200 = 2800. The floor of 300 takes over
  // below 2000 twips, where the formula would shrink towards zero and then go negative.
  const int w = std::max(holder / 4 - 200, 300);
  units_->SetColumns({{Res(200), w}, {Res(212), w}, {Res(246), w}, {Res(214), w}});
  filterGroupGUID_.clear();

  units::FillGroupCombo(cboGroups, db::Db().rsGroups.get());
  cboGroups->setCurrentIndex(-1);
  // Only the name is remembered, not the GUID, so where two groups share a name the first match is
  // restored. A name no longer in the combo leaves no group chosen and the filter empty.
  if (const std::string& remembered = software::CurrentGroupName(); !remembered.empty()) {
    const int at = cboGroups->findText(QString::fromStdString(remembered), Qt::MatchExactly);
    if (at >= 0) {
      cboGroups->setCurrentIndex(at);
      filterGroupGUID_ = units::ChosenGroupGuid(cboGroups);
    }
  }
  for (const std::string& e : reports::StateEntries())
    cboStatus->addItem(QString::fromStdString(e));
  cboStatus->setCurrentIndex(0);

  // activated reports a user's choice and not setCurrentIndex, so GroupChoice can set the index
  // itself without being called again.
  QObject::connect(cboGroups, &QComboBox::activated, this, [this](int i) { GroupChoice(i); });
  QObject::connect(cboStatus, &QComboBox::activated, this, [this] { ListUnits(); });
  QObject::connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ShowHistory(); });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
  // Mouse events of an item view arrive at its viewport; a filter on ListView1 itself would not
  // see them.
  ListView1->viewport()->installEventFilter(this);
  Layout();
  ListUnits();
}

ui::Prompt& frmReport3::Boxes() {
  // The context's prompt wins. The fallback box is made on first need and then kept for the life
  // of the window.
  if (context_.prompt) return *context_.prompt;
  if (!ownPrompt_) ownPrompt_ = std::make_unique<ui::MessageBoxPrompt>(this);
  return *ownPrompt_;
}

void frmReport3::GroupChoice(int index) {
  // Must come before ChosenGroupGuid, which works on the combo's current entry; a direct caller
  // may pass an index that is not current yet.
  cboGroups->setCurrentIndex(index);
  // Each entry holds its own gGUID: both groups of one name can be chosen.
  filterGroupGUID_ = units::ChosenGroupGuid(cboGroups);
  // An entry without a GUID clears the remembered name too, so the next window opened skips the
  // restore in the constructor.
  software::CurrentGroupName() =
      filterGroupGUID_.empty() ? std::string() : cboGroups->currentText().toStdString();
  ListUnits();
}

void frmReport3::ListUnits() {
  jet::Recordset* rs = db::Db().rsUnits.get();
  if (rs == nullptr) return;
  const int n = reports::StateNumberOfEntry(cboStatus->currentIndex());
  units_->Clear();
  for (const ui::ListRow& row : reports::StateRows(*rs, filterGroupGUID_, n)) units_->AddRow(row);
  // A list sorted by a column click stays sorted by it when it is filled again.
  if (ReportList* list = forms::ListViewOf(*this, "ListView1"); list && list->Sorted())
    list->SetSortKey(list->SortKey());
}

void frmReport3::ShowHistory() {
  if (ListView1->topLevelItemCount() == 0) return;
  const std::string key = swwin::SelectedKey(ListView1);
  const long id = units::UnitIdOfKey(key);
  db::DbState& state = db::Db();
  jet::Recordset* units = state.rsUnits.get();
  if (key.empty() || units == nullptr) return;
  // FindFirst moves the current record of the shared rsUnits, and the two FieldValue reads below
  // depend on that position. A unit that is gone since the list was filled ends here without a
  // box.
  if (!units->FindFirst("[ID] = " + std::to_string(id)).ok() || units->NoMatch()) return;
  if (!state.rsMessages) return;
  const reports::StateHistory h =
      reports::MessageHistory(state.rsMessages.get(), db::FieldValue(units, "uGUID").ToText(),
                              db::FieldValue(units, "SystemStatus"));
  Boxes().MsgBox(h.text, ui::kVbOkOnly | h.icon, "System Status");
}

void frmReport3::ListMouseUp(Qt::MouseButton button) {
  if (button != Qt::RightButton || ListView1->topLevelItemCount() == 0) return;
  // The menu is for the selected row, not for whatever lies under the pointer; with nothing
  // selected no menu opens.
  const std::string key = swwin::SelectedKey(ListView1);
  if (!key.empty() && context_.showUnitMenu) context_.showUnitMenu(key);
}

// Places the controls from right to left inside zvButton1, so each step needs the one before it.
// With a form 9000 twips wide, zvButton1 gets 8800, which rounds to 587 pixels and reads back as
// 8805. A cboGroups of 2400 then starts at 8805 - 2400 - 30 = 6375, and cboStatus ends 100 twips
// to its left.
void frmReport3::Layout() {
  if (!zvButton1) return;
  PlaceTwips(zvButton1, 0, 50, WidthTwips(this) - 200, HeightTwips(this) - 100);
  const int bw = WidthTwips(zvButton1), bh = HeightTwips(zvButton1);
  PlaceTwips(ListView1, 10, 397, bw - 20, bh - 420);
  PlaceTwips(cboGroups, bw - WidthTwips(cboGroups) - 30, TopTwips(cboGroups), WidthTwips(cboGroups),
             HeightTwips(cboGroups));
  PlaceTwips(cboStatus, LeftTwips(cboGroups) - WidthTwips(cboStatus) - 100, TopTwips(cboStatus),
             WidthTwips(cboStatus), HeightTwips(cboStatus));
  if (auto* label = forms::ControlAs<QWidget>(*this, "lblStatus"))
    PlaceTwips(label, LeftTwips(cboStatus) - WidthTwips(label) - 100, TopTwips(label),
               WidthTwips(label), HeightTwips(label));
}

void frmReport3::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

bool frmReport3::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonRelease)
    ListMouseUp(static_cast<QMouseEvent*>(event)->button());
  return ctlhost::Form::eventFilter(watched, event);
}

const com::DispatchTable& frmReport3::Table() const {
  // Built once, on the first call, and shared by every frmReport3. The handler therefore works on
  // the object passed in as d; using the captured this would tie the table to the first window,
  // which may be gone.
  static const com::DispatchTable table = [this] {
    com::DispatchTable t = ctlhost::Form::Table();
    t.Add("ListUnits", 0x60030000, com::DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs&, com::Value*) {
            static_cast<frmReport3&>(d).ListUnits();
            return com::Error{};
          });
    return t;
  }();
  return table;
}

void RegisterReport3Form(ctlhost::FormRegistry& forms,
                         std::function<ReportWindowContext()> context) {
  // context() runs at each creation, so a window gets the holder width, colour and images of that
  // moment and not those at registration.
  forms.Register("frmReport3", [context] { return new frmReport3(context()); });
}

}  // namespace manager
