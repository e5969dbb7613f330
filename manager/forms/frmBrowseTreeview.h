#pragma once
// The group picker: the groups of the database as a tree; the key of the one accepted
// outlives the window for the caller that showed it modally.

#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "common/ui/QtKeyedViews.h"
#include "manager/commands/Forms.h"
#include "platform/ctlhost/Form.h"

namespace manager {

// SelectedKey: the gGUID of the group last accepted; "" from each load on, and after a cancel.
std::string& BrowseTreeviewSelectedKey();

class frmBrowseTreeview : public ctlhost::Form, public commands::BrowseTreeviewForm {
 public:
  explicit frmBrowseTreeview(const ui::ImageList* images, QWidget* parent = nullptr);

  // Command1: takes the selected node's key, then closes.
  void Accept();
  std::string SelectedKey() const override { return BrowseTreeviewSelectedKey(); }
  ui::KeyedTree& Groups() { return *groups_; }

  QTreeWidget* TreeView1;
  QPushButton* Command1;
  QPushButton* Command2;

 private:
  std::unique_ptr<ui::QtKeyedTree> groups_;
};

}  // namespace manager
