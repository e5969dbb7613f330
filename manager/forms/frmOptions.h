#pragma once
// The options dialog: the agent's settings file, the manager's DAT-file switches, the discovery
// defaults, the import server's database and log level, the custom searches and the names of
// the custom values, on eight tabs. Its stores are manager/options; the service panel of the
// server-setup tab is driven by the hook it is given.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "manager/options/CustomSearchEditor.h"
#include "manager/options/OptionsStore.h"
#include "manager/options/ServicePanelHook.h"
#include "platform/ctlhost/Form.h"

namespace ui {
class Prompt;
class zv3DLine;
}  // namespace ui

namespace manager {

struct OptionsContext {
  ui::Prompt* prompt = nullptr;
  std::string programName = "manager";
  // The platform identifier of the version record; empty: the running platform's.
  std::function<std::uint32_t()> platformId;
  // The database file dialog owned by the dialog; empty: OpenDatabaseDialog.
  std::function<std::string(QWidget* owner)> openDatabaseDialog;
  // The form the main window's child-form holder hosts; null when it hosts none.
  std::function<QWidget*()> hostedForm;
  // Made once the controls exist; null leaves the panel inert.
  options::ServicePanelFactory servicePanel;
};

class frmOptions : public ctlhost::Form {
 public:
  explicit frmOptions(OptionsContext context, QWidget* parent = nullptr);
  ~frmOptions() override;

  // The opening sequence; false when no database is open (string 803 was shown, the dialog
  // unloads itself). The first showing runs it.
  bool FormLoad();
  bool Loaded() const { return loaded_; }

  void cmdOK_Click();      // SaveOptions, then unload
  void cmdCancel_Click();  // unload, nothing stored
  void SaveOptions();
  void Combo1_Click();
  void Combo3_Click();
  void Command1_Click();  // add a search
  void Command2_Click();  // remove the selected search
  void Command3_Click();  // browse for the import database
  void ListView1_Click();
  // Ctrl+Tab: the next tab that can be chosen, after the last the first.
  void NextTab();

  options::OptionsState State() const;
  const options::OptionsEdits& Edits() const { return edits_; }
  const std::vector<options::CustomSearch>& Searches() const { return searches_; }
  const options::OptionsPlaces& Places() const { return places_; }

  QTabWidget* SSTab1;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  QComboBox* Combo1;
  QComboBox* Combo2;
  QComboBox* Combo3;
  QComboBox* Combo4;
  QLabel* Label17;
  QLineEdit* Text1;
  QLineEdit* Text2;
  QLineEdit* Text3;
  std::array<QLineEdit*, 3> Text4{};  // indexes 0 and 2
  std::array<QLineEdit*, 2> Text5{};
  std::array<QLineEdit*, 2> Text6{};
  QLineEdit* Text7;
  QLineEdit* Text8;
  QLineEdit* Text9;
  QLineEdit* Text10;
  QLineEdit* Text11;
  QLineEdit* Text12;
  QLineEdit* Text13;
  QLineEdit* Text14;
  QCheckBox* Check1;
  QCheckBox* Check2;
  QCheckBox* Check3;
  QCheckBox* Check4;
  QCheckBox* Check5;
  std::array<QGroupBox*, 3> Frame1{};
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QTreeWidget* ListView1;
  std::array<QLineEdit*, options::kCustomValues> txtCustDef{};
  ui::zv3DLine* zv3DLine1 = nullptr;
  options::ServicePanelControls panel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void setVisible(bool visible) override;

 private:
  void ShowState(const options::OptionsState& state);
  options::SearchBoxes Boxes() const;
  void ShowBoxes(const options::SearchBoxes& boxes);
  void ShowSearches();
  void TrackEdits();
  void RelabelHostedUnitWindow();
  int Info(const std::string& text);

  OptionsContext context_;
  options::OptionsPlaces places_;
  options::LoadedOptions loaded_options_;
  options::OptionsEdits edits_;
  std::vector<options::CustomSearch> searches_;
  std::unique_ptr<options::ServicePanelHook> panelHook_;
  bool loaded_ = false;
  bool loadTried_ = false;
};

// frmOptions joins the form registry.
void RegisterOptionsForm(ctlhost::FormRegistry& forms, OptionsContext context);

}  // namespace manager
