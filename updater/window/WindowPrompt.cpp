/*
 * Asks through a real message box, or, when a log path is set in the environment, records the
 * question and answers it with no window.
 */
#include "updater/window/WindowPrompt.h"

#include <cstdio>
#include <cstdlib>

#include "common/ui/MessageBoxPrompt.h"

namespace updalink {

int WindowPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
  if (const char* log = std::getenv("ZENVOLTA_PROMPT_LOG")) {
    // A log that cannot be opened falls through to the real box.
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%d|%s|%s\n", style, title.c_str(), text.c_str());
      std::fclose(f);
    }
    const char* answer = std::getenv("ZENVOLTA_PROMPT_ANSWER");
    // An empty answer counts as unset; atoi turns text without a leading number into 0.
    if (answer && *answer) return std::atoi(answer);
    return ui::TerminalPrompt::UnattendedAnswer(style);
  }
  return ui::MessageBoxPrompt().MsgBox(text, style, title);
}

}  // namespace updalink
