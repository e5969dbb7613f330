#pragma once
// The menu control's "Menu Icons" page: an icon picture and mask colour for each menu item of
// the edited form, and the control's general settings. It edits its own copy of the icon
// table and gives it to the control on apply.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hookmenu/zvMenuControl.h"
#include "platform/ctlhost/PropertyPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace ui {
class Prompt;
}

namespace zv {

class ctxCoolList;

class pagBitmaps : public ctlhost::PropertyPage {
 public:
  explicit pagBitmaps(QWidget* parent = nullptr);
  ~pagBitmaps() override;

  // The page's one public property.
  bool Modified() const { return modified_; }
  void SetModified(bool value);
  // Late-bound: "Modified".
  com::Dispatch& Object();

  // The open dialog: a file name, or nothing when cancelled (then nothing changes). Unset:
  // a file dialog.
  std::function<std::optional<std::string>(const std::string& filter)> chooseFile;
  // The Clear question; null: a message box.
  ui::Prompt* prompt = nullptr;
  static constexpr const char* kFilter =
      "Icons And Graphics (*.ico;*.bmp;*.gif;*.jpg)|*.ico;*.bmp;*.gif;*.jpg|All files (*.*)|*.*";

  // The page's controls.
  QGroupBox* Frame1;
  QLabel* labMenu;
  QLabel* labNum;
  QToolButton* cmdAdd;
  QToolButton* cmdRemove;
  QPushButton* cmdClear;
  ctxCoolList* lstMenu;
  QGroupBox* fraControls;
  QComboBox* cobMenus;
  QLabel* picBmp;
  QLabel* imgBmp;
  QToolButton* cmdOpen;
  QComboBox* cobMaskColor;
  QGroupBox* fraCommon;
  QCheckBox* chkDisabled;
  QCheckBox* chkSystemFont;
  QComboBox* cobSize;
  QGroupBox* fraCustom;
  QComboBox* cboMenuStyle;
  QComboBox* cboDraw;
  QComboBox* cboAutoColumn;

  const std::vector<zvMenuControl::IconEntry>& IconCopy() const { return icons_; }
  // 1-based position in the copy of the shown entry; 0 for none.
  int CurrentEntry() const { return current_; }
  ctlhost::Picture Preview() const { return preview_; }

  // The handlers the controls run.
  void ListClick();
  void ListDblClick();
  void AddClicked();
  void RemoveClicked();
  void ClearClicked();
  void OpenClicked();
  // Dragging the preview, points in picBmp's coordinates.
  void DragStart(QPoint at);
  void DragMove(QPoint at);
  void DragEnd(QPoint at);

  // A mask text as the page writes it ("#" and hexadecimal digits, "#" or "&H" optional);
  // nothing when it holds no hexadecimal digit.
  static std::optional<std::int64_t> ParseMask(const std::string& text);

 protected:
  void OnInitialize() override;
  void OnSelectionChanged() override;
  void OnApplyChanges() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Dispatcher;
  void FillList();
  void StoreEntry();
  void Touched();
  void ShowPreview(ctlhost::Picture picture);
  void CentrePreview();
  int FindEntry(const std::string& key) const;
  std::string ItemKey() const;
  bool ItemHasEntry() const;

  std::shared_ptr<zvMenuControl> control_;
  std::vector<zvMenuControl::IconEntry> icons_;
  int current_ = 0;
  bool filling_ = false;
  bool dragging_ = false;
  QPoint dragStart_;
  bool modified_ = false;
  bool changedSinceLoad_ = false;
  ctlhost::Picture preview_;
  std::unique_ptr<Dispatcher> dispatch_;
};

}  // namespace zv
