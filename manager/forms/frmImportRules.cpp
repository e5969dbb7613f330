/*
 * Edits the import rules as lines of a list and writes them back in one go. Load fills the choices
 * and calls LoadRules, which turns each readable rule row into a list line; AddRule and DeleteRule
 * then change the list and removed_ alone. Save brings the table in line with them inside one
 * transaction. A line carries its rule text in its key and the row's rGUID in its tag, and these
 * two are what link the list to the table. The texts and the enabling of the buttons follow from
 * the signals of the choice boxes.
 */
#include "manager/forms/frmImportRules.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>
#include <unordered_map>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/ui/ImageList.h"
#include "common/ui/zv3DLine.h"
#include "common/units/FieldVocabulary.h"
#include "manager/shell/m_Localize.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TextCompare.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"

namespace manager {
namespace {

// The key is the stored rule followed by "@" and a number; RuleOfKey takes the number off again.
constexpr int kKeyRole = Qt::UserRole;
// The tag is the rGUID of the stored row, or empty for a line added here, which Save then writes
// as a new row.
constexpr int kTagRole = Qt::UserRole + 1;
// Two bytes in UTF-8, which is why SplitRule steps on by 2 after a match.
const char* const kSeparator = "\xC2\xA4";  // U+00A4

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QString& s) {
  return s.toStdString();
}
std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

// A sorted drop-down list orders its entries without regard to case.
void FillSorted(QComboBox* box, std::vector<std::string> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) < 0;
  });
  for (const std::string& e : entries) box->addItem(Q(e));
}

// Splits into operator, field and value: "1707¤Name¤abc" gives "1707", "Name" and "abc". Empty
// parts are kept, and an empty rule gives one empty part, so a caller has to check the count.
std::vector<std::string> SplitRule(const std::string& rule) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = rule.find(kSeparator, from);
    parts.push_back(rule.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 2;
  }
}

std::string Text(const jet::Recordset& rs, std::string_view name) {
  return rs.ValueOrNull(name).ToText();
}

QPushButton* Button(QWidget* parent, const char* caption, int x, int y) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(x, y, 81, 25);
  return b;
}

}  // namespace

frmImportRules::frmImportRules(const ImportFormsContext& context, QWidget* parent)
    : ctlhost::Form("frmImportRules", parent), context_(context) {
  setFixedSize(589, 338);
  Label3 = new QLabel("1715", this);
  Label3->setGeometry(8, 12, 70, 17);
  Combo3 = new QComboBox(this);
  Combo3->setGeometry(80, 8, 150, 25);
  Combo4 = new QComboBox(this);
  Combo4->setGeometry(236, 8, 100, 25);
  txtValue = new QLineEdit(this);
  txtValue->setObjectName("txtValue_2");
  txtValue->setGeometry(342, 8, 150, 25);
  Command4 = Button(this, "1201", 500, 8);
  Command4->setEnabled(false);
  Label1 = new QLabel("2014", this);
  Label1->setGeometry(8, 44, 70, 17);
  Combo2 = new QComboBox(this);
  Combo2->setGeometry(80, 40, 150, 25);
  Check1 = new QCheckBox("Gjelder kun import av nye enheter", this);
  Check1->setGeometry(236, 40, 260, 25);
  zv3DLine1 = new ui::zv3DLine(this);
  zv3DLine1->setGeometry(8, 74, 573, 4);
  ListView4 = new QTreeWidget(this);
  ListView4->setGeometry(8, 84, 486, 206);
  ListView4->setRootIsDecorated(false);
  ListView4->setSelectionMode(QAbstractItemView::SingleSelection);
  Command5 = Button(this, "1203", 500, 84);
  Command5->setEnabled(false);
  zv3DLine2 = new ui::zv3DLine(this);
  zv3DLine2->setGeometry(8, 298, 573, 4);
  Command1 = Button(this, "505", 418, 307);
  Command1->setDefault(true);
  Command2 = Button(this, "506", 500, 307);

  // These signals also fire when code changes a box, so filling the lists runs the handlers too;
  // Load blocks Combo3 for that reason.
  connect(Combo3, &QComboBox::currentTextChanged, this, [this] { AttributeChosen(); });
  connect(Combo4, &QComboBox::currentTextChanged, this, [this] { UpdateAdd(); });
  connect(Combo2, &QComboBox::currentTextChanged, this, [this] { UpdateAdd(); });
  connect(txtValue, &QLineEdit::textChanged, this, [this] { UpdateAdd(); });
  connect(Command4, &QPushButton::clicked, this, [this] { AddRule(); });
  connect(ListView4, &QTreeWidget::itemClicked, this,
          [this] { Command5->setEnabled(ListView4->topLevelItemCount() > 0); });
  // Delete has no clicked handler; eventFilter calls DeleteRule on the mouse press.
  Command5->installEventFilter(this);
  connect(Command1, &QPushButton::clicked, this, [this] {
    // A failed save keeps the window open with the list as it was, so the user can try again or
    // cancel.
    if (Save()) CloseWindow();
  });
  connect(Command2, &QPushButton::clicked, this, [this] { CloseWindow(); });
}

