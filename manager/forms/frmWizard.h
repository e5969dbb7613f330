#pragma once
// The start-up wizard: six pages that take a new administrator through the logon network, an
// address range, the discovery credentials and a first discovery job. Finish (SaveConfig)
// writes the agent settings file, switches the wizard off, stores the job and may start the
// discovery program on it at once.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ctlhost/Form.h"

namespace ui {
class Prompt;
}

namespace manager {

class OctetBoxes;

struct WizardContext {
  ui::Prompt* prompt = nullptr;
  std::string programName = "manager";  // forms the registry keys
  std::filesystem::path programFolder;  // the discovery program is ../server/discovery of it
};

// The three logon networks of the list, in its order.
inline constexpr const char* kLogonNetworks[] = {"Microsoft Active Directory", "Microsoft NT",
                                                 "Novell Netware NDS"};

class frmWizard : public ctlhost::Form {
 public:
  static constexpr int kPages = 6;

  explicit frmWizard(WizardContext context, QWidget* parent = nullptr);
  ~frmWizard() override;

  void NextClick();      // Command2: Next, and Finish on the last page
  void PreviousClick();  // Command1
  void CancelClick();    // Command3
  void SaveConfig();

  int Page() const { return page_; }
  // The shown page: the one at the form's left edge.
  bool PageShown(int index) const;
  OctetBoxes& Octets() { return *octets_; }

  QWidget* Picture1[kPages];
  QLineEdit* txtIPAdr[8];
  QLineEdit* Text1;
  QLineEdit* Text2;
  QLineEdit* Text3;
  QLineEdit* Text4;
  QCheckBox* Check1;
  QCheckBox* Check2;
  QCheckBox* Check3;
  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* Combo3;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPage(int index, bool shown);
  int Msg(const std::string& text, int style);
  void WriteWizardOff();
  // Starts the discovery program on the scrambled record; false with the error shown.
  void StartDiscovery(const std::string& record);
  void UnloadSoon();

  WizardContext context_;
  OctetBoxes* octets_ = nullptr;
  std::int16_t page_ = 0;
};

// frmWizard in the form registry, made on first use with the context.
void RegisterWizardForm(ctlhost::FormRegistry& forms, std::function<WizardContext()> context);

}  // namespace manager
