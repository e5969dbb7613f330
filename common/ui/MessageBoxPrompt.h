#pragma once
// Message boxes of the programs' windows: the buttons, icon and default button that the style
// asks for, and the answer the user gives.

#include <QMessageBox>

#include <string>
#include <utility>

#include "common/ui/Prompt.h"

namespace ui {

class MessageBoxPrompt : public Prompt {
 public:
  // defaultTitle captions a box asked without a title (the program's title).
  explicit MessageBoxPrompt(QWidget* parent = nullptr, std::string defaultTitle = {})
      : parent_(parent), defaultTitle_(std::move(defaultTitle)) {}
  int MsgBox(const std::string& text, int style, const std::string& title) override;

 private:
  QWidget* parent_;
  std::string defaultTitle_;
};

// Sets the box's buttons with their texts in the program's language, its icon and default
// button as the style asks (an unknown button set is OK alone); the text is plain.
void ApplyMsgBoxStyle(QMessageBox& box, int style);
// The text of a standard button in the program's language, "&" before its access key.
QString StandardButtonText(QMessageBox::StandardButton button);
// The answer number of a pressed button; closing the box answers Cancel where the box has one,
// else OK (or No for Yes/No).
int MsgBoxAnswer(QMessageBox::StandardButton pressed, int style);

}  // namespace ui
