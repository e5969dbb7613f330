/*
 * Runs a query over units and their software: the user ticks unit types and programs, adds
 * criteria, and gets a list of units with one column per ticked program. The controls are read
 * along two separate paths, Criteria for running the query and Parameters for the text of a saved
 * report, so a new control has to be handled in both. A saved report comes back in through
 * AddCondition, SetListIndex and SetComboText. A row in the conditions list carries its condition
 * twice, as visible texts for the run and as a key for saving, and the two must agree. Both report
 * windows are registered at the end.
 */
#include "manager/forms/frmReport2.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/text/Cp1252.h"
#include "common/db/DbState.h"
#include "common/reports/Parameters.h"
#include "common/reports/Reports.h"
#include "common/units/FieldVocabulary.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmReport1.h"
#include "manager/reports/UnitQueryRun.h"
#include "manager/shell/m_ComDlg32.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/software/GroupList.h"
#include "platform/jet/Recordset.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

using swwin::QRes;
using swwin::Res;

// The unit types in their fixed order; the saved text lists them so.
constexpr int kUnitTypes[] = {1433, 1434, 1440, 1447, 1436, 1437, 1455, 1456, 1457, 1466, 1438};
constexpr const char* kSeparatorRefused = "|~\xC2\xA4";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// New items start without a check box, so this has to run again after a list is refilled. It also
// unticks whatever was ticked.
void AddCheckable(QTreeWidget* view) {
  for (int i = 0; i < view->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = view->topLevelItem(i);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
  }
}

// Column 0 holds the row key under UserRole + 1. The constructor writes the same role for the unit
// types, and a condition's tag sits beside it under UserRole + 2.
std::string KeyOf(const QTreeWidgetItem* item) {
  return item->data(0, Qt::UserRole + 1).toString().toStdString();
}

// The operator id of an operator as shown; the text itself when it is none.
std::string OperatorId(const std::string& shown) {
  // Compares with the localized strings, so the shown text must come from the language now in use.
  // A sign such as "<" that equals none of them is passed on unchanged.
  for (int id = reports::kStartWith; id <= reports::kNotContains; ++id)
    if (Res(id) == shown) return std::to_string(id);
  return shown;
}

// The separators are compared as strings and not as single chars, because the currency sign takes
// two bytes in UTF-8. A separator counts only when the caller's set contains it, so ";" is
// accepted in a condition value.
bool HasSeparator(const std::string& value, std::string_view separators) {
  for (const std::string_view s : {std::string_view("|"), std::string_view("~"),
                                   std::string_view("\xC2\xA4"), std::string_view(";")})
    if (separators.find(s) != std::string_view::npos && value.find(s) != std::string::npos)
      return true;
  return false;
}

}  // namespace

