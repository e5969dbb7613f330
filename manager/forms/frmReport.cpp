/*
 * Lets the user put together a query over the units, runs it and lists the rows found. Load,
 * called by the constructor, fills the controls and connects them. Criteria and Columns then read
 * them for a run by Command1_Click, while Parameters reads the same controls in the shape in which
 * a report is saved. The extra conditions are held in the rows of ListView4, whose keys join
 * operator, attribute and value, so adding, querying and saving all rely on that key format. The
 * results can be exported as text, and a double click on a row opens its unit.
 */
#include "manager/forms/frmReport.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>

#include "base/text/Cp1252.h"
#include "common/db/DbState.h"
#include "common/reports/Parameters.h"
#include "common/reports/Reports.h"
#include "common/reports/SavedReports.h"
#include "common/ui/MessageBoxPrompt.h"
#include "common/units/FieldVocabulary.h"
#include "common/units/GroupChoices.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/reports/UnitVocabulary.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/units/UnitList.h"
#include "platform/jet/Recordset.h"
#include "uicontrols/zvButton.h"

namespace manager {
namespace {

using swwin::PlaceTwips;
using swwin::QRes;
using swwin::Res;
using swwin::WidthTwips;

constexpr int kTagRole = ui::kNodeTagRole;  // a list item's Tag
constexpr int kKeyRole = ui::kKeyRole;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string S(const QString& s) {
  return s.toStdString();
}

// Each item carries two hidden strings. For result columns, Parameters saves the key and Columns
// passes the tag to the query; for unit types the tag is the number of the type. Items start
// unticked.
QTreeWidgetItem* AddCheckItem(QTreeWidget* list, const std::string& key, const std::string& text,
                              const std::string& tag) {
  auto* item = new QTreeWidgetItem(list, QStringList{Q(text)});
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(0, Qt::Unchecked);
  item->setData(0, kKeyRole, Q(key));
  item->setData(0, kTagRole, Q(tag));
  return item;
}

void AddEntries(QComboBox* box, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) box->addItem(Q(e));
}

// The condition entry's key up to its last "@".
std::string StoredCondition(const std::string& key) {
  // What follows the last @ is just the row count at the time of adding. Searching from the right
  // spares an @ inside the value: a key ending in a@b@2 is cut to one ending in a@b.
  const std::size_t at = key.rfind('@');
  return at == std::string::npos ? key : key.substr(0, at);
}

}  // namespace

frmReport::frmReport(ReportWindowContext context, QWidget* parent)
    : QueryWindowForm("frmReport", parent), context_(std::move(context)) {
  checkFirstOnly_ = true;
  showUnitMenu_ = context_.showUnitMenu;
  Load();
}

// Prefers the caller's prompt. Otherwise one message box prompt is made on first need and kept for
// the life of the window.
ui::Prompt& frmReport::Boxes() {
  if (context_.prompt) return *context_.prompt;
  if (!ownPrompt_) ownPrompt_ = std::make_unique<ui::MessageBoxPrompt>(this);
  return *ownPrompt_;
}

