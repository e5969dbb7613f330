#pragma once
// The unit query window, hosted in the main window's form holder: unit types, columns and
// criteria, Get Data into the result list, the export and the save as a custom report. The
// navigation tree reopens saved reports into it through trees::QueryWindow.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/reports/Parameters.h"
#include "common/reports/UnitCriteria.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "common/units/UnitViews.h"
#include "manager/reports/UnitQueryRun.h"
#include "manager/trees/ReportReopen.h"
#include "platform/ctlhost/Form.h"

namespace zv {
class zvButton;
}

namespace manager {

// What the report windows need of the main window.
struct ReportWindowContext {
  const ui::ImageList* images = nullptr;                     // ilsZV16
  QColor holderBackColor = Qt::white;                        // zvFormHolder1's BackColor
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

class frmReport : public ctlhost::Form, public trees::QueryWindow, public units::UnitListForm {
 public:
  explicit frmReport(ReportWindowContext context, QWidget* parent = nullptr);

  // trees::QueryWindow
  void CheckItem(int listView, const std::string& key) override;
  void UncheckAll(int listView) override;
  void ClearList(int listView) override;
  int ItemCount(int listView) const override;
  void AddCondition(const ui::ListRow& row, std::optional<int> tag) override;
  void SetListIndex(const std::string& combo, int index) override;
  void SetComboText(const std::string& combo, const std::string& text) override;
  void SetValueText(int index, const std::string& text) override;
  bool SelectGroupByGuid(const std::string& gGUID) override;
  void SetCheck1(int value) override;
  void SetTitle(const std::string& caption) override;
  void HideProperties(bool hide) override;
  void Command1_Click() override;
  void LockDrawing(bool lock) override;
  // units::UnitListForm: the result list.
  ui::KeyedList& UnitList() override { return *results_; }

  void Command2_Click();  // export
  void Command3_Click();  // save report
  void Command4_Click();  // add a condition
  void Command5_MouseDown();
  void Combo3_Click();
  void EnableAdd();
  void OpenUnit();
  void ListMouseUp(Qt::MouseButton button);
  void Layout();

  // The criteria and shown columns of the controls as the run takes them.
  reports::UnitCriteria Criteria() const;
  std::vector<reports::QueryColumn> Columns() const;
  // The nine fields as Save report stores them.
  std::string ParametersText() const;
  reports::ReportParameters Parameters() const;
  std::string Title() const;
  bool PropertiesHidden() const { return propertiesHidden_; }
  QComboBox* ComboNamed(const std::string& name) const;

  zv::zvButton* zvButton1;
  zv::zvButton* zvButton2;
  zv::zvButton* zvBmnu0;
  zv::zvButton* zvBmnu2;
  QTreeWidget* ListView1;
  QTreeWidget* ListView2;
  QTreeWidget* ListView3;
  QTreeWidget* ListView4;
  QComboBox* Combo[2];
  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* Combo3;
  QComboBox* Combo4;
  QComboBox* Combo5;
  QLineEdit* txtValue[3];
  QCheckBox* Check1;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;
  QPushButton* Command5;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load();
  QTreeWidget* List(int listView) const;
  ui::Prompt& Boxes();
  ReportWindowContext context_;
  std::unique_ptr<ui::Prompt> ownPrompt_;
  std::unique_ptr<ui::QtKeyedList> results_;
  std::unique_ptr<ui::QtKeyedList> conditions_;
  bool propertiesHidden_ = false;
};

// Registers frmReport by name.
void RegisterReportForm(ctlhost::FormRegistry& forms, std::function<ReportWindowContext()> context);

}  // namespace manager
