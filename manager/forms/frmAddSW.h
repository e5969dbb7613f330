#pragma once
// The add-or-change dialog of a program definition: title, file and an optional version range
// of three parts each.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

#include "common/software/SoftInfo.h"
#include "common/ui/Prompt.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class frmAddSW : public ctlhost::Form {
 public:
  using Store = std::function<void(const software::ProgramDefinition&)>;
  frmAddSW(Store store, ui::Prompt& prompt, QWidget* parent = nullptr);

  // Fills the boxes from a row: the versions when the row has both.
  void Fill(const software::ProgramDefinition& program);
  // Command1: true when stored (the dialog then closes).
  bool Ok();
  void SetVersionEnabled(bool on);

  QLineEdit* Text1;
  QLineEdit* Text2;
  QCheckBox* Check1;
  QLineEdit* Text3;
  QLineEdit* Text4;
  QLineEdit* Text5;
  QLineEdit* Text6;
  QLineEdit* Text7;
  QLineEdit* Text8;
  QPushButton* Command1;
  QPushButton* Command2;

 private:
  Store store_;
  ui::Prompt& prompt_;
};

}  // namespace manager
