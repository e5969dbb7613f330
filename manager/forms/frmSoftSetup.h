#pragma once
// The program definitions window: SOFTINFO.INI's programs in a list that Add, Edit and Delete
// change, and the two switches; OK writes both files, Close leaves them unchanged.

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/software/SoftInfo.h"
#include "common/ui/Prompt.h"
#include "platform/ctlhost/Form.h"

namespace manager {

class frmSoftSetup : public ctlhost::Form {
 public:
  // databaseFolder: the folder of the open database ("" when none is open).
  frmSoftSetup(std::filesystem::path databaseFolder, ui::Prompt& prompt, QWidget* parent = nullptr);

  // Reads both files into the window; false (after message 803) when no database is open.
  bool Load();
  // frmAddSW's OK: the row of that exact title changes, else a row is added at the end.
  void StoreProgram(const software::ProgramDefinition& program);
  // The selected row, or nothing.
  std::optional<software::ProgramDefinition> SelectedProgram() const;
  // Command2: asks, then removes the selected row.
  void DeleteSelected();
  // Command3: writes both files; false (after a box, the window kept open) when one failed.
  bool Apply();
  software::SoftInfo Working() const;

  QCheckBox* Check1;
  QCheckBox* Check2;
  QTreeWidget* ListView1;
  QPushButton* Command1;
  QPushButton* Command5;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;

  // Opens frmAddSW for a row (or empty); tests replace it.
  std::function<void(const std::optional<software::ProgramDefinition>&)> showAddDialog;

 private:
  void AddRow(const software::ProgramDefinition& p);
  std::filesystem::path folder_;
  ui::Prompt& prompt_;
};

// Registers frmSoftSetup and frmAddSW by name; the setup window reads the folder of the
// database open when it loads.
void RegisterSoftSetupForms(ctlhost::FormRegistry& forms,
                            std::function<std::filesystem::path()> databaseFolder,
                            ui::Prompt& prompt);

}  // namespace manager