// Sets the window up once. FindControls has to come before the first use of a control pointer, and
// the signals are connected after the lists are filled, so no handler runs on a half-filled
// window.
void frmReport::Load() {
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  propertiesHidden_ = false;
  LocalizeForm(*this, UIFontName());
  FindControls();
  if (zvButton2) {
    QPalette p = Check1->palette();
    p.setColor(QPalette::Window, zvButton2->palette().color(QPalette::Window));
    Check1->setPalette(p);
    // The separator between the bounds and the conditions.
    auto* line = new QFrame(zvButton2);
    line->setObjectName("zv3DLine1");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    PlaceTwips(line, 120, 960, 9015, 30);
  }

  ListView1->clear();
  ListView1->setHeaderLabels({QRes(300)});
  for (std::size_t i = 0; i < reports::UnitTypeIds().size(); ++i) {
    const int id = reports::UnitTypeIds()[i];
    const std::string caption = Res(id);
    // A type without a caption in the string table is left out. The number goes in as the tag and
    // comes back through toInt in Criteria.
    if (!caption.empty()) AddCheckItem(ListView1, caption, caption, std::to_string(id));
  }
  ListView2->clear();
  ListView2->setHeaderLabels({QRes(1441)});
  ListView3->clear();
  // The result list starts without columns; Command1_Click sets them anew for each run.
  ListView3->setColumnCount(0);
  results_ = std::make_unique<ui::QtKeyedList>(ListView3, context_.images);
  conditions_ = std::make_unique<ui::QtKeyedList>(ListView4, context_.images);
  // Each of the three columns is 50 twips short of a third, but at least 300: a list 9000 wide
  // gives 2950.
  const int third = std::max(WidthTwips(ListView4) / 3 - 50, 300);
  conditions_->SetColumns({{Res(1715), third}, {Res(1717), third}, {Res(1718), third}});

  // From here a step that fails adds nothing and the next one runs.
  const std::vector<reports::VocabularyItem> fields = reports::FieldColumns();
  for (const reports::VocabularyItem& f : fields) AddCheckItem(ListView2, f.key, f.text, f.tag);
  AddEntries(Combo3, reports::AttributeEntries());
  AddEntries(Combo[0], reports::BoundOperators());
  AddEntries(Combo[1], reports::BoundOperators());
  AddEntries(Combo1, reports::OsEntries());
  db::DbState& state = db::Db();
  units::FillGroupCombo(Combo2, state.rsGroups.get());
  AddEntries(Combo4, reports::ConditionOperators());
  AddEntries(Combo5, reports::Joiners());
  Combo5->setCurrentIndex(0);
  // The custom columns, both those from the database and those from the settings file in its
  // folder, are offered only while the custom values are open.
  if (state.rsCustomVal) {
    for (const reports::VocabularyItem& c : reports::CustomValueColumns(state.rsCustomDef.get()))
      AddCheckItem(ListView2, c.key, c.text, c.tag);
    for (const reports::VocabularyItem& c :
         reports::CustomSearchColumns(reports::SettingsFileOf(state.DatabaseFolder)))
      AddCheckItem(ListView2, c.key, c.text, c.tag);
  }
  // Adding to an empty box selects its first entry, so these are set back to no choice. Combo5 is
  // not among them and keeps its first joiner, as conditions need one.
  for (QComboBox* box : {Combo[0], Combo[1], Combo1, Combo2, Combo3, Combo4})
    box->setCurrentIndex(-1);
  Command4->setEnabled(false);
  Command5->setEnabled(false);
  if (zvBmnu0) zvBmnu0->setVisible(false);

  if (zvBmnu0) zvBmnu0->Click = [this] { Command2_Click(); };
  if (zvBmnu2) zvBmnu2->Click = [this] { HideProperties(!propertiesHidden_); };
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
  QObject::connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
  Command5->installEventFilter(this);  // Delete acts on the press of any mouse button
  // activated is sent only for a choice made by the user. SetListIndex and SetComboText can
  // therefore set Combo3 without Combo3_Click emptying the operator box.
  QObject::connect(Combo3, &QComboBox::activated, this, [this] { Combo3_Click(); });
  QObject::connect(Combo4, &QComboBox::activated, this, [this] { EnableAdd(); });
  for (QLineEdit* t : txtValue)
    QObject::connect(t, &QLineEdit::textChanged, this, [this] { EnableAdd(); });
  if (Label4) Label4->installEventFilter(this);
  QObject::connect(ListView4, &QTreeWidget::itemClicked, this, [this] {
    if (ListView4->topLevelItemCount() > 0) Command5->setEnabled(true);
  });
  // Needed for the focus rule in eventFilter. The loop at the end of Load installs the same filter
  // again, which Qt does not count twice.
  ListView4->installEventFilter(this);
  for (QTreeWidget* list : {ListView2, ListView3})
    QObject::connect(list->header(), &QHeaderView::sectionClicked, this, [this, list](int column) {
      if (ReportList* r = forms::ListViewOf(*this, S(list->objectName())))
        SortListView(*r, column, "");
    });
  QObject::connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] { OpenUnit(); });
  // A scroll area gets its mouse events on the viewport, so a filter on the list itself would miss
  // them.
  ListView3->viewport()->installEventFilter(this);
  // Get Data is the default button: Enter in any control but another button presses it.
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QPushButton*>(w) == nullptr) w->installEventFilter(this);
  Layout();
}

