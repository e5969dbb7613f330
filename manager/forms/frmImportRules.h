#pragma once
// The import rules editor: the rules of ImportRules in a list, added to and deleted from there,
// and written back only on OK, in one transaction (a failure rolls it back, shows the engine's
// number and text and keeps the window open).

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "manager/forms/frmImportForms.h"
#include "platform/ctlhost/Form.h"

namespace ui {
class zv3DLine;
}

namespace manager {

class frmImportRules : public ctlhost::Form {
 public:
  explicit frmImportRules(const ImportFormsContext& context, QWidget* parent = nullptr);

  // Caption, localisation, the attribute, operator and group lists, then LoadRules.
  void Load();
  void LoadRules();

  // A row key's rule: the key without its last "@" and the number after it.
  static std::string RuleOfKey(const std::string& key);

  QLabel* Label3;
  QComboBox* Combo3;
  QComboBox* Combo4;
  QLineEdit* txtValue;
  QPushButton* Command4;
  QLabel* Label1;
  QComboBox* Combo2;
  QCheckBox* Check1;
  QTreeWidget* ListView4;
  QPushButton* Command5;
  QPushButton* Command1;
  QPushButton* Command2;
  ui::zv3DLine* zv3DLine1;
  ui::zv3DLine* zv3DLine2;

  // Whether OK or Cancel closed the window.
  bool Closed() const { return closed_; }

 protected:
  // Delete acts on the press of any mouse button, not on a click.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AttributeChosen();
  void UpdateAdd();
  void AddRule();
  void DeleteRule();
  bool Save();
  void CloseWindow();

  ImportFormsContext context_;
  std::vector<std::string> removed_;  // rGUIDs of deleted rows that came from the table
  bool closed_ = false;
};

}  // namespace manager
