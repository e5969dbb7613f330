#pragma once
// What the updater's run shows: the main window implements this, tests record it, and runs
// without a window log it. Every call returns once the change is visible.

#include <chrono>
#include <string>

namespace updater {

class ProgressBar;

enum class StepMark { kCurrent, kDone, kFailed };

class UpdaterView {
 public:
  virtual ~UpdaterView() = default;
  // Rows 0 to 3: connect, read the list, download, install.
  virtual void MarkStep(int row, StepMark mark) = 0;
  virtual void SetStatus(const std::string& text) = 0;  // lblStatus
  virtual void SetSize(const std::string& text) = 0;    // lblSize
  virtual void SetHeader(const std::string& text) = 0;  // Label2
  // Bar 1 is the file's (ProgressBar1), bar 2 the whole run's (ProgressBar2).
  virtual void ShowBar(int bar, const ProgressBar& state) = 0;
  // True: picAVI shown over the header, the animation playing; false: stopped and hidden.
  virtual void Animate(bool playing) = 0;
  virtual void EnableButtons(bool command1, bool command2) = 0;
  virtual void SetCommand1Caption(const std::string& text) = 0;
  // An information box with OK, and the Yes/No question of the check (true for Yes).
  virtual void Inform(const std::string& text, const std::string& title) = 0;
  virtual bool Ask(const std::string& text, const std::string& title) = 0;
  // Lets pending window messages run.
  virtual void Yield() = 0;
  // Ends the program at once with the exit code; never returns.
  [[noreturn]] virtual void EndProgram(int exitCode) = 0;
};

}  // namespace updater
