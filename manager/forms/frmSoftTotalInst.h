#pragma once
// The installed-software window: the distinct programs of the units (all, or one group's)
// with their unit counts, the units of the program chosen, both lists' exports and the
// report of the chosen program.

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "manager/forms/frmSoftTotal.h"

namespace manager {

class frmSoftTotalInst : public ctlhost::Form, public print::Printable {
 public:
  explicit frmSoftTotalInst(SoftwareWindowContext context, QWidget* parent = nullptr);

  // Refills the program list for the chosen group; the unit list stays empty.
  void ListSoftware();
  // Lists the units that have the program.
  void HentData(const std::string& program);
  int Utskrift(printer::Printer& printer) override;
  void SetPrinting(bool busy) override;

  void GroupChoice(int index);
  // A click on the program list, or Enter in it.
  void ProgramChoice();
  // The right button released over the unit list, a double click on it.
  void UnitListMouseUp(Qt::MouseButton button);
  void OpenUnit();
  // Command4 and Command3: the exports of the two lists.
  void ExportPrograms();
  void ExportUnits();
  void Layout();

  ui::KeyedList& UnitList() { return *units_; }
  const std::string& SelectedGroupGUID() const { return groupGUID_; }

  zv::zvButton* zvButton1;
  zv::zvButton* zvButton2;
  zv::zvButton* zvButton3;
  QComboBox* cboGroups;
  QTreeWidget* ListView1;
  QTreeWidget* ListView2;
  QPushButton* Command1;
  QPushButton* Command3;
  QPushButton* Command4;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Export(QTreeWidget* view, const std::vector<std::string>& titleLines);
  ui::MessageBoxPrompt ownPrompt_{this};  // when the context brings none
  SoftwareWindowContext context_;
  software::Catalogue ownCatalogue_;
  software::SoftwareFilterState ownFilter_;
  std::unique_ptr<ui::QtKeyedList> programs_;
  std::unique_ptr<ui::QtKeyedList> units_;
  std::string groupGUID_;
  // The program whose units are listed, for the report and the unit list's export.
  bool listed_ = false;
  std::string listedProgram_;
  std::string listedCount_;
  software::SoftwareReportPrintout printout_;
};

}  // namespace manager
