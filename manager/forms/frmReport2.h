#pragma once
// The software query window: unit types, programs and criteria on the criteria pane, the
// result list with one column per checked program, the saved software reports and the
// tab-separated export of the result.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "manager/forms/frmSoftTotal.h"
#include "manager/reports/SoftwareQuery.h"
#include "manager/trees/ReportReopen.h"
#include "platform/ctlhost/Form.h"

namespace manager {

// What the window needs beyond the software windows' context.
struct ReportWindowContext {
  SoftwareWindowContext software;
  // The report name's input box; "" for Cancel. Null: a Qt input dialog.
  std::function<std::string(const std::string& prompt, const std::string& title)> inputBox;
  // Adds the navigation-tree node of a new saved report.
  std::function<void(const std::string& guid, const std::string& name)> addReportNode;
};

class frmReport2 : public ctlhost::Form, public trees::QueryWindow {
 public:
  explicit frmReport2(ReportWindowContext context, QWidget* parent = nullptr);

  // The query window's interface (the navigation tree's reopen).
  void CheckItem(int listView, const std::string& key) override;
  void UncheckAll(int listView) override;
  void ClearList(int listView) override;
  int ItemCount(int listView) const override;
  void AddCondition(const ui::ListRow& row, std::optional<int> tag) override;
  void SetListIndex(const std::string& combo, int index) override;
  void SetComboText(const std::string& combo, const std::string& text) override;
  void SetValueText(int index, const std::string& text) override;
  void SetCheck1(int value) override;
  void SetTitle(const std::string& caption) override;
  void HideProperties(bool hide) override;
  void Command1_Click() override;
  void LockDrawing(bool lock) override;

  // The handlers.
  void AttributeChosen();  // Combo3
  void AddTest();          // Combo4, txtValue
  void AddCondition();     // Command4
  void DeleteCondition();  // Command5, any mouse button
  void ToggleCheck1();     // Label4
  void SaveReport();       // Command3
  void Export();           // Command2, zvBmnu(0)
  void MenuButton(int index);
  void OpenUnit();
  void ResultMouseUp(Qt::MouseButton button);
  void ListSoftware();  // ListView2 from the program index
  void Layout();

  bool PropertiesHidden() const { return propertiesHidden_; }
  std::string Title() const;

  zv::zvButton* zvButton1;
  zv::zvButton* zvButton2;
  std::array<zv::zvButton*, 3> zvBmnu{};  // no element 1
  QTreeWidget* ListView1;
  QTreeWidget* ListView2;
  QTreeWidget* ListView3;
  QTreeWidget* ListView4;
  std::array<QComboBox*, 2> Combo{};
  std::array<QLineEdit*, 3> txtValue{};
  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* Combo3;
  QComboBox* Combo4;
  QComboBox* Combo5;
  QCheckBox* Check1;
  QLabel* Label4;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;
  QPushButton* Command5;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* ComboNamed(const std::string& name) const;
  // The combo's text, or the text a reopen gave it that is none of its entries.
  std::string ComboText(const QComboBox* box) const;
  QTreeWidget* ListNamed(int listView) const;
  reports::SoftwareQuery Criteria(std::string* refused) const;
  std::string Parameters(std::string* unstorable) const;

  ui::MessageBoxPrompt ownPrompt_{this};
  ReportWindowContext context_;
  software::Catalogue ownCatalogue_;
  software::SoftwareFilterState ownFilter_;
  std::unique_ptr<ui::QtKeyedList> programs_;
  std::unique_ptr<ui::QtKeyedList> results_;
  std::unique_ptr<ui::QtKeyedList> conditions_;
  std::map<const QComboBox*, std::string> unmatched_;
  bool propertiesHidden_ = false;
};

// Registers frmReport1 and frmReport2 by name.
void RegisterReportForms(ctlhost::FormRegistry& forms,
                         std::function<ReportWindowContext()> context);

}  // namespace manager