frmReport2::frmReport2(SoftwareReportContext context, QWidget* parent)
    : QueryWindowForm("frmReport2", parent), context_(std::move(context)) {
  // sw refers to the stored context, so the fallbacks below stay in place for the life of the
  // window. They must be set before ListSoftware runs, and later code uses prompt, catalogue and
  // filter without testing them for null.
  SoftwareWindowContext& sw = context_.software;
  if (sw.prompt == nullptr) sw.prompt = &ownPrompt_;
  if (sw.catalogue == nullptr) sw.catalogue = &ownCatalogue_;
  if (sw.filter == nullptr) sw.filter = &ownFilter_;
  showUnitMenu_ = sw.showUnitMenu;
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, sw.holderBackColor);
  propertiesHidden_ = false;
  // Centres the form on the whole screen: with 1920 by 1080 pixels and a form of 800 by 600, the
  // top left corner lands at 560, 240.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  LocalizeForm(*this, UIFontName());
  FindControls();
  // The order of the criteria as they are read, not the order the controls were made in.
  const std::vector<QWidget*> tabOrder = {
      ListView1, ListView2, Combo[0], txtValue[0], Combo[1], txtValue[1], Combo1,
      Combo2,    Combo3,    Combo4,   txtValue[2], Command4, ListView4,   Command5,
      Combo5,    Check1,    Command3, Command2,    Command1, ListView3,   zvBmnu[2],
      zvBmnu[0]};
  // Each call links one neighbouring pair, so the calls must run from first to last to form one
  // chain; the 22 controls need 21 calls.
  for (std::size_t i = 1; i < tabOrder.size(); ++i)
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  programs_ = std::make_unique<ui::QtKeyedList>(ListView2, sw.images);
  results_ = std::make_unique<ui::QtKeyedList>(ListView3, sw.images);
  conditions_ = std::make_unique<ui::QtKeyedList>(ListView4, sw.images);

  // Unit types.
  ListView1->clear();
  ListView1->setHeaderLabels({QRes(300)});
  // Widths are computed in twips and divided by 15 to get pixels. A list 3100 twips wide gets a
  // column of (3100 - 100) / 15 = 200 pixels.
  ListView1->setColumnWidth(0, (swwin::WidthTwips(ListView1) - 100) / 15);
  for (int id : kUnitTypes) {
    auto* item = new QTreeWidgetItem(ListView1, {QRes(id)});
    item->setData(0, Qt::UserRole + 1, QRes(id));
  }
  AddCheckable(ListView1);
  ListView2->setHeaderLabels({QRes(1441)});
  // The column is twice as wide as the list, which leaves room for long program names and makes
  // the list scroll sideways.
  ListView2->setColumnWidth(0, 2 * swwin::WidthTwips(ListView2) / 15);
  ListView3->clear();
  ListView3->setColumnCount(0);
  ListView4->setHeaderLabels({QRes(1715), QRes(1717), QRes(1718)});
  for (int c = 0; c < 3; ++c)
    ListView4->setColumnWidth(c, (swwin::WidthTwips(ListView4) / 3 - 50) / 15);

  // Attributes: captions that name units-table columns, then raw column names, sorted.
  QStringList attributes;
  for (int id : reports::AttributeCaptionIds())
    if (const std::string text = Res(id); !text.empty()) attributes << Q(text);
  for (const std::string& name : reports::AttributeColumnNames()) attributes << Q(name);
  // Sorted before it goes into the combo, so that the blank entry added next stays at the top.
  attributes.sort(Qt::CaseInsensitive);
  Combo3->addItem("");
  Combo3->addItems(attributes);
  for (QComboBox* box : Combo) box->addItems({"", "=", "<", ">"});
  Combo1->addItems({"", "Windows CE", "Windows 95", "Windows 98", "Windows NT", "Windows 2000",
                    "Windows XP", "Windows Server 2003", "Windows Server 2008", "Windows Vista",
                    "Windows 7", "Netware", "Linux", "VMware ESX Server"});
  swwin::FillGroupList(Combo2);
  Combo4->addItems({"", "=", "<", ">", "<>", QRes(1707), QRes(1708), QRes(1709), QRes(1714)});
  Combo5->addItems({" AND ", " OR "});
  Combo5->setCurrentIndex(0);
  Command1->setDefault(true);
  Command4->setEnabled(false);
  Command5->setEnabled(false);
  ListSoftware();

  // activated fires only for a choice made by the user, which then replaces any text kept in
  // unmatched_. Changes made by code do not come through here, so SetListIndex and SetComboText
  // maintain the map themselves.
  for (QComboBox* box : {Combo[0], Combo[1], Combo1, Combo2, Combo3, Combo4, Combo5})
    QObject::connect(box, &QComboBox::activated, this, [this, box] { unmatched_.erase(box); });
  QObject::connect(Combo3, &QComboBox::activated, this, [this] { AttributeChosen(); });
  QObject::connect(Combo4, &QComboBox::activated, this, [this] { AddTest(); });
  for (QLineEdit* t : txtValue)
    QObject::connect(t, &QLineEdit::textChanged, this, [this] { AddTest(); });
  QObject::connect(Command4, &QPushButton::clicked, this, [this] { AddCondition(); });
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { Export(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { SaveReport(); });
  QObject::connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] { OpenUnit(); });
  for (int i : {0, 2}) zvBmnu[i]->Click = [this, i] { MenuButton(i); };
  // Clicks on the header sort the list through the form's own ListView object, which is looked up
  // at each click and may be null.
  QObject::connect(ListView2->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView2")) SortListView(*list, column, "");
  });
  QObject::connect(ListView3->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView3")) SortListView(*list, column, "");
  });
  Command5->installEventFilter(this);
  Label4->installEventFilter(this);
  // Both objects need the filter: focus changes arrive at the list itself, while mouse events
  // inside it arrive at its viewport.
  ListView4->installEventFilter(this);
  ListView4->viewport()->installEventFilter(this);
  ListView3->viewport()->installEventFilter(this);
  Layout();
}

