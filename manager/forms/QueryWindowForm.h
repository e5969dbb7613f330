#pragma once
// What the unit and the software query windows share: the same controls, the reopen
// operations on them, the criteria pane that hides and the layout around the result list.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "common/ui/QtKeyedViews.h"
#include "manager/trees/ReportReopen.h"
#include "platform/ctlhost/Form.h"

namespace zv {
class zvButton;
}

namespace manager {

class QueryWindowForm : public ctlhost::Form, public trees::QueryWindow {
 public:
  // trees::QueryWindow
  void CheckItem(int listView, const std::string& key) override;
  void UncheckAll(int listView) override;
  void ClearList(int listView) override;
  int ItemCount(int listView) const override;
  void SetValueText(int index, const std::string& text) override;
  void SetCheck1(int value) override;
  void SetTitle(const std::string& caption) override;
  void HideProperties(bool hide) override;
  void LockDrawing(bool lock) override;

  virtual void Layout();
  void ToggleCheck1();  // Label4
  void ResultMouseUp(Qt::MouseButton button);
  std::string Title() const;
  bool PropertiesHidden() const { return propertiesHidden_; }
  QComboBox* ComboNamed(const std::string& name) const;

  zv::zvButton* zvButton1 = nullptr;
  zv::zvButton* zvButton2 = nullptr;
  std::array<zv::zvButton*, 3> zvBmnu{};  // no element 1
  QTreeWidget* ListView1 = nullptr;
  QTreeWidget* ListView2 = nullptr;
  QTreeWidget* ListView3 = nullptr;
  QTreeWidget* ListView4 = nullptr;
  std::array<QComboBox*, 2> Combo{};
  std::array<QLineEdit*, 3> txtValue{};
  QComboBox* Combo1 = nullptr;
  QComboBox* Combo2 = nullptr;
  QComboBox* Combo3 = nullptr;
  QComboBox* Combo4 = nullptr;
  QComboBox* Combo5 = nullptr;
  QCheckBox* Check1 = nullptr;
  QObject* Label4 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command3 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command5 = nullptr;

 protected:
  QueryWindowForm(const std::string& name, QWidget* parent) : ctlhost::Form(name, parent) {}
  // Takes the controls of the loaded form.
  void FindControls();
  QTreeWidget* List(int listView) const;
  // ListView3 sorted descending on its first column, the title with the row count.
  void SortResults();
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<ui::QtKeyedList> results_;
  std::unique_ptr<ui::QtKeyedList> conditions_;
  std::function<void(const std::string& key)> showUnitMenu_;
  bool propertiesHidden_ = false;
  // CheckItem stops at the first item of the key.
  bool checkFirstOnly_ = false;
};

}  // namespace manager
