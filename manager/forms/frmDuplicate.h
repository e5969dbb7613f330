#pragma once
// The duplicate check, hosted beside the unit tree: units that share a computer name or a
// serial number, as root nodes of a result tree that opens a unit on a double-click and pops
// up the unit menu on the right button, as the find pane's tree does.

#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "common/ui/QtKeyedViews.h"
#include "manager/commands/Forms.h"
#include "manager/forms/frmFind.h"
#include "manager/forms/frmReport.h"
#include "platform/ctlhost/Form.h"

namespace zv {
class zvButton;
}

namespace manager {

class frmDuplicate : public ctlhost::Form, public commands::DuplicateForm {
 public:
  explicit frmDuplicate(ReportWindowContext context, QWidget* parent = nullptr);

  void Command1_Click() override;
  std::vector<std::string> ItemKeys() const override;
  bool ItemSelected(const std::string& key) const override;
  void RemoveItem(const std::string& key) override;
  // The close button: the pane is hidden, then the window unloads.
  void ClosePane();
  void Layout();
  UnitResultTree& Results() { return *results_; }

  zv::zvButton* zvButton1;
  zv::zvButton* zvButton8;
  zv::zvButton* zvButton2;
  QPushButton* Command1;
  QTreeWidget* TreeView2;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ReportWindowContext context_;
  std::unique_ptr<UnitResultTree> results_;
};

void RegisterDuplicateForm(ctlhost::FormRegistry& forms,
                           std::function<ReportWindowContext()> context);

}  // namespace manager
