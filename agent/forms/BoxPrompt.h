#pragma once
// Message boxes of the agent's windows: the prompt's styles as QMessageBox buttons and icons,
// the text always plain.

#include "common/ui/Prompt.h"

class QWidget;

namespace agentforms {

class BoxPrompt : public ui::Prompt {
 public:
  explicit BoxPrompt(QWidget* owner = nullptr) : owner_(owner) {}
  int MsgBox(const std::string& text, int style, const std::string& title) override;

 private:
  QWidget* owner_;
};

}  // namespace agentforms