// trees::QueryWindow

void frmReport::AddCondition(const ui::ListRow& row, std::optional<int> tag) {
  // Any result but 0 ends here, because the tag below goes to the last row, which would then
  // belong to another condition.
  if (conditions_->AddRow(row) != 0) return;
  if (QTreeWidgetItem* item = ListView4->topLevelItem(ListView4->topLevelItemCount() - 1))
    item->setData(0, kTagRole, tag ? QString::number(*tag) : QString());
}

// An index past the end clears the choice: with four entries, 3 is selected and 4 becomes -1.
void frmReport::SetListIndex(const std::string& combo, int index) {
  if (QComboBox* box = ComboNamed(combo)) box->setCurrentIndex(index < box->count() ? index : -1);
}

void frmReport::SetComboText(const std::string& combo, const std::string& text) {
  // Drop-down lists: a text the list does not hold selects nothing new.
  if (QComboBox* box = ComboNamed(combo))
    if (const int at = box->findText(Q(text), Qt::MatchExactly); at >= 0) box->setCurrentIndex(at);
}

bool frmReport::SelectGroupByGuid(const std::string& gGUID) {
  return units::SelectGroupGuid(Combo2, gGUID);
}

// Adds to the base layout only while the properties are showing. A check list 3100 twips wide gets
// a column of (3100 - 100) / 15 = 200 pixels, and never fewer than 10.
void frmReport::Layout() {
  QueryWindowForm::Layout();
  if (!zvButton1 || propertiesHidden_) return;
  // The one column of each check list is the list's width less 100 twips.
  for (QTreeWidget* list : {ListView1, ListView2})
    list->setColumnWidth(0, std::max((WidthTwips(list) - 100) / 15, 10));
}

// A condition needs an attribute, an operator and a value; txtValue[2] holds the value, the other
// two boxes belong to the bounds. Whatever changes one of the three by hand has to end up here, or
// the button goes stale.
void frmReport::EnableAdd() {
  Command4->setEnabled(!Combo3->currentText().isEmpty() && !Combo4->currentText().isEmpty() &&
                       !txtValue[2]->text().isEmpty());
}

// Offers the operators that suit the field type of the chosen attribute. The old ones are removed
// first, so an unknown column, a closed record set or another type leaves the box empty and Add
// greyed.
void frmReport::Combo3_Click() {
  Combo4->clear();
  const std::string column = units::FieldFromCaption(S(Combo3->currentText()));
  if (jet::Recordset* units = db::Db().rsUnits.get()) {
    const int i = column.empty() ? -1 : units->FieldIndex(column);
    const int type = i >= 0 ? units->FieldInfo(i).Type() : -1;
    // Type 4 gets the four comparisons alone; 10 and 12 get four more from the string table. The
    // Tag tells only 4 from the rest, so 12 is recorded as 10.
    if (type == 4 || type == 10 || type == 12) {
      AddEntries(Combo4, {"=", "<", ">", "<>"});
      if (type != 4)
        for (int id : {1707, 1708, 1709, 1714}) Combo4->addItem(QRes(id));
      Combo4->setProperty("Tag", type == 4 ? "4" : "10");
      Combo4->setCurrentIndex(-1);
    }
  }
  EnableAdd();
}

