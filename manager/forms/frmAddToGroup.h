#pragma once
// The unit picker of the group editor: the units by type, group and "ungrouped only"; Add hands
// the selected rows to the editor's member list and stores nothing.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "common/ui/QtKeyedViews.h"
#include "manager/units/GroupChoice.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class frmAddToGroup : public ctlhost::Form {
 public:
  // members: the editor's member list, which Add fills.
  frmAddToGroup(const ui::ImageList* images, ui::KeyedList* members, QWidget* parent = nullptr);

  // Refills the list from the filters.
  void GetUnits();
  void GroupChoice(int index);
  // Command1: the selected rows to the editor, then closes.
  void AddSelected();
  ui::KeyedList& Units() { return *units_; }
  const std::string& FilterGroupGUID() const { return filterGroupGUID_; }

  QComboBox* Combo1;
  QComboBox* cboGroups;
  QCheckBox* Check1;
  QTreeWidget* ListView1;
  QPushButton* Command1;
  QPushButton* Command3;

 private:
  ui::KeyedList* members_;
  std::unique_ptr<ui::QtKeyedList> units_;
  std::vector<units::GroupEntry> groups_;
  std::string filterGroupGUID_;
};

}  // namespace manager
