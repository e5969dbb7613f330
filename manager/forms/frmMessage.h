#pragma once
// The message window: a pop-up message from a sender to the current unit (or to every unit)
// through the messenger mailslot.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "common/ui/Prompt.h"
#include "manager/commands/Forms.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class frmMessage : public ctlhost::Form, public commands::MessageForm {
 public:
  explicit frmMessage(ui::Prompt& prompt, QWidget* parent = nullptr);

  void SetRecipient(const std::string& text) override;
  // Sends the boxes' message and shows how it went; the window stays.
  void Command3_Click();

  QLineEdit* Text1;
  QTextEdit* Text2;
  QLineEdit* Text3;
  QPushButton* Command3;

 private:
  ui::Prompt& prompt_;
};

}  // namespace manager