void frmImportRules::Load() {
  setWindowTitle(Q(Res(2508)));
  LocalizeForm(*this, context_.uiFontName);
  // Deletions marked earlier but not saved are forgotten, as the list is read anew from the table.
  removed_.clear();

  ListView4->clear();
  ListView4->setColumnCount(5);
  ListView4->setHeaderLabels(
      {Q(Res(1715)), Q(Res(1717)), Q(Res(1718)), Q(Res(2014)), Q(Res(1719))});
  // A quarter of the list less 200 twips each, the last 1000 twips.
  const int quarter = ListView4->width() / 4 - 200 / 15;
  // For a list 486 pixels wide this is 121 - 13 = 108 pixels a column, and 66 for the last.
  for (int c = 0; c < 4; ++c) ListView4->setColumnWidth(c, quarter);
  ListView4->setColumnWidth(4, 1000 / 15);

  db::DbState& s = db::Db();
  std::vector<std::string> groups;
  if (s.rsGroups) {
    // No message: the choice offers the groups read before a row that cannot be read.
    (void)jet::WalkAll(*s.rsGroups, [&] { groups.push_back(Text(*s.rsGroups, "Name")); });
  }
  Combo2->clear();
  // The blank first entry means no group is chosen yet, and UpdateAdd keeps Add disabled while it
  // stands.
  Combo2->addItem(QString());
  FillSorted(Combo2, groups);

  std::vector<std::string> attributes;
  // Captions come from strings 201 to 294 without 265 to 275; a number that has no string is
  // passed over. String 200 and two fixed names join them below, and FillSorted puts them all in
  // one order.
  for (int id = 201; id <= 294; ++id) {
    if (id > 264 && id < 276) continue;
    if (strings::HasResString(strings::kManager, id)) attributes.push_back(Res(id));
  }
  attributes.push_back(Res(200));
  attributes.push_back("RegSoftware");
  attributes.push_back("UserInfo");
  // Without the block, clearing and filling would run AttributeChosen on changes the user did not
  // make.
  Combo3->blockSignals(true);
  Combo3->clear();
  Combo3->addItem(QString());
  FillSorted(Combo3, attributes);
  Combo3->blockSignals(false);

  // Before an attribute is chosen the list holds the full set of operators after a blank;
  // AttributeChosen then cuts it down to those that suit the field.
  Combo4->clear();
  for (const char* op : {"", "=", "<", ">", "<>"}) Combo4->addItem(op);
  for (int id : {1707, 1708, 1709, 1714}) Combo4->addItem(Q(Res(id)));
  Combo4->setCurrentIndex(0);
  LoadRules();
  UpdateAdd();
}

