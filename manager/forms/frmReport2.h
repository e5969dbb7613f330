#pragma once
// The software query window: unit types, programs and criteria on the criteria pane, the
// result list with one column per checked program, the saved software reports and the
// tab-separated export of the result.

#include <QLabel>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "manager/forms/QueryWindowForm.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/reports/SoftwareQuery.h"

namespace manager {

// What the window needs beyond the software windows' context.
struct SoftwareReportContext {
  SoftwareWindowContext software;
  // The report name's input box; "" for Cancel. Null: a Qt input dialog.
  std::function<std::string(const std::string& prompt, const std::string& title)> inputBox;
  // Adds the navigation-tree node of a new saved report.
  std::function<void(const std::string& guid, const std::string& name)> addReportNode;
};

class frmReport2 : public QueryWindowForm {
 public:
  explicit frmReport2(SoftwareReportContext context, QWidget* parent = nullptr);

  // The query window's interface (the navigation tree's reopen).
  void AddCondition(const ui::ListRow& row, std::optional<int> tag) override;
  void SetListIndex(const std::string& combo, int index) override;
  void SetComboText(const std::string& combo, const std::string& text) override;
  void Command1_Click() override;

  // The handlers.
  void AttributeChosen();  // Combo3
  void AddTest();          // Combo4, txtValue
  void AddCondition();     // Command4
  void DeleteCondition();  // Command5, any mouse button
  void SaveReport();       // Command3
  void Export();           // Command2, zvBmnu(0)
  void MenuButton(int index);
  void OpenUnit();
  void ListSoftware();  // ListView2 from the program index

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The combo's text, or the text a reopen gave it that is none of its entries.
  std::string ComboText(const QComboBox* box) const;
  reports::SoftwareQuery Criteria(std::string* refused) const;
  std::string Parameters(std::string* unstorable) const;

  ui::MessageBoxPrompt ownPrompt_{this};
  SoftwareReportContext context_;
  software::Catalogue ownCatalogue_;
  software::SoftwareFilterState ownFilter_;
  std::unique_ptr<ui::QtKeyedList> programs_;
  std::map<const QComboBox*, std::string> unmatched_;
  bool deleteArmed_ = false;  // the press that takes the focus from ListView4 deletes
};

// Registers frmReport1 and frmReport2 by name.
void RegisterReportForms(ctlhost::FormRegistry& forms,
                         std::function<SoftwareReportContext()> context);

}  // namespace manager
