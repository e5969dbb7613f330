#pragma once
// The merge window: asks for another inventory database, offers its tables, and merges the
// checked ones into the open database in one transaction (ImportDatabase). A failure shows
// the table, the source row and the engine's number and text, and nothing is written.

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <string>

#include "manager/forms/frmImportForms.h"
#include "manager/import/ImportDatabase.h"
#include "platform/ctlhost/Form.h"

namespace ui {
class zv3DLine;
}

namespace manager {

class frmDBImport : public ctlhost::Form {
 public:
  explicit frmDBImport(const ImportFormsContext& context, QWidget* parent = nullptr);

  // Asks for the source and opens it; false when the window closed again (no file chosen, no
  // open database).
  bool Load();
  // Command1: the merge, then the refresh and the window's end; on a failure the box, and the
  // window stays.
  void Import();

  QWidget* Picture2;
  QLabel* Picture3;
  QLabel* Label4;
  QLabel* Label5;
  QCheckBox* Check1;
  QCheckBox* Check2;
  QCheckBox* Check3;
  QCheckBox* Check4;
  QCheckBox* Check5;
  QProgressBar* ProgressBar1;
  QWidget* Picture1;
  ui::zv3DLine* zv3DLine1;
  ui::zv3DLine* zv3DLine2;
  QPushButton* Command1;
  QPushButton* Command2;

  const std::string& SourcePath() const { return sourcePath_; }
  bool Closed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Failure(const std::string& text);
  void CloseWindow();

  ImportFormsContext context_;
  std::string sourcePath_;
  MergeSource source_;
  jet::Status openError_;
  bool merging_ = false;
  bool closed_ = false;
};

}  // namespace manager
