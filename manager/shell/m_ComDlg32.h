#pragma once
// The manager's file dialogs: open an inventory database, save a list as comma-separated text
// or as an HTML page, save an HTML report. Each returns the chosen path with its extension
// completed, or "" when the user cancels.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace manager {

class ReportList;

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
  int filterIndex = 1;                                       // from 1
  std::string initialFolder;
};

struct FileDialogAnswer {
  std::string path;
  int filterIndex = 1;
};

// Shows the dialog: Qt's own (not the desktop's), patterns matched without case, an existing
// file required when opening, no question before a file is replaced when saving.
std::optional<FileDialogAnswer> RunFileDialog(QWidget* owner, const FileDialogRequest& request);

// Tests put their own dialog in place of RunFileDialog; an empty runner restores it.
using FileDialogRunner =
    std::function<std::optional<FileDialogAnswer>(QWidget*, const FileDialogRequest&)>;
void SetFileDialogRunner(FileDialogRunner runner);

// initialFolder: the folder of the open database.
std::string OpenDatabaseDialog(QWidget* owner, std::string& title,
                               const std::string& initialFolder);
// "" when the user chose HTML: the page is then written already.
std::string SaveExportDialog(QWidget* owner, ReportList& list, std::string& title);
std::string SaveHtmlDialog(QWidget* owner);

// Writes the list as an HTML page (a table of its columns and rows) and offers to show it.
void WriteListViewHtml(QWidget* owner, ReportList& list, const std::string& path,
                       const std::string& title);

// Tests replace the page writer.
using ListViewHtmlWriter =
    std::function<void(QWidget*, ReportList&, const std::string&, const std::string&)>;
void SetListViewHtmlWriter(ListViewHtmlWriter writer);

// A pattern such as "*.MDB" as one that matches in any letter case.
std::string CaseBlindPattern(const std::string& pattern);

}  // namespace manager