// Turns the three boxes into a row of ListView4. Operator and attribute are stored by string
// number where one is found, so the key does not depend on the wording shown.
void frmReport::Command4_Click() {
  const std::string op = S(Combo4->currentText());
  std::string opId;
  // An operator that matches none of these strings leaves opId empty, and Criteria then falls back
  // on the text shown. Should two numbers share a text, the last one wins here, whereas the
  // attribute loop stops at the first.
  for (int n = 1707; n <= 1714; ++n)
    if (Res(n) == op) opId = std::to_string(n);
  const std::string attribute = S(Combo3->currentText());
  // Starts as the caption, so an attribute that is not among strings 200 to 299 is stored by its
  // text.
  std::string attrId = attribute;
  for (int n = 200; n <= 299; ++n)
    if (Res(n) == attribute) {
      attrId = std::to_string(n);
      break;
    }
  const std::string value = S(txtValue[2]->text());
  const std::string sep(reports::kConditionPartSeparator);
  ui::ListRow row;
  // With two rows present, operator 1708, attribute 205 and value abc give 1708, 205 and abc
  // joined by the separator, followed by @2. StoredCondition removes that ending again.
  row.key =
      opId + sep + attrId + sep + value + "@" + std::to_string(ListView4->topLevelItemCount());
  row.text = attribute;
  row.smallIcon = "default";
  row.subItems = {op, value};
  // If Combo4 was never given a Tag the variant is invalid, and the condition goes in without one.
  const QVariant tag = Combo4->property("Tag");
  AddCondition(row, tag.isValid() ? std::optional<int>(tag.toInt()) : std::nullopt);
}

// Called by eventFilter on the mouse press, not through a clicked signal. With no row selected
// nothing is removed.
void frmReport::Command5_MouseDown() {
  if (ListView4->topLevelItemCount() == 0) return;
  if (const std::optional<ui::ListRow> row = conditions_->Selected())
    conditions_->RemoveRow(row->key);
}

// Translates the controls into what the query needs. Choices left open add nothing: no ticked type
// gives an empty list, and no chosen group leaves groupGuid unset.
reports::UnitCriteria frmReport::Criteria() const {
  reports::UnitCriteria c;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView1->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) c.unitTypes.push_back(item->data(0, kTagRole).toInt());
  }
  const std::string sep(reports::kConditionPartSeparator);
  for (int i = 0; i < ListView4->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView4->topLevelItem(i);
    const std::vector<std::string> parts =
        reports::SplitText(StoredCondition(S(item->data(0, kKeyRole).toString())), sep);
    reports::UnitCondition cond;
    cond.column = units::FieldFromCaption(S(item->text(0)));
    // The operator number from the key comes first; if that part is empty, the operator text in
    // the second column is used.
    cond.op = !parts.empty() && !parts[0].empty() ? parts[0] : S(item->text(1));
    cond.value = S(item->text(2));
    c.conditions.push_back(std::move(cond));
  }
  // The comparison includes the spaces, so this depends on the exact spelling of the joiner entry;
  // any other text leaves orJoined false.
  c.orJoined = Combo5->currentText() == " OR ";
  c.excludeInactive = Check1->checkState() == Qt::Checked;
  // A bound counts only with both an operator and a value. Index 0 is the memory bound, index 1
  // the cpu bound.
  for (int i = 0; i < 2; ++i)
    if (!Combo[i]->currentText().isEmpty() && !txtValue[i]->text().isEmpty())
      (i == 0 ? c.memory : c.cpu) =
          reports::Criterion{S(Combo[i]->currentText()), S(txtValue[i]->text())};
  c.os = S(Combo1->currentText());
  if (const std::string guid = units::ChosenGroupGuid(Combo2); !guid.empty()) c.groupGuid = guid;
  return c;
}

std::vector<reports::QueryColumn> frmReport::Columns() const {
  std::vector<reports::QueryColumn> columns;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView2->topLevelItem(i);
    // The top row is taken whether ticked or not, so a query has at least one column as long as
    // the list has rows.
    if (i == 0 || item->checkState(0) == Qt::Checked)
      columns.push_back({S(item->text(0)), S(item->data(0, kTagRole).toString())});
  }
  return columns;
}

