#pragma once
// The viewer's two common dialogs: the save dialog (a DAT file or the text report) and the
// print dialog, each behind an interface that tests script.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ui/PrintDialog.h"

class QFileDialog;
class QWidget;

namespace agentforms {

struct SaveDialogRequest {
  std::string title;
  std::vector<std::string> filters;  // "text (pattern)"
  int filterIndex = 1;               // 1-based, the one selected at start
  std::string folder;
};

struct SaveDialogAnswer {
  std::string path;  // empty: cancelled
  int filterIndex = 1;
};

class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  virtual SaveDialogAnswer Show(const SaveDialogRequest& request) = 0;
};

// The save dialog's settings: title "Save File", the DAT and text filters, the DAT one
// selected, the agent's folder.
SaveDialogRequest SaveReportRequest(const std::string& agentFolder);

// The name with the selected filter's extension added when it does not end in it (any case).
std::string WithFilterExtension(const std::string& path, int filterIndex);

// Shows the save dialog; the chosen path with its extension, or "" when cancelled.
std::string SaveReportDialog(SaveDialog& dialog, const std::string& agentFolder);

// Over Qt's own (non-native) file dialog, which asks nothing about an existing file.
class QtSaveDialog : public SaveDialog {
 public:
  explicit QtSaveDialog(QWidget* owner) : owner_(owner) {}
  SaveDialogAnswer Show(const SaveDialogRequest& request) override;
  // The dialog as Show sets it up, for a look at its settings.
  static std::unique_ptr<QFileDialog> Make(QWidget* owner, const SaveDialogRequest& request);

 private:
  QWidget* owner_;
};

// Over QPrintDialog, printing to a file switched off.
class QtPrintDialog : public ui::PrintDialog {
 public:
  explicit QtPrintDialog(QWidget* owner) : owner_(owner) {}
  std::optional<ui::PrintChoice> Show() override;

 private:
  QWidget* owner_;
};

}  // namespace agentforms
