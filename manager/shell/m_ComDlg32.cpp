/*
 * Runs the open and save dialogs and turns the answer into a path that carries the right
 * extension. Each dialog function fills a FileDialogRequest and passes it to Show, which uses the
 * installed runner or else RunFileDialog; the answer then goes through Completed. The export
 * dialog also branches on the chosen filter: a CSV path goes back to the caller, while an HTML
 * page is written at once. The runner and the page writer are process-wide replaceable functions,
 * and an empty one selects the built-in behaviour.
 */
#include "manager/shell/m_ComDlg32.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QStringList>
#include <QUrl>

#include <filesystem>

#include "common/reports/Reports.h"
#include "common/strings/StringTables.h"
#include "common/ui/FileDialogs.h"
#include "common/ui/MessageBoxPrompt.h"
#include "manager/shell/m_ListView.h"
#include "platform/fs/Folders.h"

namespace manager {
namespace {

ListViewHtmlWriter& HtmlWriter() {
  static ListViewHtmlWriter writer;
  return writer;
}

// Compares the end of the text without regard to ASCII case. The tail must be given in capitals,
// since only the text's letters are raised before the comparison.
bool EndsWithNoCase(const std::string& text, const std::string& upperTail, std::size_t minLength) {
  if (text.size() < minLength || text.size() < upperTail.size()) return false;
  for (std::size_t i = 0; i < upperTail.size(); ++i) {
    char c = text[text.size() - upperTail.size() + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upperTail[i]) return false;
  }
  return true;
}

// Appends the extension in small letters unless the path already ends with it: "list" becomes
// "list.html", "List.Html" stays. The minimum length is one more than the extension, so a bare
// ".mdb" is taken as a name without extension and becomes ".mdb.mdb".
std::string Completed(const std::string& path, const std::string& upperTail,
                      std::size_t minLength) {
  if (EndsWithNoCase(path, upperTail, minLength)) return path;
  std::string tail = upperTail;
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return path + tail;
}

FileDialogRunner& Runner() {
  static FileDialogRunner runner;
  return runner;
}

std::optional<FileDialogAnswer> Show(QWidget* owner, const FileDialogRequest& request) {
  return Runner() ? Runner()(owner, request) : RunFileDialog(owner, request);
}

std::string ReportTitle() {
  return strings::LoadResString(strings::kManager, 1704);
}

}  // namespace

// Each ASCII letter becomes a bracket pair and other characters are copied: "*.MDB" gives
// "*.[mM][dD][bB]".
std::string CaseBlindPattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    if (!upper && !lower) {
      out.push_back(c);
      continue;
    }
    const char u = upper ? c : static_cast<char>(c - 'a' + 'A');
    out += '[';
    out += static_cast<char>(u - 'A' + 'a');
    out += u;
    out += ']';
  }
  return out;
}

std::optional<FileDialogAnswer> RunFileDialog(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog dialog(owner, QString::fromStdString(request.title),
                     ui::DialogStartFolder(request.initialFolder, request.save));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The extension is completed only after the dialog has closed, so the name seen in the dialog
  // need not be the file finally written.
  if (request.save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  QStringList filters;
  for (const auto& [description, pattern] : request.filters)
    filters << QString::fromStdString(description + " (" + CaseBlindPattern(pattern) + ")");
  dialog.setNameFilters(filters);
  // The index counts from 1 and the list from 0; an index outside the list leaves the dialog's own
  // first choice.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  ui::DressFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  FileDialogAnswer answer;
  answer.path = dialog.selectedFiles().front().toStdString();
  const int chosen = ui::ChosenFilter(dialog);
  // When no filter can be told from the dialog, reported as 0, the requested index stands, so
  // callers that branch on it still get a usable value.
  answer.filterIndex = chosen == 0 ? request.filterIndex : chosen;
  return answer;
}

std::string OpenDatabaseDialog(QWidget* owner, std::string& title,
                               const std::string& initialFolder) {
  FileDialogRequest request;
  request.title = title.empty() ? "Open Lumitax Database File" : title;
  request.filters = {{"Lumitax Database File (Lumitax.mdb)", "*.MDB"}};
  request.initialFolder = initialFolder;
  const auto answer = Show(owner, request);
  if (!answer || answer->path.empty()) return "";
  // A file that exists under the chosen name is that file, whatever its extension.
  std::error_code ec;
  // Without this test an existing "data.bak" would come back as "data.bak.mdb".
  if (std::filesystem::is_regular_file(answer->path, ec)) return answer->path;
  return Completed(answer->path, ".MDB", 5);
}

std::string SaveExportDialog(QWidget* owner, ReportList& list, std::string& title) {
  FileDialogRequest request;
  request.save = true;
  request.title = ReportTitle();
  request.filters = {{"CSV-File", "*.CSV"}, {"HTML-File", "*.HTML"}};
  // HTML is preselected; the order of the filters above fixes the meaning of index 1 (CSV) tested
  // below.
  request.filterIndex = 2;
  request.initialFolder = fsys::ProgramFolder().string();
  const auto answer = Show(owner, request);
  if (!answer || answer->path.empty()) return "";
  if (answer->filterIndex == 1) return Completed(answer->path, ".CSV", 5);
  const std::string page = Completed(answer->path, ".HTML", 6);
  if (HtmlWriter())
    HtmlWriter()(owner, list, page, title);
  else
    WriteListViewHtml(owner, list, page, title);
  // An empty result here does not mean cancelled: it keeps the caller from writing a CSV file as
  // well.
  return "";
}

std::string SaveHtmlDialog(QWidget* owner) {
  FileDialogRequest request;
  request.save = true;
  request.title = ReportTitle();
  request.filters = {{"HTML-File", "*.HTML"}};
  request.initialFolder = fsys::ProgramFolder().string();
  const auto answer = Show(owner, request);
  if (!answer || answer->path.empty()) return "";
  return Completed(answer->path, ".HTML", 6);
}

void WriteListViewHtml(QWidget* owner, ReportList& list, const std::string& path,
                       const std::string& title) {
  // The list is copied cell by cell into a table first, captions from the headers and one row
  // vector per list row, so the report writer needs no access to the control.
  reports::Table table;
  for (int c = 0; c < list.ColumnCount(); ++c) table.captions.push_back(list.HeaderText(c));
  for (int r = 0; r < list.RowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < list.ColumnCount(); ++c) row.push_back(list.CellText(r, c));
    table.rows.push_back(std::move(row));
  }
  ui::MessageBoxPrompt prompt(owner);
  // The callback opens the page with the desktop's handler for local files.
  reports::WriteListHtmlFile(
      path, table, reports::SplitTitle(title), prompt, [](const std::filesystem::path& page) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
      });
}

void SetFileDialogRunner(FileDialogRunner runner) {
  Runner() = std::move(runner);
}

void SetListViewHtmlWriter(ListViewHtmlWriter writer) {
  HtmlWriter() = std::move(writer);
}

}  // namespace manager
