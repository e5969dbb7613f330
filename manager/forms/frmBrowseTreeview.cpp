/*
 * Lists the database's groups as a flat tree and passes the key of the accepted one back through a
 * string that outlives the window. Constructing the window clears that string and Accept fills it,
 * so the caller must read it before another picker is made.
 */
#include "manager/forms/frmBrowseTreeview.h"

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/shell/m_Localize.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"

namespace manager {

// One string shared by all instances of the window, created on first use.
std::string& BrowseTreeviewSelectedKey() {
  static std::string key;
  return key;
}

frmBrowseTreeview::frmBrowseTreeview(const ui::ImageList* images, QWidget* parent)
    : ctlhost::Form("frmBrowseTreeview", parent) {
  forms::LoadForm(*this);
  LocalizeForm(*this, UIFontName());
  setWindowTitle(QString::fromStdString(strings::LoadResString("manager", 2014)));
  BrowseTreeviewSelectedKey().clear();
  TreeView1 = forms::ControlAs<QTreeWidget>(*this, "TreeView1");
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  Command2 = forms::ControlAs<QPushButton>(*this, "Command2");
  groups_ = std::make_unique<ui::QtKeyedTree>(TreeView1, images);
  if (jet::Recordset* rs = db::Db().rsGroups.get()) {
    // No message: the walk ends at a row it cannot read, with the rows before it.
    (void)jet::WalkAll(*rs, [&] {
      const jet::Value key = rs->ValueOrNull("gGUID"), name = rs->ValueOrNull("Name");
      // This return leaves only the callback for this row; the walk goes on with the next one.
      if (key.IsNull() || key.ToText().empty()) return;  // a node needs a key
      groups_->AddNode("", key.ToText(), name.IsNull() ? std::string() : name.ToText(), "grp");
    });
  }
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Accept(); });
  QObject::connect(Command2, &QPushButton::clicked, this, [this] { close(); });
}

void frmBrowseTreeview::Accept() {
  const QTreeWidgetItem* item = TreeView1->currentItem();
  // In Qt the current item need not be selected, so both are tested; otherwise the key stays
  // empty.
  if (TreeView1->topLevelItemCount() > 0 && item != nullptr && item->isSelected())
    BrowseTreeviewSelectedKey() = item->data(0, Qt::UserRole + 1).toString().toStdString();
  close();
}

}  // namespace manager
