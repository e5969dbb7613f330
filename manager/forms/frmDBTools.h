#pragma once
// The stale-unit window: the units of one type (and group) not inventoried for a number of
// days, with a check box each, and the pop-up commands on the checked ones.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/text/VbDate.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/units/GroupChoice.h"
#include "manager/units/StaleUnits.h"
#include "platform/ctlhost/Form.h"

namespace manager {

struct DBToolsContext {
  ui::Prompt* prompt = nullptr;
  const ui::ImageList* images = nullptr;  // ilsZV16
  software::clsSWCache* cache = nullptr;  // SWCache
  units::UnitViews* views = nullptr;      // tvwUnits and the open unit lists
  // Shows the group picker modally and gives its SelectedKey ("" when cancelled).
  std::function<std::string()> pickGroup;
  // The list's own pop-up menu (mnu(13)) at the mouse.
  std::function<void()> showListMenu;
  // MDIForm1.LoadTreeView.
  std::function<void()> loadTreeView;
  // Today; empty: the clock.
  std::function<text::VbDate()> today;
};

// The window opens only on an open database; otherwise string 803 is shown.
bool DBToolsCanOpen(ui::Prompt& prompt);

class frmDBTools : public ctlhost::Form {
 public:
  explicit frmDBTools(DBToolsContext context, QWidget* parent = nullptr);

  // Command3.
  void ListStaleUnits();
  // A caption of the pop-up menu: check all, uncheck all, delete, move to group, set inactive.
  void MenuExec(const std::string& caption);
  // Command5: closes, then rebuilds the unit tree.
  void CloseAndRebuild();
  void ListMouseUp(Qt::MouseButton button);

  std::vector<std::string> CheckedKeys() const;
  void SetChecked(const std::string& key, bool on);
  ui::KeyedList& List() { return *list_; }

  QComboBox* Combo1;
  QComboBox* Combo2;
  QLineEdit* Text1;
  QCheckBox* Check1;
  QPushButton* Command3;
  QPushButton* Command5;
  QTreeWidget* ListView1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  units::StaleTargets Targets();
  DBToolsContext context_;
  std::unique_ptr<ui::QtKeyedList> list_;
  std::vector<units::GroupEntry> groups_;
};

}  // namespace manager
