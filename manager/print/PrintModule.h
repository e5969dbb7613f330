#pragma once
// The page frame and print dialog every printout of the manager shares. A printout draws its
// first page itself and calls PrintPageHeader for each further page; PrintWithDialog asks for
// the printer and copies and prints each copy as a document of its own.

#include <functional>
#include <memory>
#include <string>

#include "common/printer/Printer.h"
#include "common/ui/PrintDialog.h"
#include "common/ui/Prompt.h"

class QPrintDialog;
class QPrinter;
class QWidget;

namespace print {

struct Version {
  int major = 3;
  int minor = 0;
};

// The manager's own version, as the footer shows it.
Version ManagerVersion();

// "Utskrift fra Zenvolta LUMITAX v. " major "." minor, in both languages.
std::string PageFooter(Version version);

// Starts the next page and draws the title at the top right, the two bars, the footer and
// "Page n". Leaves 10 pt plain text and y 1500 for the caller's next row; a printer failure
// is returned (0 when all went well).
int PrintPageHeader(printer::Printer& printer, const std::string& title,
                    Version version = ManagerVersion());

// A window that prints: frmSoftTotal, frmSoftTotalInst, frmHardware.
class Printable {
 public:
  virtual ~Printable() = default;
  // Prints one complete document on printer; 0, or the printer's error number. The caller
  // ends or throws away the document.
  virtual int Utskrift(printer::Printer& printer) = 0;
  // The window's mouse pointer while a copy prints.
  virtual void SetPrinting(bool busy) = 0;
};

struct PrintEnv {
  ui::PrintDialog& dialog;
  ui::Prompt& prompt;
  // Lets pending window messages run before each copy.
  std::function<void()> doEvents;
  // The printer object for one document on the chosen printer (QtPrinter when empty).
  std::function<std::unique_ptr<printer::Printer>(const printer::PrinterChoice&)> makePrinter;
};

enum class PrintResult { kPrinted, kCancelled, kFailed, kBusy };

// Shows the dialog, then prints the form once per copy on the chosen printer, each copy with
// the driver's copy count 1. A failing copy is thrown away, shown in one critical box, and no
// later copy is printed. A call while another print runs (during its doEvents) is refused.
PrintResult PrintWithDialog(PrintEnv& env, Printable& form);

// The main window's Print for one window by name: false when find has no such window, or its
// print failed or was refused; a cancel counts as done.
bool PrintNamed(PrintEnv& env, const std::function<Printable*(const std::string&)>& find,
                const std::string& name);

// Qt's own (non-native) print dialog: no printing to a file, no page range, no selection.
class QtPrintDialog : public ui::PrintDialog {
 public:
  explicit QtPrintDialog(QWidget* owner) : owner_(owner) {}
  std::optional<ui::PrintChoice> Show() override;
  // The dialog as Show sets it up, for a look at its settings.
  static std::unique_ptr<QPrintDialog> Make(QPrinter& printer, QWidget* owner);

 private:
  QWidget* owner_;
};

}  // namespace print