void frmImportRules::LoadRules() {
  db::DbState& s = db::Db();
  if (!s.DB) return;
  std::unique_ptr<jet::Recordset> rs;
  if (!s.DB->OpenRecordset(db::kSqlImportRules, &rs, jet::kOpenDynaset).ok()) return;
  // The recordset goes into the shared state and replaces the one there; the reference below is
  // taken after the move.
  s.rsImportRules = std::move(rs);
  jet::Recordset& rules = *s.rsImportRules;
  // The group of each identity, the first of a key as a search from the first row finds it.
  std::unordered_map<std::string, std::string> groupNames;
  if (s.rsGroups) {
    // No message: a group behind a row that cannot be read shows no name.
    (void)jet::WalkAll(*s.rsGroups, [&] {
      // Keys are in upper case so that a gGUID matches whatever its letter case; try_emplace keeps
      // the first name of a key.
      groupNames.try_emplace(jet::UpperText(Text(*s.rsGroups, "gGUID")), Text(*s.rsGroups, "Name"));
    });
  }
  // No message: the walk ends at a row it cannot read, with the rows before it.
  (void)jet::Walk(rules, [&] {
    const std::string rule = Text(rules, "Rule");
    const std::vector<std::string> parts = SplitRule(rule);
    // A rule without exactly three parts gets no line. Its row stays in the table, since Save
    // touches just the rows named by removed_ or by a line's tag.
    if (parts.size() != 3) return;
    std::string caption = units::FieldCaption(parts[1]);
    if (caption.empty()) caption = parts[1];
    auto* item = new QTreeWidgetItem(ListView4);
    // The new item is already in the list, hence the - 1: the first rule gets "@0". AddRule counts
    // before it adds, so after two loaded rules the next one gets "@2".
    item->setData(0, kKeyRole, Q(rule + "@" + std::to_string(ListView4->topLevelItemCount() - 1)));
    item->setText(0, Q(caption));
    if (context_.smallIcons) {
      item->setIcon(0, QIcon(QPixmap::fromImage(context_.smallIcons->Image("default"))));
    }
    // Turning the number back into text must give the same part, so "1707" passes while an empty
    // part, read as 0, or "12x", read as 12, leaves the operator column blank.
    const int op = std::atoi(parts[0].c_str());
    if (std::to_string(op) == parts[0] && strings::HasResString(strings::kManager, op)) {
      item->setText(1, Q(Res(op)));
    }
    item->setText(2, Q(parts[2]));
    const std::string gGuid = Text(rules, "gGUID");
    if (!gGuid.empty()) {
      auto it = groupNames.find(jet::UpperText(gGuid));
      // A group that is not found, or has no name, shows its gGUID instead, so the line still
      // tells which one the rule refers to.
      item->setText(3, Q(it != groupNames.end() && !it->second.empty() ? it->second : gGuid));
    }
    item->setText(4, Q(Text(rules, "OnlyNewUnits")));
    item->setData(0, kTagRole, Q(Text(rules, "rGUID")));
  });
}

// Searches from the end because the value may hold an "@" itself: "1707¤Name¤a@b@3" gives
// "1707¤Name¤a@b". A key without one comes back whole.
std::string frmImportRules::RuleOfKey(const std::string& key) {
  const std::size_t at = key.rfind('@');
  return at == std::string::npos ? key : key.substr(0, at);
}

void frmImportRules::AttributeChosen() {
  Combo4->clear();
  db::DbState& s = db::Db();
  const std::string column = units::FieldFromCaption(S(Combo3->currentText()));
  // Without rsUnits or a chosen attribute the index is -1 and the type 0, so no operator is
  // offered and Add stays disabled.
  const int f = s.rsUnits && !Combo3->currentText().isEmpty() ? s.rsUnits->FieldIndex(column) : -1;
  const int type = f >= 0 ? s.rsUnits->FieldInfo(f).Type() : 0;
  // Whole numbers and text can be compared; text and memo fields also get the four operators named
  // by strings. Other types leave the list empty.
  if (type == jet::kLong || type == jet::kText || type == jet::kMemo) {
    for (const char* op : {"=", "<", ">", "<>"}) Combo4->addItem(op);
  }
  if (type == jet::kText || type == jet::kMemo) {
    for (int id : {1707, 1708, 1709, 1714}) Combo4->addItem(Q(Res(id)));
  }
  // The list is filled, not chosen from: Add waits for the operator.
  Combo4->setCurrentIndex(-1);
  // Called directly because the signal does not come when the operator text was empty before and
  // still is.
  UpdateAdd();
}

