/*
 * Edits one group's text fields and its list of units. The first showing runs LoadGroup, which
 * fills the controls and notes the ids of the units then in the group. Adding and deleting rows
 * changes only the list; Save passes the noted ids together with the keys now listed to SaveGroup,
 * which needs both to tell who joined or left. The key behind context_.editGroupKey is shared with
 * the opener: it is read at load and at save, and rewritten after a successful save.
 */
#include "manager/forms/frmEditGroup.h"

#include <QHeaderView>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/zv3DLine.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_ListView.h"
#include "manager/shell/m_Localize.h"
#include "manager/trees/UnitTree.h"
#include "manager/units/GroupEditor.h"
#include "manager/units/UnitList.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/jet/Recordset.h"

namespace manager {
namespace {

std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

}  // namespace

frmEditGroup::frmEditGroup(EditGroupContext context, QWidget* parent)
    : ctlhost::Form("frmEditGroup", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  SSTab1 = forms::ControlAs<QTabWidget>(*this, "SSTab1");
  txtName = forms::ControlAs<QLineEdit>(*this, "txtInfo(0)");
  txtDescription = forms::ControlAs<QLineEdit>(*this, "txtInfo(1)");
  txtNotes = forms::ControlAs<QTextEdit>(*this, "txtInfo(2)");
  ListView1 = forms::ControlAs<QTreeWidget>(*this, "ListView1");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command2 = forms::ControlAs<QPushButton>(*this, "Command2");
  Command3 = forms::ControlAs<QPushButton>(*this, "Command3");
  Command4 = forms::ControlAs<QPushButton>(*this, "Command4");
  // The member list and its buttons live on the second tab.
  for (QWidget* w : std::initializer_list<QWidget*>{ListView1, Command3, Command4}) {
    // setParent moves a widget to the corner of its new parent, so the position is taken before
    // and put back after.
    const QRect at = w->geometry();
    w->setParent(SSTab1->widget(1));
    w->setGeometry(at);
  }
  SSTab1->setCurrentIndex(0);
  // The etched line under the name row of the first tab.
  auto* line = new ui::zv3DLine(SSTab1->widget(0));
  line->setObjectName("zv3DLine1");
  ctlhost::SetTwipsGeometry(line, {180, 960, 5820, 50});
  // The widths of Groups.Name and Groups.Description.
  txtName->setMaxLength(units::kGroupNameMax);
  txtDescription->setMaxLength(units::kGroupDescriptionMax);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  members_ = std::make_unique<ui::QtKeyedList>(ListView1, context_.images);
  // Pixels to twips at 15 each. Three columns of half the width take more room than the list has:
  // 400 pixels give 6000 twips and columns of 3000, 9000 in all.
  const int w = ListView1->width() * 15;
  members_->SetColumns({{Res(200), w / 2}, {Res(212), w / 2}, {Res(246), w / 2}});

  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Save(); });
  // Closing without Save drops the edits, since nothing has been written yet.
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(Command3, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  QObject::connect(Command4, &QPushButton::clicked, this, [this] {
    // The picker is modal, so the sort runs after it has added its rows.
    if (context_.pickUnits) context_.pickUnits(*this);
    trees::SortChildren(*ListView1, nullptr);  // kept sorted by the name
  });
  // Enter in the name or description box saves; the notes box takes it as a line break.
  QObject::connect(txtName, &QLineEdit::returnPressed, this, [this] { Save(); });
  QObject::connect(txtDescription, &QLineEdit::returnPressed, this, [this] { Save(); });
  QObject::connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (ReportList* list = forms::ListViewOf(*this, "ListView1")) SortListView(*list, column, "");
  });
}

// Loading happens once: a later showing of the same window must not overwrite what the user has
// typed or the rows already changed.
void frmEditGroup::showEvent(QShowEvent* event) {
  // The dispatcher sets EditGroupKey after the window is made and before it shows.
  if (!loaded_) LoadGroup();
  ctlhost::Form::showEvent(event);
}

void frmEditGroup::LoadGroup() {
  loaded_ = true;
  members_->Clear();
  membersAtLoad_.clear();
  // Without a key pointer the editor works on "Root", here and in Save alike.
  const std::string key = context_.editGroupKey ? *context_.editGroupKey : std::string("Root");
  db::DbState& s = db::Db();
  // If no fields are found for the key, the boxes stay as they are.
  if (const auto fields = units::LoadGroupFields(s.rsGroups.get(), key)) {
    txtName->setText(QString::fromStdString(fields->name));
    txtDescription->setText(QString::fromStdString(fields->description));
    txtNotes->setPlainText(QString::fromStdString(fields->info));
  }
  // For "Root" no members are listed, so membersAtLoad_ stays empty and any row added later counts
  // as new.
  if (s.rsUnits != nullptr && key != "Root") {
    for (const ui::ListRow& row : units::GroupMemberRows(*s.rsUnits, key)) {
      members_->AddRow(row);
      // This list stays as loaded while the rows change; it is the "before" side of the comparison
      // in SaveGroup.
      membersAtLoad_.push_back(units::UnitIdOfKey(row.key));
    }
  }
  trees::SortChildren(*ListView1, nullptr);
}

void frmEditGroup::DeleteSelected() {
  // Runs from the last row up because a removal shifts the rows below it: with rows 1 and 2
  // selected, removing 1 first would turn 2 into 1, and a forward loop would step over it.
  for (int i = ListView1->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* item = ListView1->topLevelItem(i);
    if (item->isSelected())
      members_->RemoveRow(item->data(0, Qt::UserRole + 1).toString().toStdString());
  }
}

void frmEditGroup::Save() {
  const units::GroupFields fields{txtName->text().toStdString(),
                                  txtDescription->text().toStdString(),
                                  txtNotes->toPlainText().toStdString()};
  // Checked before the window is disabled, so the user can correct the name at once.
  if (fields.name.empty()) {
    if (context_.prompt)
      context_.prompt->MsgBox("Navn kan ikke være blankt.", ui::kVbExclamation, "");
    return;
  }
  std::vector<std::string> keys;
  for (const ui::ListRow& row : members_->Rows()) keys.push_back(row.key);
  db::DbState& s = db::Db();
  // The store only borrows these pointers for the call; the database state and the context keep
  // the objects.
  const units::GroupStore store{s.DB.get(), s.rsUnits.get(), s.rsGroups.get(), context_.cache,
                                context_.tree};
  const std::string key = context_.editGroupKey ? *context_.editGroupKey : std::string("Root");
  setCursor(Qt::WaitCursor);
  // While disabled the form takes no second OK or Enter. It is enabled again before the result is
  // looked at, so that the early returns below leave a usable window.
  setEnabled(false);
  const units::GroupSaveResult r = units::SaveGroup(key, fields, membersAtLoad_, keys, store);
  setEnabled(true);
  unsetCursor();
  if (r.groupGone) return;  // only Cancel closes the window now
  if (!r.status.ok()) {
    if (context_.prompt) context_.prompt->MsgBox(r.status.Description(), ui::kVbExclamation, "");
    return;
  }
  // Reached only after a successful write, so a refused save leaves the opener's key untouched.
  if (context_.editGroupKey) *context_.editGroupKey = r.gGUID;
  if (r.renamed) {
    // Setting a node's text needs the Qt tree behind the interface; with another kind of tree,
    // none at all, or no node for this key, the step is skipped.
    if (auto* tree = dynamic_cast<ui::QtKeyedTree*>(context_.tree))
      if (QTreeWidgetItem* node = tree->Item(r.gGUID)) node->setText(0, txtName->text());
  }
  close();
}

}  // namespace manager
