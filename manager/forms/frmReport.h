#pragma once
// The unit query window, hosted in the main window's form holder: unit types, columns and
// criteria, Get Data into the result list, the export and the save as a custom report. The
// navigation tree reopens saved reports into it through trees::QueryWindow.

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/reports/Parameters.h"
#include "common/reports/UnitCriteria.h"
#include "common/ui/Prompt.h"
#include "common/units/UnitViews.h"
#include "manager/forms/QueryWindowForm.h"
#include "manager/reports/UnitQueryRun.h"

namespace manager {

// What the report windows need of the main window.
struct ReportWindowContext {
  const ui::ImageList* images = nullptr;                     // ilsZV16
  QColor holderBackColor = Qt::white;                        // zvFormHolder1's BackColor
  int holderWidthTwips = 0;                                  // zvFormHolder1's Width; 0 unknown
  ui::Prompt* prompt = nullptr;                              // the application's boxes
  std::function<void(const std::string& tag)> showUnitMenu;  // mnu(7) with its Tag
  std::function<void(std::int32_t id)> selectUnit;           // SelectUnitByDbID
  std::function<void(bool busy)> hourglass;                  // the main window's pointer
  std::function<void()> doEvents;
  // The input box: prompt string 1703, title 1704; "" when cancelled.
  std::function<std::string()> askReportName;
  // A new report's node under "UnitShowItems".
  std::function<void(const std::string& rGUID, const std::string& name)> addReportNode;
  // The export dialog: a .csv path, or "" when cancelled or written as HTML.
  std::function<std::string(QWidget* owner, QTreeWidget* list, std::string& title)> saveExport;
  // Hides zvFormHolder2 and lays the main window out again, the Find button unchecked.
  std::function<void()> closeSidePane;
};

class frmReport : public QueryWindowForm, public units::UnitListForm {
 public:
  explicit frmReport(ReportWindowContext context, QWidget* parent = nullptr);

  // trees::QueryWindow
  void AddCondition(const ui::ListRow& row, std::optional<int> tag) override;
  void SetListIndex(const std::string& combo, int index) override;
  void SetComboText(const std::string& combo, const std::string& text) override;
  bool SelectGroupByGuid(const std::string& gGUID) override;
  void Command1_Click() override;
  // units::UnitListForm: the result list.
  ui::KeyedList& UnitList() override { return *results_; }

  void Command2_Click();  // export
  void Command3_Click();  // save report
  void Command4_Click();  // add a condition
  void Command5_MouseDown();
  void Combo3_Click();
  void EnableAdd();
  void OpenUnit();
  void ListMouseUp(Qt::MouseButton button) { ResultMouseUp(button); }
  void Layout() override;

  // The criteria and shown columns of the controls as the run takes them.
  reports::UnitCriteria Criteria() const;
  std::vector<reports::QueryColumn> Columns() const;
  // The nine fields as Save report stores them.
  std::string ParametersText() const;
  reports::ReportParameters Parameters() const;

  // zvBmnu(0) and zvBmnu(2) under the names this window has always had.
  zv::zvButton*& zvBmnu0 = zvBmnu[0];
  zv::zvButton*& zvBmnu2 = zvBmnu[2];

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load();
  ui::Prompt& Boxes();
  ReportWindowContext context_;
  std::unique_ptr<ui::Prompt> ownPrompt_;
};

// Registers frmReport by name.
void RegisterReportForm(ctlhost::FormRegistry& forms, std::function<ReportWindowContext()> context);

}  // namespace manager