// Refills the program list. The ticks come after the fill because they are set on existing rows,
// and the row whose key comes back in first becomes the current one, if it exists.
void frmReport2::ListSoftware() {
  SoftwareWindowContext& sw = context_.software;
  const std::vector<software::UnitSoftware> none;
  software::CatalogueEnv env;
  env.doEvents = sw.doEvents;
  env.setBusy = sw.setBusy;
  std::string first;
  programs_->Clear();
  sw.catalogue->FillDistinctSoftwareList(*programs_, true, "", none, *sw.filter, env, &first);
  AddCheckable(ListView2);
  if (QTreeWidgetItem* item = programs_->Item(first)) ListView2->setCurrentItem(item);
}

// Read the combos through this and not through currentText when running or saving. A text set by a
// saved report that is not in the list leaves the box at index -1, and only unmatched_ still knows
// it.
std::string frmReport2::ComboText(const QComboBox* box) const {
  if (const auto at = unmatched_.find(box); at != unmatched_.end()) return at->second;
  return box->currentText().toStdString();
}

// Takes rows both from a reopened report and from the Add button. A nonzero result from AddRow
// ends it before a tag is written; a condition without a tag gets 0.
void frmReport2::AddCondition(const ui::ListRow& row, std::optional<int> tag) {
  if (conditions_->AddRow(row) != 0) return;
  if (QTreeWidgetItem* item = conditions_->Item(row.key))
    item->setData(0, Qt::UserRole + 2, tag ? *tag : 0);
}

void frmReport2::SetListIndex(const std::string& combo, int index) {
  if (QComboBox* box = ComboNamed(combo)) {
    unmatched_.erase(box);
    box->setCurrentIndex(index);
  }
}

// An exact match selects the entry. Otherwise the box shows no selection and the text is
// remembered, so that saving the report again does not lose it.
void frmReport2::SetComboText(const std::string& combo, const std::string& text) {
  QComboBox* box = ComboNamed(combo);
  if (box == nullptr) return;
  const int at = box->findText(Q(text), Qt::MatchExactly);
  box->setCurrentIndex(at);
  if (at < 0)
    unmatched_[box] = text;
  else
    unmatched_.erase(box);
}

// refused must point to a string, which is written only when the link is neither of the two known
// ones. The caller has to test it before running the query.
reports::SoftwareQuery frmReport2::Criteria(std::string* refused) const {
  reports::SoftwareQuery q;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    if (item->checkState(0) != Qt::Checked) continue;
    for (int id : kUnitTypes)
      if (QRes(id) == item->text(0)) q.units.unitTypes.push_back(id);
  }
  // Built from the visible texts: the caption is turned into a column name and the operator into
  // its id. Parameters reads the row key instead.
  for (int i = 0; i < ListView4->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView4->topLevelItem(i);
    q.units.conditions.push_back({units::FieldFromCaption(item->text(0).toStdString()),
                                  OperatorId(item->text(1).toStdString()),
                                  item->text(2).toStdString()});
  }
  const std::string link = ComboText(Combo5);
  // A reopened report with the link " XOR ", say, reaches this through unmatched_ and is reported
  // to the user instead of being run as AND.
  if (link != " AND " && link != " OR ") *refused = link;
  q.units.orJoined = link == " OR ";
  q.units.excludeInactive = Check1->checkState() == Qt::Checked;
  for (int i = 0; i < 2; ++i) {
    reports::Criterion c{ComboText(Combo[i]), txtValue[i]->text().toStdString()};
    // Half a criterion is no criterion for the run: ">" without a value is skipped. Parameters
    // still stores such a half as it stands.
    if (c.op.empty() || c.value.empty()) continue;
    (i == 0 ? q.units.memory : q.units.cpu) = c;
  }
  q.units.os = ComboText(Combo1);
  if (const std::string group = ComboText(Combo2); !group.empty())
    q.units.groupGuid = software::FindGroupGUID(db::Db().rsGroups.get(), group);
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
    if (ListView2->topLevelItem(i)->checkState(0) == Qt::Checked)
      q.programs.push_back(ListView2->topLevelItem(i)->text(0).toStdString());
  return q;
}