void frmImportRules::UpdateAdd() {
  // A value holding the separator would store a rule of four parts, never shown or evaluated.
  Command4->setEnabled(!Combo2->currentText().isEmpty() && !Combo3->currentText().isEmpty() &&
                       !Combo4->currentText().isEmpty() && !txtValue->text().isEmpty() &&
                       !txtValue->text().contains(QChar(0x00A4)));
}

void frmImportRules::AddRule() {
  // Holds a direct call to the same conditions as the button.
  if (!Command4->isEnabled()) return;
  std::string op;
  // The operator is stored as the number of its string, found by its text in the current language.
  // A text that matches none of 1707 to 1714 leaves this part empty.
  for (int id = 1707; id <= 1714; ++id) {
    if (Q(Res(id)) == Combo4->currentText()) {
      op = std::to_string(id);
      break;
    }
  }
  const std::string attribute = S(Combo3->currentText());
  std::string column = attribute;
  // A caption from the string table is stored as its field name, so the rule does not depend on
  // the language; a text with no such string is stored as it is.
  for (int id = 200; id <= 299; ++id) {
    if (strings::HasResString(strings::kManager, id) && Res(id) == attribute) {
      column = units::FieldFromCaption(attribute);
      break;
    }
  }
  const std::string rule = op + kSeparator + column + kSeparator + S(txtValue->text());
  const QString key = Q(rule + "@" + std::to_string(ListView4->topLevelItemCount()));
  for (int i = 0; i < ListView4->topLevelItemCount(); ++i) {
    if (ListView4->topLevelItem(i)->data(0, kKeyRole).toString() == key) return;
  }
  auto* item = new QTreeWidgetItem(ListView4);
  item->setData(0, kKeyRole, key);
  item->setText(0, Combo3->currentText());
  if (context_.smallIcons) {
    item->setIcon(0, QIcon(QPixmap::fromImage(context_.smallIcons->Image("default"))));
  }
  item->setText(1, Combo4->currentText());
  item->setText(2, txtValue->text());
  // The group is kept by name here; Save looks up its gGUID.
  item->setText(3, Combo2->currentText());
  item->setText(4, Check1->isChecked() ? "1" : "0");
  item->setData(0, kTagRole, QString());
}

// Takes the line off the list and notes the rGUID of a stored rule in removed_; the row itself
// goes when Save runs. A line with an empty tag has no row, so nothing is noted.
void frmImportRules::DeleteRule() {
  if (ListView4->topLevelItemCount() == 0) return;
  QTreeWidgetItem* item = ListView4->currentItem();
  // The current item can be one that is not selected, and such a line is not deleted.
  if (item == nullptr || !item->isSelected()) return;
  const std::string tag = S(item->data(0, kTagRole).toString());
  if (!tag.empty()) removed_.push_back(tag);
  delete item;
}

