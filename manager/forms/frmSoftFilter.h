#pragma once
// The software filter window: the include and exclude texts in two lists and the two
// switches; OK writes FilterConfig.xml and the switches, reloads the filter and refills the
// open software lists. Its add dialog appends one text to either list.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <functional>

#include "common/software/SoftwareFilter.h"
#include "common/ui/Prompt.h"
#include "platform/ctlhost/Form.h"

namespace manager {

struct SoftFilterContext {
  std::filesystem::path programFolder;
  bool databaseOpen = false;
  software::SoftwareFilterState* filter = nullptr;
  ui::Prompt* prompt = nullptr;
  // Refills the open software lists after a save (ListSoftware, the query window's list).
  std::function<void()> refreshLists;
};

class frmSoftFilter : public ctlhost::Form {
 public:
  explicit frmSoftFilter(SoftFilterContext context, QWidget* parent = nullptr);

  // Reloads the filter and fills the window; false (after message 803) with no database.
  bool Open();
  void LoadFilter();
  void AddText(const std::string& text, bool include);
  void DeleteSelected();
  // Command3: false (after a box naming file and reason, the window kept with its edits)
  // when the file or the switches could not be written.
  bool SaveSoftwareFilter();

  QCheckBox* Check1;
  QCheckBox* Check2;
  QListWidget* List1;
  QListWidget* List2;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;
  QPushButton* Command4;

 private:
  SoftFilterContext context_;
};

class frmAddSWFilter : public ctlhost::Form {
 public:
  using Add = std::function<void(const std::string& text, bool include)>;
  explicit frmAddSWFilter(Add add, QWidget* parent = nullptr);
  // Command1: false (and nothing added) when the text is empty.
  bool Ok();

  QLineEdit* Text1;
  QRadioButton* Include;  // Option1(0)
  QRadioButton* Exclude;  // Option1(1)
  QPushButton* Command1;
  QPushButton* Cancel;  // the button named frmAddSWFilter

 private:
  Add add_;
};

void RegisterSoftFilterForms(ctlhost::FormRegistry& forms,
                             std::function<SoftFilterContext()> context);

}  // namespace manager
