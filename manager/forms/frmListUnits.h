#pragma once
// The unit list of a unit-type node of the navigation tree, hosted in the main window's form
// holder: the node's units (of one group or all) in the columns of the node's type.

#include <QComboBox>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/QtKeyedViews.h"
#include "manager/commands/Forms.h"
#include "manager/trees/NavigationCommands.h"
#include "manager/units/GroupChoice.h"
#include "manager/units/ShownUnits.h"
#include "platform/ctlhost/Form.h"

namespace zv {
class zvButton;
}

namespace manager {

struct ListUnitsContext {
  const ui::ImageList* images = nullptr;  // ilsZV16
  QColor holderBackColor = Qt::white;     // zvFormHolder1's BackColor
  // The unit pop-up menu (mnu(7)) with its Tag: a row key or "Multi".
  std::function<void(const std::string& tag)> showUnitMenu;
  // SelectUnitByDbID.
  std::function<void(std::int32_t id)> selectUnit;
  // The key of the node selected in tvwMenu2, which a group choice relists.
  std::function<std::string()> selectedNodeKey;
};

class frmListUnits : public ctlhost::Form,
                     public trees::ListUnitsWindow,
                     public commands::UnitSelectionForm,
                     public units::ShownUnitsForm {
 public:
  explicit frmListUnits(ListUnitsContext context, QWidget* parent = nullptr);

  void SetTitle(const std::string& caption) override;
  void SetTitleTag(const std::string& tag) override;
  void ListUnits(std::string& key) override;

  // The rows the "Multi" commands walk.
  std::vector<std::string> ItemKeys() const override;
  bool ItemSelected(const std::string& key) const override;
  void RemoveItem(const std::string& key) override { units_->RemoveRow(key); }

  // cboGroups' choice of an entry (by its index).
  void GroupChoice(int index);
  void OpenUnit();
  // The right button released over the list.
  void ListMouseUp(Qt::MouseButton button);
  void Layout();

  ui::KeyedList& UnitList() { return *units_; }
  ui::KeyedList* ShownList() override { return units_.get(); }
  const std::string& GroupFilterGUID() const { return groupFilterGUID_; }
  std::string Title() const;

  zv::zvButton* zvButton1;
  QComboBox* cboGroups;
  QTreeWidget* ListView1;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ListUnitsContext context_;
  std::unique_ptr<ui::QtKeyedList> units_;
  std::vector<units::GroupEntry> groups_;
  std::string groupFilterGUID_;
  std::string tag_;
};

}  // namespace manager
