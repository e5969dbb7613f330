#pragma once
// The program totals window: the programs of SOFTINFO.INI, and for the one clicked the units
// on which the agent found its file with a version in the program's range, by group; its
// printout. Also what the software section's windows share: their context from the main
// window and the placing of controls in twips.

#include <QColor>
#include <QComboBox>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/reports/Reports.h"
#include "common/ui/MessageBoxPrompt.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/print/PrintModule.h"
#include "manager/software/SoftwareReport.h"
#include "manager/software/m_Software.h"
#include "platform/ctlhost/Form.h"

namespace ui {
class ImageList;
}
namespace zv {
class zvButton;
}

namespace manager {

// What the software section's windows need of the main window.
struct SoftwareWindowContext {
  ui::Prompt* prompt = nullptr;
  const ui::ImageList* images = nullptr;  // ilsZV16
  QColor holderBackColor = Qt::white;     // zvFormHolder1's BackColor
  // The unit pop-up menu (mnu(7)) for the unit of that list key, at the mouse.
  std::function<void(const std::string& key)> showUnitMenu;
  // SelectUnitByDbID.
  std::function<void(std::int32_t id)> selectUnit;
  // PrintWithDialog for the window.
  std::function<void(print::Printable& form)> printWithDialog;
  // The catalogue's units: the software cache when it is on, else the database (empty: the
  // database).
  std::function<std::vector<software::UnitSoftware>()> units;
  software::Catalogue* catalogue = nullptr;         // the manager's, else the window's own
  software::SoftwareFilterState* filter = nullptr;  // likewise
  std::function<void(bool busy)> setBusy;           // the hourglass
  std::function<void()> doEvents;
  // The licence list's menu (mnu(12)) at the mouse; its Delete calls DeleteRecord.
  std::function<void()> showLicenseMenu;
  // The edit menu (cMenuTop) on a text control, at the mouse.
  std::function<void(QWidget* text)> showEditMenu;
};

namespace swwin {
// Moves a control to a place in twips of its container; a negative size leaves it as it was.
void PlaceTwips(QWidget* w, int left, int top, int width, int height);
int LeftTwips(const QWidget* w);
int TopTwips(const QWidget* w);
int WidthTwips(const QWidget* w);
int HeightTwips(const QWidget* w);
std::string Res(int id);
QString QRes(int id);
// The group list's entries (software::GroupListEntries of the open database).
void FillGroupList(QComboBox* box);
// The program's first-column key and texts of the selected row; "" for none.
std::string SelectedKey(const QTreeWidget* list);
// The list as it stands on the screen, for an export: captions, then the rows in their order.
reports::Table TableOf(const QTreeWidget* view);
// The frame panel's colours and caption font, as the window files set them.
void StyleFrame(QWidget& form, const QColor& back);
}  // namespace swwin

class frmSoftTotal : public ctlhost::Form, public print::Printable {
 public:
  explicit frmSoftTotal(SoftwareWindowContext context, QWidget* parent = nullptr);

  // The click on a program: lists its units (also when it is listed already).
  void ProgramClick();
  void HentData(const std::string& progName, const std::string& title);
  // On the current row of rsUnits2.
  bool SjekkFileVer(const std::string& progName, const std::string& minVer,
                    const std::string& maxVer) const;
  void HentFileVer(const std::string& title, std::string& minVer, std::string& maxVer) const;
  int Utskrift(printer::Printer& printer) override;
  void SetPrinting(bool busy) override;
  // A choice in cboGroups (by its index).
  void GroupChoice(int index);
  // The right button released over the unit list.
  void UnitListMouseUp(Qt::MouseButton button);
  void Layout();

  ui::KeyedList& UnitList() { return *units_; }
  const std::string& SelectedGroupGUID() const { return groupGUID_; }

  zv::zvButton* zvButton1;
  QComboBox* cboGroups;
  QTreeWidget* ListView1;
  QTreeWidget* ListView2;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load();
  ui::MessageBoxPrompt ownPrompt_{this};  // when the context brings none
  SoftwareWindowContext context_;
  std::unique_ptr<ui::QtKeyedList> programs_;
  std::unique_ptr<ui::QtKeyedList> units_;
  std::string groupGUID_;
  // The program of the last listing: its title and count name the printout.
  bool listed_ = false;
  std::string listedTitle_;
  std::string listedCount_;
};

// Registers frmSoftTotal and frmSoftTotalInst by name.
void RegisterSoftTotalForms(ctlhost::FormRegistry& forms,
                            std::function<SoftwareWindowContext()> context);

}  // namespace manager
