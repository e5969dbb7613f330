#pragma once
// The single-field editor: one stored field of one unit in a multi-line box; OK stores it
// through the unit views' write rule, Cancel closes. Shown modally over the unit window.

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

#include "common/ui/Prompt.h"
#include "manager/unitviews/FieldEdit.h"
#include "platform/ctlhost/Form.h"

namespace db {
struct DbState;
}
namespace ui {
class ImageList;
}

namespace manager {

class frmEdit : public ctlhost::Form, public unitviews::FieldEditor {
 public:
  // images: the main window's ilsZV16, whose image of the row becomes the window's icon.
  frmEdit(unitviews::UnitWindow& unitWindow, db::DbState& db, ui::Prompt& prompt,
          const ui::ImageList* images, QWidget* parent = nullptr);

  // The "Data - Edit" title.
  static QString Title();

  unitviews::FieldEditorState& State() override { return state_; }
  void SetUnitCaption(const std::string& caption) override;
  void SetValueText(const std::string& text) override;
  std::string ValueText() const override;
  bool ValueChanged() const override { return changed_; }
  void ClearValueChanged() override { changed_ = false; }
  void SetReportFont() override;
  void SetOkEnabled(bool enabled) override;
  void SetIconKey(const std::string& imageKey) override;
  void ShowModal() override;
  void Close() override { Unload(); }

  // Runs once the window is shown, before the modal wait (tests take pictures and click here).
  std::function<void(frmEdit&)> onShown;

  QLabel* lblUnit;
  QTextEdit* txtValue;
  QPushButton* Command1;
  QPushButton* Command3;
  QLabel* lblMultiVal;
  QLabel* lblRecord;
  QLabel* lblDBID;

 protected:
  // The window's close box is Cancel.
  void closeEvent(QCloseEvent* event) override;

 private:
  unitviews::UnitWindow& unitWindow_;
  db::DbState& db_;
  ui::Prompt& prompt_;
  const ui::ImageList* images_;
  unitviews::FieldEditorState state_;
  bool changed_ = false;
};

}  // namespace manager
