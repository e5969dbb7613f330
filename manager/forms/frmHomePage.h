#pragma once
// The home page: units per type, messages per level, the latest messages newest first with the
// line of outdated units on top, and a unit search by one of eight fields.

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "manager/commands/Forms.h"
#include "platform/ctlhost/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWindow;

namespace jet {
class Recordset;
}
namespace ui {
class ImageList;
class QtKeyedList;
class QtKeyedTree;
}  // namespace ui
namespace zv {
class zvButton;
}

namespace manager {

// A control's place in twips.
struct TwipsBox {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const TwipsBox&) const = default;
};

// The places the resize sets, as the controls hold them between resizes.
struct HomePageLayout {
  TwipsBox zvButton1, zvbfr3, picHome;
  std::array<TwipsBox, 4> zvButtonLabel;
  TwipsBox Picture1, Picture2, txtSearchName, cboLookIn, TreeView2, ListView1;
  std::array<double, 10> Label2Left{};
};

// The places of the form file.
HomePageLayout HomePageDesign();
// The sixteen resize steps for an outer size in twips, in order, each reading what the earlier
// ones set; a step that would give a negative width or height leaves its control as it was.
void LayoutHomePage(double width, double height, HomePageLayout& layout);

// What the page needs of the main window (MDIForm1).
class HomePageHost {
 public:
  virtual ~HomePageHost() = default;
  virtual const ui::ImageList* StatusImages() const = 0;       // ilsStatus
  virtual const ui::ImageList* UnitImages() const = 0;         // ilsZV16
  virtual bool HolderBackColor(std::uint32_t* rgb) const = 0;  // zvFormHolder1.BackColor
  // Selects the node of tvwMenu2 with that key; false when the tree has none.
  virtual bool SelectMenuNode(const std::string& key) = 0;
  virtual void tvwMenu2_MouseUp(int button, int shift, float x, float y) = 0;
  virtual void SelectUnitByDbID(std::int32_t id) = 0;
  virtual void PopupEventMenu() = 0;  // mnu(8)
  // The main window's own top-level window, whose activation reloads the page.
  virtual QWidget* MainWidget() = 0;
};

class frmHomePage : public ctlhost::Form, public commands::HomePageForm {
 public:
  explicit frmHomePage(HomePageHost& host, QWidget* parent = nullptr);
  ~frmHomePage() override;

  // Counts, outdated units and the messages of one level ("" all).
  void RefreshInfo(const std::string& msgLevel) override;
  // Its first part: requeries the recordsets, counts the units per type and the outdated ones
  // in one pass over rsUnits and shows the counts. False (nothing changed) without a database.
  bool RefreshCounts(std::int32_t* outdated);
  void Activate();
  void Label1_Click(int index);
  void Image1_Click(int index);
  void ListView1_ColumnClick(int column);
  void ListView1_DblClick();
  void ListView1_MouseUp(int button);
  // Enter in txtSearchName.
  void SearchUnits();
  void TreeView2_DblClick();

  const HomePageLayout& Layout() const { return layout_; }
  const com::DispatchTable& Table() const override;

  zv::zvButton* zvButton1 = nullptr;
  zv::zvButton* zvbfr3 = nullptr;
  std::array<zv::zvButton*, 4> zvButtonLabel{};
  QLabel* picHome = nullptr;
  QLabel* Picture1 = nullptr;
  QLabel* Picture2 = nullptr;
  std::array<QLabel*, 20> Label1{};  // 0 to 9 and 17 to 19
  std::array<QLabel*, 10> Label2{};
  std::array<QLabel*, 3> Image1{};
  QLineEdit* txtSearchName = nullptr;
  QComboBox* cboLookIn = nullptr;
  QTreeWidget* TreeView2 = nullptr;
  QTreeWidget* ListView1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Busy;
  // The count rows' texts and figures drawn smaller, all alike, while the panel is too narrow
  // for a label and its figure side by side (a scaled screen); at the designed size otherwise.
  void FitCountRows();
  int rowPixels_ = 0;  // the rows' designed font size
  void Load();
  void ApplyLayout();
  // Lets pending events run; false when the page was unloaded meanwhile.
  bool DoEvents();

  HomePageHost& host_;
  HomePageLayout layout_;
  std::unique_ptr<ui::QtKeyedList> messages_;
  std::unique_ptr<ui::QtKeyedTree> results_;
  std::shared_ptr<jet::Recordset> levelMessages_;
  int busy_ = 0;
  bool unloaded_ = false;
  QPointer<QWindow> lastFocus_;
};

// Registers frmHomePage by name over the main window's seams.
void RegisterHomePage(ctlhost::FormRegistry& forms, HomePageHost& host);

}  // namespace manager
