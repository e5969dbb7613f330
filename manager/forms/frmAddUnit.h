#pragma once
// Adding a unit by hand, or completing a stored one (change mode): type, name, product type,
// serial number, address, user, group and the other attributes; OK stores what was entered.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/commands/Forms.h"
#include "manager/units/AddUnit.h"
#include "manager/units/GroupChoice.h"
#include "platform/ctlhost/Form.h"

namespace manager {

struct AddUnitContext {
  ui::Prompt* prompt = nullptr;
  // The input box (prompt, title, default); nullopt when cancelled.
  std::function<std::optional<std::string>(const std::string& prompt, const std::string& title,
                                           const std::string& value)>
      inputBox;
  // MDIForm1.LoadTreeView.
  std::function<void()> loadTreeView;
  // The open unit window shows the unit again (nothing when it is not loaded).
  std::function<void(std::int32_t id)> showUnitAgain;
};

class frmAddUnit : public ctlhost::Form, public commands::AddUnitForm {
 public:
  explicit frmAddUnit(AddUnitContext context, QWidget* parent = nullptr);

  void SetChangeMode(bool change) override { changeMode_ = change; }
  void SetUnitGUID(const std::string& uGUID) override { unitGUID_ = uGUID; }
  // Change mode's fill from rsUnits' current row; the entries count as unchanged afterwards.
  void LoadData();
  // The double click on an attribute: its value through the input box.
  void EditValue(const std::string& key);
  // Command1: checks, stores, refreshes and closes; a message keeps the window open.
  void Store();

  const std::vector<units::AttributeItem>& Items() const { return items_; }

  QComboBox* Combo1;
  QComboBox* Combo2;
  std::array<QLineEdit*, 5> txtValue{};
  QTreeWidget* ListView1;
  QPushButton* Command1;
  QPushButton* Command3;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ResetChanged();
  AddUnitContext context_;
  bool changeMode_ = false;
  std::string unitGUID_;
  long unitId_ = 0;
  bool loaded_ = false;
  std::unique_ptr<ui::QtKeyedList> list_;
  std::vector<units::AttributeItem> items_;
  std::vector<units::GroupEntry> groups_;
  bool typeChanged_ = false, groupChanged_ = false;
  std::array<bool, 5> boxChanged_{};
};

}  // namespace manager
