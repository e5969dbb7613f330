#pragma once
// The logon window: host, user name and password (masked), Connect and Cancel. It reads and
// writes the host, user, password and LogonCancelled of the module state it is given (the
// control library's, when the window is a module apart); closing it is Cancel.

#include <memory>

#include "wmibrowser/m_WMI.h"

class QDialog;
class QLineEdit;
class QPushButton;

namespace wmibrowser {

class frmLogon : public LogonDialog {
 public:
  explicit frmLogon(WmiModule& module);
  ~frmLogon() override;
  void ShowModal() override;

  // The window, filled as on load, for tests and screenshots.
  QDialog* window() { return dialog_.get(); }
  QLineEdit* txtHost() { return txtHost_; }
  QLineEdit* txtUser() { return txtUser_; }
  QLineEdit* txtPassword() { return txtPassword_; }
  QPushButton* Command1() { return command1_; }
  QPushButton* Command2() { return command2_; }
  // Fills the boxes from the module (the load of the window).
  void Load();

 private:
  WmiModule* module_;
  std::unique_ptr<QDialog> dialog_;
  QLineEdit* txtHost_ = nullptr;
  QLineEdit* txtUser_ = nullptr;
  QLineEdit* txtPassword_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
};

// A factory for WmiModule::logonDialog, over that module state.
LogonDialogFactory LogonDialogOfForms(WmiModule& module);

}  // namespace wmibrowser