// Old results go first, so the list is empty even when no database is open. Repainting is off
// while rows are added and must be switched on again on both ways out.
void frmReport2::Command1_Click() {
  SoftwareWindowContext& sw = context_.software;
  results_->Clear();
  db::DbState& state = db::Db();
  if (state.DatabasePath.empty()) return;
  if (sw.setBusy) sw.setBusy(true);
  if (sw.doEvents) sw.doEvents();
  ListView3->setUpdatesEnabled(false);
  std::string refused;
  const reports::SoftwareQuery q = Criteria(&refused);
  ListView3->setColumnCount(0);
  QStringList headers{QRes(274)};
  for (const std::string& p : q.programs) headers << Q(p);
  ListView3->setHeaderLabels(headers);
  // Needs the header labels in place, since they set the column count: two ticked programs give
  // three columns, the first being the unit.
  const int w = reports::ProgramColumnWidth(swwin::WidthTwips(ListView3), ListView3->columnCount());
  const auto widths = [this, w] {
    ListView3->setColumnWidth(0, 2000 / 15);
    for (int c = 1; c < ListView3->columnCount(); ++c) ListView3->setColumnWidth(c, w / 15);
  };
  widths();

  reports::SoftwareResult r;
  if (refused.empty()) {
    r = reports::RunSoftwareQuery(state, q);
  } else {
    r.refused = refused;
  }
  for (const reports::SoftwareRow& row : r.rows)
    results_->AddRow({row.key, row.text, row.icon, row.marks});
  ListView3->setUpdatesEnabled(true);
  // This path returns early, so it clears the busy state itself, and does so before the message
  // box appears. The columns keep the widths set above because SortResults is not reached.
  if (!r.refused.empty() || !r.status.ok()) {
    if (sw.setBusy) sw.setBusy(false);
    sw.prompt->MsgBox(reports::RunErrorText(r), ui::kVbCritical, "");
    return;
  }
  SortResults();  // which sizes every column to its texts and header, as the last step
  if (sw.setBusy) sw.setBusy(false);
}

// Rebuilds the operators to suit the type of the chosen column, and text columns get four more
// than long integers. For an unknown column or another type Combo4 stays empty, so AddTest keeps
// the Add button disabled.
void frmReport2::AttributeChosen() {
  Combo4->clear();
  const std::string column = units::FieldFromCaption(Combo3->currentText().toStdString());
  const jet::Recordset* units = db::Db().rsUnits.get();
  const int i = units == nullptr || column.empty() ? -1 : units->FieldIndex(column);
  if (i >= 0) {
    const jet::Field f = units->FieldInfo(i);
    if (f.Type() == jet::kLong) {
      Combo4->addItems({"=", "<", ">", "<>"});
      Combo4->setProperty("Tag", "4");
    } else if (f.IsTextual()) {
      Combo4->addItems({"=", "<", ">", "<>", QRes(1707), QRes(1708), QRes(1709), QRes(1714)});
      Combo4->setProperty("Tag", "10");
    }
  }
  // Refilling Combo4 from code does not emit activated, so the button's state has to be refreshed
  // here.
  AddTest();
}