// Removes the rows in removed_, then edits or adds one row for each line of the list. All of it
// lies between the start of the transaction and Commit, and each failed step returns before Commit
// is reached.
bool frmImportRules::Save() {
  db::DbState& s = db::Db();
  // With no database there is nothing to write to; true lets the window close.
  if (!s.DB) return true;
  // Gives false in each case, so a failing step can report and return in one statement; without a
  // shell no message appears.
  auto failed = [this](const jet::Status& st) {
    if (context_.shell) {
      context_.shell->Prompt().MsgBox(std::to_string(st.Number()) + " " + st.Description(),
                                      ui::kVbCritical, context_.shell->ProgramTitle());
    }
    return false;
  };
  jet::Transaction t(*s.DB);
  if (!t.Started().ok()) return failed(t.Started());
  std::unique_ptr<jet::Recordset> rs;
  jet::Status st = s.DB->OpenRecordset(db::kSqlImportRules, &rs, jet::kOpenDynaset);
  if (!st.ok()) return failed(st);
  // Maps each rGUID to its row's bookmark, so that deleting and editing can go straight to a row.
  std::unordered_map<std::string, jet::Bookmark> byGuid;
  // A rule row that cannot be read would be written again as a new one: the save ends.
  st = jet::Walk(*rs, [&] {
    jet::Bookmark b = 0;
    if (jet::Status got = rs->GetBookmark(&b); !got.ok()) return got;
    byGuid.try_emplace(jet::UpperText(Text(*rs, "rGUID")), b);
    return jet::Status();
  });
  if (!st.ok()) return failed(st);
  for (const std::string& guid : removed_) {
    auto it = byGuid.find(jet::UpperText(guid));
    // A row that is already gone from the table needs no deleting and is not an error.
    if (it == byGuid.end()) continue;
    if (!(st = rs->SetBookmark(it->second)).ok() || !(st = rs->Delete()).ok()) return failed(st);
    // Takes the deleted row out of the map, so that no list line can be matched to it below.
    byGuid.erase(it);
  }
  std::unordered_map<std::string, std::string> groups;  // name -> gGUID, the first of a name
  // The groups are read only when there are lines that may need one.
  if (ListView4->topLevelItemCount() > 0) {
    std::unique_ptr<jet::Recordset> g;
    if (!(st = s.DB->OpenRecordset(db::kSqlGroups, &g, jet::kOpenDynaset)).ok()) return failed(st);
    st = jet::Walk(*g, [&] {
      groups.try_emplace(jet::UpperText(Text(*g, "Name")), Text(*g, "gGUID"));
    });
    if (!st.ok()) return failed(st);
  }
  for (int i = 0; i < ListView4->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListView4->topLevelItem(i);
    const std::string tag = S(item->data(0, kTagRole).toString());
    // A line whose row has vanished from the table since it was loaded is treated like a new one:
    // it is added again, with a new rGUID.
    auto found = tag.empty() ? byGuid.end() : byGuid.find(jet::UpperText(tag));
    if (found != byGuid.end()) {
      if (!(st = rs->SetBookmark(found->second)).ok() || !(st = rs->Edit()).ok()) {
        return failed(st);
      }
    } else if (!(st = rs->AddNew()).ok() ||
               !(st = rs->SetValue("rGUID", jet::Value(db::NewGUID()))).ok()) {
      return failed(st);
    }
    const std::string group = S(item->text(3));
    if (!group.empty()) {
      auto g = groups.find(jet::UpperText(group));
      // When the text is no known group name, for instance a gGUID shown for want of a name, the
      // field is not set and an existing row keeps the group it had.
      if (g != groups.end() && !(st = rs->SetValue("gGUID", jet::Value(g->second))).ok()) {
        return failed(st);
      }
    }
    const std::string rule = RuleOfKey(S(item->data(0, kKeyRole).toString()));
    // The chain stops at the first step that fails, so st holds that step's error. Order is the
    // place in the list counted from 1, so the third line is stored as 3.
    if (!(st = rs->SetValue("Rule", jet::Value(rule))).ok() ||
        !(st = rs->SetValue("OnlyNewUnits",
                            jet::Value(static_cast<std::int32_t>(text::Val(S(item->text(4)))))))
             .ok() ||
        !(st = rs->SetValue("Order", jet::Value(i + 1))).ok() || !(st = rs->Update()).ok()) {
      (void)rs->CancelUpdate();  // the failed step's error is the one reported
      return failed(st);
    }
  }
  if (!(st = t.Commit()).ok()) return failed(st);
  // Cleared only after the commit: after a failed save the deletions are still pending for the
  // next attempt.
  removed_.clear();
  return true;
}

bool frmImportRules::eventFilter(QObject* watched, QEvent* event) {
  // Filters see the presses on a disabled button too; the button acts only while enabled.
  if (watched == Command5 && event->type() == QEvent::MouseButtonPress && Command5->isEnabled()) {
    // The press is still passed on below, so the button reacts to it as usual.
    DeleteRule();
  }
  return ctlhost::Form::eventFilter(watched, event);
}

// Command2 comes straight here without Save, so lines added or deleted since the last load never
// reach the table.
void frmImportRules::CloseWindow() {
  closed_ = true;
  hide();
}

}  // namespace manager
