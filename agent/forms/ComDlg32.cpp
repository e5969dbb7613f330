/*
 * Runs the viewer's save and print dialogs and reduces their outcome to plain values. For saving,
 * a request describes the dialog, the Qt class shows it, and the answer's path then gets the
 * extension of the chosen filter. Cancelling gives an empty path or no print choice.
 */
#include "agent/forms/ComDlg32.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "base/text/VbStrings.h"
#include "common/ui/FileDialogs.h"

namespace agentforms {

SaveDialogRequest SaveReportRequest(const std::string& agentFolder) {
  return {"Save File", {"Lumitax DAT-file (*.dat)", "Textfile (*.txt)"}, 1, agentFolder};
}

// Compares the last four characters in upper case: with filter 1 "REPORT.DAT" stays as it is,
// while "report.txt" becomes "report.txt.dat". Any other filter number leaves the path alone.
std::string WithFilterExtension(const std::string& path, int filterIndex) {
  const std::string tail = text::UCase(text::Right(path, 4));
  if (filterIndex == 1 && tail != ".DAT") return path + ".dat";
  if (filterIndex == 2 && tail != ".TXT") return path + ".txt";
  return path;
}

std::string SaveReportDialog(SaveDialog& dialog, const std::string& agentFolder) {
  const SaveDialogAnswer answer = dialog.Show(SaveReportRequest(agentFolder));
  if (answer.path.empty()) return {};
  return WithFilterExtension(answer.path, answer.filterIndex);
}

std::unique_ptr<QFileDialog> QtSaveDialog::Make(QWidget* owner, const SaveDialogRequest& request) {
  auto dialog = std::make_unique<QFileDialog>(owner, QString::fromStdString(request.title),
                                              ui::DialogStartFolder(request.folder, true));
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const std::string& f : request.filters) filters << QString::fromStdString(f);
  dialog->setNameFilters(filters);
  // The request counts filters from 1 and the list from 0; a number outside the list selects
  // nothing here.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog->selectNameFilter(filters[request.filterIndex - 1]);
  }
  dialog->selectFile(QString());
  ui::DressFileDialog(*dialog);
  return dialog;
}

SaveDialogAnswer QtSaveDialog::Show(const SaveDialogRequest& request) {
  const std::unique_ptr<QFileDialog> dialog = Make(owner_, request);
  // The default answer has an empty path, which SaveReportDialog reads as cancelled.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  SaveDialogAnswer answer;
  answer.path = dialog->selectedFiles().front().toStdString();
  answer.filterIndex = ui::ChosenFilter(*dialog);
  return answer;
}

std::optional<ui::PrintChoice> QtPrintDialog::Show() {
  // The dialog writes the user's choice into this local printer, from which only the name and the
  // copies, at least one, are passed on.
  QPrinter printer;
  QPrintDialog dialog(&printer, owner_);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ui::PrintChoice{printer.printerName().toStdString(), std::max(1, printer.copyCount())};
}

}  // namespace agentforms