void frmReport2::AddTest() {
  Command4->setEnabled(!Combo3->currentText().isEmpty() && !Combo4->currentText().isEmpty() &&
                       !txtValue[2]->text().isEmpty());
}

void frmReport2::AddCondition() {
  const std::string value = txtValue[2]->text().toStdString();
  // The saved text has no escapes: its separators cannot stand in a value.
  if (HasSeparator(value, kSeparatorRefused)) {
    context_.software.prompt->MsgBox(Res(1720) + " | ~ \xC2\xA4", ui::kVbExclamation, "");
    return;
  }
  const std::string shown = Combo4->currentText().toStdString();
  std::string op;
  for (int id = reports::kStartWith; id <= reports::kNotContains; ++id)
    if (Res(id) == shown) op = std::to_string(id);
  const std::string caption = Combo3->currentText().toStdString();
  std::string attribute = caption;
  // A caption is stored as its string id, the first match winning, so a caption equal to string
  // 274 becomes "274". Raw column names match none of the ids and are kept as they are.
  for (int id = 200; id <= 299; ++id)
    if (Res(id) == caption) {
      attribute = std::to_string(id);
      break;
    }
  const std::string sep(reports::kConditionPartSeparator);
  // The key is the form in which Save report finds the condition again. The row count after "@"
  // tells equal conditions apart: with two rows in the list, the next key ends in "@2".
  ui::ListRow row{
      op + sep + attribute + sep + value + "@" + std::to_string(ListView4->topLevelItemCount()),
      caption,
      "default",
      {shown, value}};
  if (conditions_->HasRow(row.key)) return;
  // Reads the Tag that AttributeChosen left on the operator box. A missing property converts to 0.
  AddCondition(row, Combo4->property("Tag").toString().toInt());
}

void frmReport2::DeleteCondition() {
  if (ListView4->topLevelItemCount() == 0) return;
  if (const QTreeWidgetItem* item = ListView4->currentItem()) conditions_->RemoveRow(KeyOf(item));
}

// unstorable must point to an empty string, because it is written only when a value cannot be
// saved. The text is returned in either case, so the caller decides by unstorable.
std::string frmReport2::Parameters(std::string* unstorable) const {
  reports::ReportParameters p;
  p.fieldCount = 9;
  // The outer loop runs over the ids to keep the saved order fixed: with 1456 and 1434 ticked,
  // 1434 is written first, wherever the rows stand in the list.
  for (int id : kUnitTypes)
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
      if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked &&
          ListView1->topLevelItem(i)->text(0) == QRes(id))
        p.unitTypes.push_back(std::to_string(id));
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
    if (ListView2->topLevelItem(i)->checkState(0) == Qt::Checked)
      p.columns.push_back(KeyOf(ListView2->topLevelItem(i)));
  p.memory = reports::Criterion{ComboText(Combo[0]), txtValue[0]->text().toStdString()};
  p.cpu = reports::Criterion{ComboText(Combo[1]), txtValue[1]->text().toStdString()};
  p.os = ComboText(Combo1);
  p.group = software::FindGroupGUID(db::Db().rsGroups.get(), ComboText(Combo2)).value_or("");
  for (int i = 0; i < ListView4->topLevelItemCount(); ++i) {
    const std::string text = reports::ConditionFromKey(KeyOf(ListView4->topLevelItem(i)));
    const std::vector<std::string> parts =
        reports::SplitText(text, reports::kConditionPartSeparator);
    // Only keys that split into operator, attribute and value are saved. A separator inside the
    // value would give four parts and drop the condition, which is why AddCondition refuses it.
    if (parts.size() == 3) p.conditions.push_back({parts[0], parts[1], parts[2], text});
  }
  p.link = ComboText(Combo5);
  // All three states of the check box are stored, a partly checked box as 2. For the run only the
  // checked state excludes inactive units.
  p.excludeInactive = std::to_string(Check1->checkState() == Qt::Checked     ? 1
                                     : Check1->checkState() == Qt::Unchecked ? 0
                                                                             : 2);
  if (const auto bad = reports::UnstorableValue(p)) *unstorable = *bad;
  return reports::WriteParameters(p);
}

