#pragma once
// The system-state report, hosted in the main window's form holder: the units of one group, or
// of all, in the chosen state, with a unit's message history on a double-click. The main
// window's icon refresh calls ListUnits by name while it is loaded.

#include <QComboBox>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "common/ui/QtKeyedViews.h"
#include "common/units/UnitViews.h"
#include "manager/forms/frmReport.h"
#include "platform/ctlhost/Form.h"

namespace zv {
class zvButton;
}

namespace manager {

class frmReport3 : public ctlhost::Form, public units::UnitListForm {
 public:
  explicit frmReport3(ReportWindowContext context, QWidget* parent = nullptr);

  void ListUnits();
  // cboGroups' choice of an entry (by its index).
  void GroupChoice(int index);
  // The message history of the selected unit.
  void ShowHistory();
  void ListMouseUp(Qt::MouseButton button);
  void Layout();

  const std::string& FilterGroupGUID() const { return filterGroupGUID_; }
  ui::KeyedList& UnitList() override { return *units_; }
  const com::DispatchTable& Table() const override;

  zv::zvButton* zvButton1;
  QComboBox* cboStatus;
  QComboBox* cboGroups;
  QTreeWidget* ListView1;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::Prompt& Boxes();
  ReportWindowContext context_;
  std::unique_ptr<ui::Prompt> ownPrompt_;
  std::unique_ptr<ui::QtKeyedList> units_;
  std::string filterGroupGUID_;
};

void RegisterReport3Form(ctlhost::FormRegistry& forms,
                         std::function<ReportWindowContext()> context);

}  // namespace manager
