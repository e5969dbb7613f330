#pragma once
// The updater's message boxes. ZENVOLTA_PROMPT_LOG (tests) writes each question to that file as
// "style|title|text" instead and answers with ZENVOLTA_PROMPT_ANSWER (a number, else No or OK).

#include "common/ui/Prompt.h"

namespace updalink {

class WindowPrompt : public ui::Prompt {
 public:
  int MsgBox(const std::string& text, int style, const std::string& title) override;
};

}  // namespace updalink
