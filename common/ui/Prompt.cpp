/*
 * Answers message boxes without a window, either from a terminal or from a script. TerminalPrompt
 * derives the choices from the style, then asks on standard error and reads standard input; when
 * that is no terminal, or no usable reply comes, UnattendedAnswer decides. ScriptedPrompt records
 * each question and hands out its prepared answers in order.
 */
#include "common/ui/Prompt.h"

#include <unistd.h>

#include <cctype>
#include <iostream>

namespace ui {
namespace {

struct Choice {
  const char* label;
  char key;
  int answer;
};

std::vector<Choice> ChoicesOf(int style) {
  switch (style & 7) {
    case kVbOkCancel: return {{"OK", 'o', kVbOk}, {"Cancel", 'c', kVbCancel}};
    case kVbAbortRetryIgnore:
      return {{"Abort", 'a', kVbAbort}, {"Retry", 'r', kVbRetry}, {"Ignore", 'i', kVbIgnore}};
    case kVbYesNoCancel: return {{"Yes", 'y', kVbYes}, {"No", 'n', kVbNo}, {"Cancel", 'c', kVbCancel}};
    case kVbYesNo: return {{"Yes", 'y', kVbYes}, {"No", 'n', kVbNo}};
    case kVbRetryCancel: return {{"Retry", 'r', kVbRetry}, {"Cancel", 'c', kVbCancel}};
    default: return {{"OK", 'o', kVbOk}};
  }
}

}  // namespace

TerminalPrompt::TerminalPrompt(LogSink log) : log_(std::move(log)) {}

int TerminalPrompt::UnattendedAnswer(int style) {
  switch (style & 7) {
    case kVbOkCancel: case kVbYesNoCancel: case kVbRetryCancel: return kVbCancel;
    case kVbAbortRetryIgnore: return kVbAbort;
    case kVbYesNo: return kVbNo;
    default: return kVbOk;
  }
}

int TerminalPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
  const std::vector<Choice> choices = ChoicesOf(style);
  if (!isatty(STDIN_FILENO)) {
    int answer = UnattendedAnswer(style);
    // The sink may be empty, and calling an empty std::function throws.
    if (log_) {
      std::string label;
      for (const Choice& c : choices) {
        if (c.answer == answer) label = c.label;
      }
      log_((title.empty() ? std::string() : title + ": ") + text + " -> " + label +
           " (no one to ask)");
    }
    return answer;
  }
  // With a single choice there is nothing to decide, so the text is shown and the call returns
  // without waiting for input.
  if (choices.size() == 1) {
    std::cerr << (title.empty() ? "" : title + ": ") << text << "\n";
    return choices[0].answer;
  }
  // An empty or unknown reply uses up one of five tries; end of input stops at once. Both end in
  // the unattended answer, so the loop cannot hang on bad input.
  for (int tries = 0; tries < 5; ++tries) {
    std::cerr << (title.empty() ? "" : title + ": ") << text << " [";
    for (std::size_t i = 0; i < choices.size(); ++i) {
      std::cerr << (i ? "/" : "") << choices[i].label;
    }
    std::cerr << "] " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) break;
    if (!line.empty()) {
      // Only the first letter counts, in either case. The cast matters because tolower is
      // undefined for negative char values.
      char k = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
      for (const Choice& c : choices) {
        if (c.key == k) return c.answer;
      }
    }
  }
  return UnattendedAnswer(style);
}

int ScriptedPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
  // Recorded before the answer is chosen, so questions answered by the fallback are listed too.
  asked_.push_back({text, style, title});
  if (next_ < answers_.size()) return answers_[next_++];
  return fallback;
}

}  // namespace ui
