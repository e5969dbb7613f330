#pragma once
// The print dialog behind a small interface: windows show the real one, tests script it.

#include <optional>
#include <string>

namespace ui {

struct PrintChoice {
  std::string printerName;  // empty: the default printer
  int copies = 1;
};

class PrintDialog {
 public:
  virtual ~PrintDialog() = default;
  // The printer and copies confirmed, or nothing when the user cancelled or it failed.
  virtual std::optional<PrintChoice> Show() = 0;
};

// For tests: gives the scripted choice (or a cancel) and counts the showings.
class ScriptedPrintDialog : public PrintDialog {
 public:
  explicit ScriptedPrintDialog(std::optional<PrintChoice> answer) : answer_(std::move(answer)) {}
  std::optional<PrintChoice> Show() override {
    ++shown;
    return answer_;
  }
  int shown = 0;

 private:
  std::optional<PrintChoice> answer_;
};

}  // namespace ui
