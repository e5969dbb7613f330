#pragma once
// The group editor: a group's name, description and notes, and its members; OK stores the
// group and the units that joined or left, then moves their nodes in the unit tree.

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "platform/ctlhost/Form.h"

namespace software {
class clsSWCache;
}

namespace manager {

class frmEditGroup;

struct EditGroupContext {
  ui::Prompt* prompt = nullptr;
  const ui::ImageList* images = nullptr;  // ilsZV16
  software::clsSWCache* cache = nullptr;  // SWCache
  ui::KeyedTree* tree = nullptr;          // tvwUnits
  std::string* editGroupKey = nullptr;    // "Root" or the group's gGUID
  // Command4: the unit picker over this editor, shown modally.
  std::function<void(frmEditGroup&)> pickUnits;
};

class frmEditGroup : public ctlhost::Form {
 public:
  explicit frmEditGroup(EditGroupContext context, QWidget* parent = nullptr);

  // The fields and members of the group EditGroupKey names (at the first showing).
  void LoadGroup();
  // Command1: stores and closes; a blank name or a refused write keeps the window open.
  void Save();
  // Command3: the selected member rows leave the list (nothing is stored before OK).
  void DeleteSelected();
  ui::KeyedList& Members() { return *members_; }

  QTabWidget* SSTab1;
  QLineEdit* txtName;         // txtInfo(0)
  QLineEdit* txtDescription;  // txtInfo(1)
  QTextEdit* txtNotes;        // txtInfo(2)
  QTreeWidget* ListView1;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool loaded_ = false;
  EditGroupContext context_;
  std::unique_ptr<ui::QtKeyedList> members_;
  std::vector<long> membersAtLoad_;
};

}  // namespace manager
