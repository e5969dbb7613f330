#pragma once
// What the database procedures need of the manager's shell: message boxes, the splash window,
// the open dialog and the main window's trees. The manager implements it over its forms;
// HeadlessShell serves runs without windows (the database check) and tests replace it.

#include <string>

#include "common/ui/Prompt.h"

namespace db {

class DbShell {
 public:
  virtual ~DbShell() = default;

  // Message boxes, with VB's style and answer numbers.
  virtual ui::Prompt& Prompt() = 0;
  // The title of the program's message boxes.
  virtual std::string ProgramTitle() const { return "Zenvolta Lumitax Manager"; }
  // SetTopMost(frmSplash, False): the splash window leaves the topmost band, so that it cannot
  // cover the message box that follows.
  virtual void SplashNotTopMost() = 0;
  // OpenDatabaseDialog with the main window as owner: the chosen path, or "" when cancelled.
  virtual std::string OpenDatabaseDialog(const std::string& title) = 0;
  // Lets pending window messages run once.
  virtual void DoEvents() = 0;
  // LockWindowUpdate on the main window (true) and its release (false).
  virtual void LockMainWindowUpdate(bool lock) = 0;
  // MDIForm1.LoadTreeView and MDIForm1.LoadtvwMenu2.
  virtual void LoadTreeView() = 0;
  virtual void LoadtvwMenu2() = 0;
  virtual bool MainWindowVisible() const = 0;
  // MDIForm1.zvBNav_Click: shows a section again (0 is the unit hardware view).
  virtual void zvBNav_Click(int index) = 0;
  // Ends the program at once (the user refused an upgrade or a repair).
  virtual void EndProgram() = 0;
};

// A shell without windows: questions go to the prompt it is given (a TerminalPrompt by
// default), the window calls do nothing, and EndProgram records the request for the caller,
// which ends its run.
class HeadlessShell : public DbShell {
 public:
  HeadlessShell() : prompt_(&terminal_) {}
  explicit HeadlessShell(ui::Prompt& prompt) : prompt_(&prompt) {}
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;
  ui::Prompt& Prompt() override { return *prompt_; }
  // No windows: no splash, no dialog (an empty path is a cancelled one), nothing to draw.
  void SplashNotTopMost() override {}
  std::string OpenDatabaseDialog(const std::string&) override { return {}; }
  void DoEvents() override {}
  void LockMainWindowUpdate(bool) override {}
  void LoadTreeView() override {}
  void LoadtvwMenu2() override {}
  bool MainWindowVisible() const override { return false; }
  void zvBNav_Click(int) override {}
  void EndProgram() override { endRequested_ = true; }
  bool EndRequested() const { return endRequested_; }

 private:
  ui::TerminalPrompt terminal_;
  ui::Prompt* prompt_;
  bool endRequested_ = false;
};

}  // namespace db
