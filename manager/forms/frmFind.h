#pragma once
// The find pane beside the unit tree: units whose value in one field contains a text, in one
// group or all, as hits that open the unit or its pop-up menu.

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/QtKeyedViews.h"
#include "manager/units/GroupChoice.h"
#include "manager/units/ShownUnits.h"
#include "platform/ctlhost/Form.h"

namespace zv {
class zvButton;
}

namespace manager {

// The result tree of the find and duplicate panes, unit hits keyed "<ID>@dbID": a press
// selects the hit under the mouse, so that the pop-up acts on the hit clicked; a double click
// opens the selected hit.
class UnitResultTree : public QObject {
 public:
  UnitResultTree(QTreeWidget* view, const ui::ImageList* images,
                 std::function<void(std::int32_t id)> open,
                 std::function<void(const std::string& key)> menu);
  ui::QtKeyedTree& Tree() { return tree_; }
  std::string SelectedKey() const;
  std::vector<std::string> Keys() const;  // the top-level hits in order
  void Open();
  void MouseUp(Qt::MouseButton button);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidget* view_;
  ui::QtKeyedTree tree_;
  std::function<void(std::int32_t)> open_;
  std::function<void(const std::string&)> menu_;
};

struct FindContext {
  const ui::ImageList* images = nullptr;                     // ilsZV16
  QColor holderBackColor = Qt::white;                        // zvFormHolder1's BackColor
  std::function<void(std::int32_t id)> selectUnit;           // SelectUnitByDbID
  std::function<void(const std::string& key)> showUnitMenu;  // mnu(7) with that Tag
  // Hides zvFormHolder2, lays the main window out and unchecks the Find button.
  std::function<void()> closePane;
};

class frmFind : public ctlhost::Form, public units::ShownUnitsForm {
 public:
  explicit frmFind(FindContext context, QWidget* parent = nullptr);

  // zvButton3 or Enter in txtSearchName.
  void Search();
  // zvButton2: the pane is hidden, the window stays loaded.
  void ClosePane();
  void Layout();
  UnitResultTree& Hits() { return *hits_; }
  ui::KeyedTree* ShownTree() override { return &hits_->Tree(); }

  zv::zvButton* zvButton1;
  zv::zvButton* zvButton2;
  zv::zvButton* zvButton3;
  zv::zvButton* zvButton8;
  QLineEdit* txtSearchName;
  QComboBox* cboLookIn;
  QComboBox* Combo2;
  QTreeWidget* TreeView2;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  FindContext context_;
  std::unique_ptr<UnitResultTree> hits_;
  std::vector<units::GroupEntry> groups_;
};

}  // namespace manager
