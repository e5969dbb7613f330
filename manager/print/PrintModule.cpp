/*
 * Draws the page frame and runs a print job: the dialog gives printer and copies, then each copy
 * gets its own printer object, one Utskrift call and an EndDoc. Any nonzero number from the
 * printer stops the work at once and is handed up to PrintWithDialog, which kills the document and
 * shows the error. One flag shared by all callers refuses a second job while the first is under
 * way.
 */
#include "manager/print/PrintModule.h"

#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

#include "common/strings/StringTables.h"

namespace print {

namespace {

constexpr int kRight = 9000;
constexpr int kTitleY = 1100;
constexpr int kTopBarY = 1300;
// A bar is a stack of single lines one unit apart: 26 lines from 1300 cover y 1300 to 1325, clear
// of the body at 1500.
constexpr int kTopBarLines = 26;
constexpr int kBottomBarY = 15500;
constexpr int kBottomBarLines = 11;
constexpr int kFooterY = 15700;
constexpr int kBodyY = 1500;

bool printing = false;

}  // namespace

Version ManagerVersion() {
  return {3, 0};
}

std::string PageFooter(Version version) {
  return "Utskrift fra Zenvolta LUMITAX v. " + std::to_string(version.major) + "." +
         std::to_string(version.minor);
}

int PrintPageHeader(printer::Printer& p, const std::string& title, Version version) {
  if (int rc = p.NewPage(); rc != 0) return rc;
  p.SetFontSize(12);
  p.SetFontBold(true);
  if (!title.empty()) {
    // Size and weight are set before this, since the measured width depends on them. A title 2500
    // wide starts at 6500 and ends at kRight.
    p.SetCurrentX(kRight - p.TextWidth(title));
    p.SetCurrentY(kTitleY);
    if (int rc = p.Print(title); rc != 0) return rc;
  }
  p.SetFontSize(10);
  p.SetFontBold(false);
  for (int i = 0; i < kTopBarLines; ++i) {
    if (int rc = p.Line(0, kTopBarY + i, kRight, kTopBarY + i); rc != 0) return rc;
  }
  for (int i = 0; i < kBottomBarLines; ++i) {
    if (int rc = p.Line(0, kBottomBarY + i, kRight, kBottomBarY + i); rc != 0) return rc;
  }
  p.SetCurrentY(kFooterY);
  p.SetCurrentX(0);
  p.SetFontItalic(true);
  if (int rc = p.Print(PageFooter(version), false); rc != 0) return rc;
  p.SetFontItalic(false);
  const std::string number =
      strings::LoadResString(strings::kManager, 105) + " " + std::to_string(p.Page());
  p.SetCurrentX(kRight - p.TextWidth(number));
  p.SetCurrentY(kFooterY);
  if (int rc = p.Print(number); rc != 0) return rc;
  p.SetCurrentX(0);
  p.SetCurrentY(kBodyY);
  return 0;
}

PrintResult PrintWithDialog(PrintEnv& env, Printable& form) {
  if (printing) return PrintResult::kBusy;
  printing = true;
  // Declared after the busy test, so a refused call does not clear the flag of the running job,
  // while each later return does.
  struct Guard {
    ~Guard() { printing = false; }
  } guard;
  const std::optional<printer::PrinterChoice> choice = env.dialog.Show();
  if (!choice) return PrintResult::kCancelled;
  printer::PrinterChoice one = *choice;
  // The loop makes the copies. If the printer kept a count of 3 as well, three copies would come
  // out as nine.
  one.copies = 1;
  for (int copy = 0; copy < std::max(1, choice->copies); ++copy) {
    if (env.doEvents) env.doEvents();
    std::unique_ptr<printer::Printer> p =
        env.makePrinter ? env.makePrinter(one) : std::make_unique<printer::QtPrinter>(one);
    form.SetPrinting(true);
    int rc = form.Utskrift(*p);
    // EndDoc runs only after a complete Utskrift, and its own failure counts like a failed page.
    if (rc == 0) rc = p->EndDoc();
    // The pointer is reset before the error box can open.
    form.SetPrinting(false);
    if (rc != 0) {
      p->KillDoc();
      // The text doubles as the box title, where a shortcut mark '&' has no use, so it is
      // stripped.
      std::string print = strings::LoadResString(strings::kManager, 1402);
      print.erase(std::remove(print.begin(), print.end(), '&'), print.end());
      env.prompt.MsgBox(p->ErrorText().empty() ? "Printer error" : p->ErrorText(), ui::kVbCritical,
                        print);
      return PrintResult::kFailed;
    }
  }
  return PrintResult::kPrinted;
}

bool PrintNamed(PrintEnv& env, const std::function<Printable*(const std::string&)>& find,
                const std::string& name) {
  Printable* form = find ? find(name) : nullptr;
  if (form == nullptr) return false;
  const PrintResult result = PrintWithDialog(env, *form);
  return result == PrintResult::kPrinted || result == PrintResult::kCancelled;
}

std::unique_ptr<QPrintDialog> QtPrintDialog::Make(QPrinter& printer, QWidget* owner) {
  auto dialog = std::make_unique<QPrintDialog>(&printer, owner);
  dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, false);
  return dialog;
}

std::optional<ui::PrintChoice> QtPrintDialog::Show() {
  // The dialog writes the user's choice into this object, which is declared first so that it
  // outlives the dialog.
  QPrinter printer;
  printer.setCopyCount(1);
  std::unique_ptr<QPrintDialog> dialog = Make(printer, owner_);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  // The copies are printed one document each, whatever the driver would do with them.
  return ui::PrintChoice{printer.printerName().toStdString(), std::max(1, printer.copyCount())};
}

}  // namespace print
