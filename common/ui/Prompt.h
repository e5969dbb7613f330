#pragma once
// Message boxes through one small interface: the manager's forms show real boxes, tests script
// the answers, and window-less runs answer on the terminal or take the safe default.

#include <functional>
#include <string>
#include <vector>

namespace ui {

// Button sets, icons and answers with the numbers the callers test.
constexpr int kVbOkOnly = 0;
constexpr int kVbOkCancel = 1;
constexpr int kVbAbortRetryIgnore = 2;
constexpr int kVbYesNoCancel = 3;
constexpr int kVbYesNo = 4;
constexpr int kVbRetryCancel = 5;
constexpr int kVbCritical = 16;
constexpr int kVbQuestion = 32;
constexpr int kVbExclamation = 48;
constexpr int kVbInformation = 64;
constexpr int kVbDefaultButton2 = 256;
// Above every other window, as a box of the whole system is.
constexpr int kVbSystemModal = 4096;

constexpr int kVbOk = 1;
constexpr int kVbCancel = 2;
constexpr int kVbAbort = 3;
constexpr int kVbRetry = 4;
constexpr int kVbIgnore = 5;
constexpr int kVbYes = 6;
constexpr int kVbNo = 7;

class Prompt {
 public:
  virtual ~Prompt() = default;
  // Shows text with the buttons and icon of style; returns the answer.
  virtual int MsgBox(const std::string& text, int style, const std::string& title) = 0;
};

// Without a display: asks on the terminal when standard input is one, otherwise takes the
// safe answer (No, Cancel or OK) and writes the question and the answer to the log sink.
class TerminalPrompt : public Prompt {
 public:
  using LogSink = std::function<void(const std::string&)>;
  explicit TerminalPrompt(LogSink log = {});
  int MsgBox(const std::string& text, int style, const std::string& title) override;
  // The answer taken when nobody can be asked.
  static int UnattendedAnswer(int style);

 private:
  LogSink log_;
};

// For tests: hands out scripted answers in order and records every question.
class ScriptedPrompt : public Prompt {
 public:
  struct Question {
    std::string text;
    int style;
    std::string title;
  };
  explicit ScriptedPrompt(std::vector<int> answers = {}) : answers_(std::move(answers)) {}
  int MsgBox(const std::string& text, int style, const std::string& title) override;
  const std::vector<Question>& asked() const { return asked_; }
  // Answer given once the script is used up.
  int fallback = kVbNo;

 private:
  std::vector<int> answers_;
  std::size_t next_ = 0;
  std::vector<Question> asked_;
};

}  // namespace ui