// The old results are cleared even if the new run then fails. Once the hourglass is on, each way
// out has to turn it off again, before a message box opens.
void frmReport::Command1_Click() {
  const reports::UnitCriteria criteria = Criteria();
  results_->Clear();
  db::DbState& state = db::Db();
  if (state.DatabasePath.empty()) return;
  if (context_.hourglass) context_.hourglass(true);
  if (context_.doEvents) context_.doEvents();
  const std::vector<reports::QueryColumn> columns = Columns();
  const reports::QueryResult result = reports::RunUnitQuery(state, criteria, columns);
  // A refusal ends the run before columns or rows are set. An error in status is handled further
  // down instead: the rows that did arrive are still listed, and the message follows.
  if (!result.refused.empty()) {
    if (context_.hourglass) context_.hourglass(false);
    Boxes().MsgBox(result.refused, ui::kVbCritical, "");
    return;
  }
  // Painting is held back while the rows go in. No return may be placed between here and the call
  // that turns it on again, or the list would stay frozen.
  ListView3->setUpdatesEnabled(false);
  std::vector<ui::ListColumn> headers;
  const int n = static_cast<int>(columns.size());
  // Equal shares, but no column below 1500 twips: at a width of 12000, four columns get 3000 each,
  // while ten would get 1200 and are raised to 1500, so the list scrolls.
  const double w = n > 0 ? static_cast<double>(WidthTwips(ListView3)) / n : 0;
  for (const reports::QueryColumn& c : columns)
    headers.push_back({c.caption, w > 1500 ? static_cast<int>(w) : 1500});
  results_->SetColumns(headers);
  for (const reports::QueryRow& r : result.rows) results_->AddRow({r.key, r.text, r.icon, r.cells});
  // Only a complete result is sorted; after an error the rows stay in the order in which they
  // came.
  if (result.status.ok()) SortResults();
  ListView3->setUpdatesEnabled(true);
  if (context_.hourglass) context_.hourglass(false);
  // Every error that ends a run is shown, the engine's syntax error (3145) too.
  if (!result.status.ok())
    Boxes().MsgBox(std::to_string(result.status.Number()) + ": " + result.status.Description(),
                   ui::kVbCritical, "");
}

// Exports the rows in the result list, not a fresh query, with tabs between the cells and in code
// page 1252. The table is read before the save dialog opens, and an empty path writes nothing.
void frmReport::Command2_Click() {
  const reports::Table table = swwin::TableOf(ListView3);
  std::string title = Title();
  const std::string path = context_.saveExport ? context_.saveExport(this, ListView3, title) : "";
  if (path.empty()) return;
  reports::WriteExportFile(path, text::Utf8ToCp1252(reports::DelimitedText(table, '\t')), Boxes(),
                           "");
}

std::string frmReport::ParametersText() const {
  return reports::WriteParameters(Parameters());
}