void frmReport2::SaveReport() {
  std::string unstorable;
  const std::string parameters = Parameters(&unstorable);
  ui::Prompt& prompt = *context_.software.prompt;
  if (!unstorable.empty()) {
    prompt.MsgBox(Res(1720) + " " + unstorable, ui::kVbExclamation, "");
    return;
  }
  reports::SaveReportEnv env;
  env.prompt = &prompt;
  // An empty name stands for a cancelled box, whichever of the two input boxes was used.
  env.askName = [this] {
    if (context_.inputBox) return context_.inputBox(Res(1703), Res(1704));
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QRes(1704), QRes(1703), QLineEdit::Normal, "", &ok);
    return ok ? name.toStdString() : std::string();
  };
  env.addNode = context_.addReportNode;
  reports::SaveSoftwareReport(db::Db(), parameters, env);
}

void frmReport2::Export() {
  ReportList* list = forms::ListViewOf(*this, "ListView3");
  if (list == nullptr) return;
  std::string title = Title();
  const std::string path = SaveExportDialog(this, *list, title);
  // With an empty path there is nothing to write here.
  if (path.empty()) return;
  // Spreadsheets read the file in the system code page.
  reports::WriteExportFile(
      path, text::Utf8ToCp1252(reports::DelimitedText(swwin::TableOf(ListView3), '\t')),
      *context_.software.prompt, "");
}

// Entry 0 does the same as the Command2 button, and entry 2 toggles the properties from their
// present state.
void frmReport2::MenuButton(int index) {
  if (index == 0) Export();
  if (index == 2) HideProperties(!propertiesHidden_);
}

void frmReport2::OpenUnit() {
  if (ListView3->topLevelItemCount() == 0) return;
  // A key that yields no unit id makes the double-click do nothing.
  const std::optional<std::int32_t> id = software::UnitIdFromKey(swwin::SelectedKey(ListView3));
  if (id && context_.software.selectUnit) context_.software.selectUnit(*id);
}

// Deleting works on the mouse press, not on clicked. Pressing Command5 takes the focus from the
// conditions, whose FocusOut disables the button before the press arrives here, so deleteArmed_
// carries the permission across.
bool frmReport2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Command5 && event->type() == QEvent::MouseButtonPress) {
    // Qt hands presses on a greyed button to its filters as well. The press that moved the
    // focus here from the conditions has greyed the button already, and still counts.
    if (Command5->isEnabled() || std::exchange(deleteArmed_, false)) DeleteCondition();
    // Needed even after the exchange above, which is not evaluated when the button is enabled. A
    // leftover flag would let a later press on the disabled button delete a row.
    deleteArmed_ = false;
    return true;
  }
  if (watched == Command5 && event->type() == QEvent::KeyPress) return true;
  // A click anywhere in the conditions, on a row or below the rows.
  if (watched == ListView4->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    Command5->setEnabled(ListView4->topLevelItemCount() > 0);
  if (watched == ListView4 && event->type() == QEvent::FocusOut) {
    // Must be worked out before the button is disabled on the next line. Only a mouse move of the
    // focus straight to Command5 arms it; leaving by Tab or to another control does not.
    deleteArmed_ = Command5->isEnabled() && QApplication::focusWidget() == Command5 &&
                   static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    Command5->setEnabled(false);
  }
  return QueryWindowForm::eventFilter(watched, event);
}

// The context function is called each time a form is created, so a window gets the values current
// at that moment and not those from registration.
void RegisterReportForms(ctlhost::FormRegistry& forms,
                         std::function<SoftwareReportContext()> context) {
  forms.Register("frmReport1", [context] { return new frmReport1(context().software); });
  forms.Register("frmReport2", [context] { return new frmReport2(context()); });
}

}  // namespace manager
