/*
 * Runs the duplicate check and lets callers ask about the nodes it found by key. The constructor
 * loads the form, binds its controls by name and wraps TreeView2 in a UnitResultTree, which hands
 * the user's clicks to the context's callbacks. Command1_Click refills that tree, and the key
 * methods work on what is in it at the time. Layout sizes the controls from the form's own size,
 * once in the constructor and again on each resize.
 */
#include "manager/forms/frmDuplicate.h"

#include <QResizeEvent>

#include "common/db/DbState.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/reports/Duplicates.h"
#include "manager/shell/m_Localize.h"
#include "manager/units/UnitList.h"
#include "uicontrols/zvButton.h"

namespace manager {

using swwin::HeightTwips;
using swwin::LeftTwips;
using swwin::PlaceTwips;
using swwin::TopTwips;
using swwin::WidthTwips;

frmDuplicate::frmDuplicate(ReportWindowContext context, QWidget* parent)
    : ctlhost::Form("frmDuplicate", parent), context_(std::move(context)) {
  forms::LoadForm(*this);
  swwin::StyleFrame(*this, context_.holderBackColor);
  LocalizeForm(*this, UIFontName());
  zvButton1 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton1"));
  zvButton8 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton8"));
  zvButton2 = dynamic_cast<zv::zvButton*>(forms::Control(*this, "zvButton2"));
  Command1 = forms::ControlAs<QPushButton>(*this, "Command1");
  TreeView2 = forms::ControlAs<QTreeWidget>(*this, "TreeView2");
  TreeView2->setHeaderHidden(true);
  results_ = std::make_unique<UnitResultTree>(TreeView2, context_.images, context_.selectUnit,
                                              context_.showUnitMenu);
  QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  if (zvButton2) zvButton2->Click = [this] { ClosePane(); };
  Layout();
}

void frmDuplicate::Command1_Click() {
  // Repainting is held back until the refill is done, so the emptied tree is not drawn in between.
  setUpdatesEnabled(false);
  ui::QtKeyedTree& tree = results_->Tree();
  tree.Clear();
  // Unsorted roots keep the order in which FindDuplicates returns them.
  tree.SetTopLevelSorted(false);
  for (const reports::ResultNode& n : reports::FindDuplicates(db::Db()))
    tree.AddNode("", n.key, n.text, n.image);
  setUpdatesEnabled(true);
}

std::vector<std::string> frmDuplicate::ItemKeys() const {
  return results_->Keys();
}

bool frmDuplicate::ItemSelected(const std::string& key) const {
  // A key that is not in the tree gives null here and counts as not selected.
  const QTreeWidgetItem* item = results_->Tree().Item(key);
  return item != nullptr && item->isSelected();
}

void frmDuplicate::RemoveItem(const std::string& key) {
  results_->Tree().RemoveNode(key);
}

void frmDuplicate::ClosePane() {
  if (context_.closeSidePane) context_.closeSidePane();
  Unload();
}

void frmDuplicate::Layout() {
  const int w = WidthTwips(this), h = HeightTwips(this);
  PlaceTwips(zvButton1, 50, 50, w - 90, h - 120);
  if (zvButton8) {
    // zvButton8 goes first because zvButton2 is set from its new width: in a form 4590 twips wide
    // zvButton8 gets 4500, and zvButton2 starts at 4100.
    PlaceTwips(zvButton8, LeftTwips(zvButton8), TopTwips(zvButton8), w - 90,
               HeightTwips(zvButton8));
    PlaceTwips(zvButton2, WidthTwips(zvButton8) - 400, TopTwips(zvButton2), WidthTwips(zvButton2),
               HeightTwips(zvButton2));
  }
  PlaceTwips(TreeView2, LeftTwips(TreeView2), TopTwips(TreeView2), w - 160, HeightTwips(TreeView2));
}

void frmDuplicate::resizeEvent(QResizeEvent* event) {
  ctlhost::Form::resizeEvent(event);
  Layout();
}

void RegisterDuplicateForm(ctlhost::FormRegistry& forms,
                           std::function<ReportWindowContext()> context) {
  // The context is fetched when a form is made, not at registration, so it holds the values of
  // that moment.
  forms.Register("frmDuplicate", [context] { return new frmDuplicate(context()); });
}

}  // namespace manager