// Keeps what was entered, where Criteria keeps what takes effect: a bound with an operator but no
// value is included here too. Columns are named by key, and only the ticked ones, so the top row
// is not added by itself.
reports::ReportParameters frmReport::Parameters() const {
  reports::ReportParameters p;
  // The outer loop puts the numbers in the order of UnitTypeIds, whatever order the list shows.
  for (int id : reports::UnitTypeIds())
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = ListView1->topLevelItem(i);
      if (item->data(0, kTagRole).toInt() == id && item->checkState(0) == Qt::Checked)
        p.unitTypes.push_back(std::to_string(id));
    }
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
    if (ListView2->topLevelItem(i)->checkState(0) == Qt::Checked)
      p.columns.push_back(S(ListView2->topLevelItem(i)->data(0, kKeyRole).toString()));
  p.memory = reports::Criterion{S(Combo[0]->currentText()), S(txtValue[0]->text())};
  p.cpu = reports::Criterion{S(Combo[1]->currentText()), S(txtValue[1]->text())};
  p.os = S(Combo1->currentText());
  p.group = units::ChosenGroupGuid(Combo2);
  const std::string sep(reports::kConditionPartSeparator);
  for (int i = 0; i < ListView4->topLevelItemCount(); ++i) {
    const std::string stored =
        StoredCondition(S(ListView4->topLevelItem(i)->data(0, kKeyRole).toString()));
    // The value is what follows the second separator, so one that holds more is caught.
    const std::size_t first = stored.find(sep);
    // A failed first search hands npos on, so the single test of second below covers both
    // searches.
    const std::size_t second =
        first == std::string::npos ? first : stored.find(sep, first + sep.size());
    reports::Condition c;
    // A key with fewer than two separators is kept only as its whole text. Otherwise the three
    // parts are cut out and the whole text is kept beside them.
    c.text = stored;
    if (second != std::string::npos)
      c = {stored.substr(0, first), stored.substr(first + sep.size(), second - first - sep.size()),
           stored.substr(second + sep.size()), stored};
    p.conditions.push_back(std::move(c));
  }
  p.link = S(Combo5->currentText());
  // Stores the three check states as 1, 2 and 0. Criteria excludes inactive units for the first of
  // them only.
  p.excludeInactive = std::to_string(Check1->checkState() == Qt::Checked            ? 1
                                     : Check1->checkState() == Qt::PartiallyChecked ? 2
                                                                                    : 0);
  p.fieldCount = 9;
  return p;
}

// Saves the query, not its results. The parameters are checked first, then written as text and
// passed to SaveReport with the callbacks that ask for a name and add a node. Without an open
// report record set nothing happens.
void frmReport::Command3_Click() {
  jet::Recordset* rs = db::Db().rsReports.get();
  if (rs == nullptr) return;
  const reports::ReportParameters p = Parameters();
  // The format has no escapes: a value holding a separator is refused before anything is asked.
  if (const std::optional<std::string> bad = reports::UnstorableValue(p)) {
    Boxes().MsgBox(*bad, ui::kVbCritical, "");
    return;
  }
  reports::ReportSave save;
  save.parameters = reports::WriteParameters(p);
  save.askName = context_.askReportName;
  save.addNode = context_.addReportNode;
  reports::SaveReport(*rs, save, Boxes());
}

void frmReport::OpenUnit() {
  if (ListView3->topLevelItemCount() == 0) return;
  // 0 stands for no unit, so a row whose key yields no number opens nothing.
  const long id = units::UnitIdOfKey(swwin::SelectedKey(ListView3));
  if (id != 0 && context_.selectUnit) context_.selectUnit(static_cast<std::int32_t>(id));
}

// Serves presses that reach the window itself; those aimed at a control with the filter are taken
// by eventFilter before the control can act on them.
void frmReport::keyPressEvent(QKeyEvent* event) {
  // Get Data is the default button: Enter that no control took presses it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Command1_Click();
    return;
  }
  ctlhost::Form::keyPressEvent(event);
}

// Returning true uses the event up. Every mouse press on Command5 ends here, so the button never
// handles one itself; what is not taken goes on to the base class.
bool frmReport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Command1_Click();
      return true;
    }
  }
  // Qt hands presses on a greyed button to its filters too: those delete nothing.
  if (watched == Command5 && event->type() == QEvent::MouseButtonPress) {
    if (Command5->isEnabled()) Command5_MouseDown();
    return true;
  }
  // Focus arrives before the click is reported, so a click on a row greys Delete and then enables
  // it again. Entering the list by keyboard leaves it greyed until a row is clicked.
  if (watched == ListView4 && event->type() == QEvent::FocusIn) Command5->setEnabled(false);
  return QueryWindowForm::eventFilter(watched, event);
}

// The context is a function that is called for each new window, so a window gets the values of the
// moment it is made, not those of registration.
void RegisterReportForm(ctlhost::FormRegistry& forms,
                        std::function<ReportWindowContext()> context) {
  forms.Register("frmReport", [context] { return new frmReport(context()); });
}

}  // namespace manager
