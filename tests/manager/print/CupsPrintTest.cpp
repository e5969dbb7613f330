// Printing as on a desktop: a CUPS daemon of the test's own with a PDF printer, Qt's print
// dialog on an X server of the test's own, accepted with a key press, and what the printer
// wrote read back with pdftotext.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/printer/Printer.h"
#include "common/printer/UnitSheet.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtTranslations.h"
#include "manager/print/PrintModule.h"
#include "tests/common/printer/PdfText.h"
#include "tests/support/CupsServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace {

namespace fs = std::filesystem;

// Registered from a static initialiser so that it happens before main runs the tests; gtest owns
// the environment, and the variable exists only to hold that call.
[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("1280x1024x24", "lt-cups"));

// One window's print: the unit sheet, or a report page in the manager's page frame.
class Sheet : public print::Printable {
 public:
  explicit Sheet(std::function<int(printer::Printer&)> body) : body_(std::move(body)) {}
  // Hands back the body's code unchanged: 0 means printed, and a nonzero code stops the print.
  int Utskrift(printer::Printer& p) override { return body_(p); }
  void SetPrinting(bool) override {}

 private:
  std::function<int(printer::Printer&)> body_;
};

// Filled in by a timer while the dialog is up, because the dialog is gone once the print returns.
// shown stays false if the timer found no dialog.
struct DialogSeen {
  QStringList printers;
  QString printButton;
  bool shown = false;
};

// One daemon serves the whole suite, while the count of PDFs and the set of those already read
// belong to one test.
class cups_print : public testing::Test {
 protected:
  // CUPS client code takes its server from CUPS_SERVER, so the variable must be set before Qt
  // first asks for printers. If the daemon did not start, it is left alone and SetUp skips the
  // test.
  static void SetUpTestSuite() {
    server_ = new testsupport::CupsServer;
    if (server_->Error().empty()) setenv("CUPS_SERVER", server_->Socket().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_->Error().empty()) GTEST_SKIP() << "no CUPS daemon of our own: " << server_->Error();
  }
  // InstallQtTranslations takes no language argument, so the override has to be lifted before it
  // is called.
  void TearDown() override {
    strings::SetLanguageOverride(std::nullopt);
    ui::InstallQtTranslations();
  }

  // Prints through the real dialog, which the user accepts with Enter once it shows; the
  // dialog's printer list and Print button as they were.
  DialogSeen PrintThroughDialog(Sheet& sheet, const std::string& shot) {
    DialogSeen seen;
    // Queued before the dialog opens, because PrintWithDialog blocks in the dialog's modal loop.
    // The timer then fires inside that loop.
    QTimer::singleShot(300, [&seen, shot] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no print dialog";
        return;
      }
      seen.shown = true;
      // The printer box is recognised by the object name Qt's own dialog gives it; other combo
      // boxes are passed over.
      for (QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->objectName() == "printers")
          for (int i = 0; i < box->count(); ++i) seen.printers << box->itemText(i);
      if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
        if (QAbstractButton* ok = buttons->button(QDialogButtonBox::Ok)) seen.printButton = ok->text();
      // The key goes to whichever window has the focus, so the dialog is activated and given time
      // to take it and to repaint for the screenshot.
      dialog->activateWindow();
      testsupport::RunEventsFor(300);
      testsupport::RunTool("import -window root " +
                           (testsupport::ArtifactsDir() / ("print-dialog-" + shot + ".png")).string());
      // A real key event through the X server; the dialog handles it after this callback has
      // returned to the event loop.
      testsupport::RunTool("xdotool key Return");
      // A dialog still up after the key fails the test rather than hanging it.
      QTimer::singleShot(10000, dialog, [dialog] {
        // The dialog is the timer's context object, so Qt drops this callback if the dialog is
        // destroyed within the ten seconds.
        ADD_FAILURE() << "the print dialog did not take Enter";
        dialog->reject();
      });
    });
    print::QtPrintDialog dialog(nullptr);
    ui::ScriptedPrompt prompt;
    // The third member is the yield run during a print, and the empty last one leaves the choice
    // of printer object to the print module.
    print::PrintEnv env{dialog, prompt, [] { QApplication::processEvents(); }, {}};
    EXPECT_EQ(print::PrintWithDialog(env, sheet), print::PrintResult::kPrinted);
    EXPECT_TRUE(prompt.asked().empty());
    return seen;
  }

  // The text of the one new PDF the printer wrote.
  std::string PrintedText() {
    // Earlier PDFs stay with the server, so the wait is for the running total: 1 after the first
    // sheet, 2 after the first report, up to 4 in the second language. The daemon works after the
    // job is handed over, hence the long limit.
    const std::vector<fs::path> pdfs =
        server_->WaitForPdfs(++printed_, std::chrono::seconds(60));
    EXPECT_EQ(pdfs.size(), printed_) << server_->Log();
    std::string text;
    for (const fs::path& pdf : pdfs) {
      if (seenPdfs_.count(pdf)) continue;
      seenPdfs_.insert(pdf);
      // With an error code the copy cannot throw, so a failed copy does not stop the test.
      std::error_code ec;  // kept for a look
      fs::copy_file(pdf, testsupport::ArtifactsDir() / ("cups-" + pdf.filename().string()),
                    fs::copy_options::overwrite_existing, ec);
      for (const pdftext::Page& page : pdftext::ReadPages(pdf)) text += pdftext::PageText(page) + "\n";
    }
    return text;
  }

  static testsupport::CupsServer* server_;
  std::size_t printed_ = 0;
  std::set<fs::path> seenPdfs_;
};

testsupport::CupsServer* cups_print::server_ = nullptr;

// Four jobs in all, a unit sheet and a report page in each language, each read back before the
// next is sent.
TEST_F(cups_print, TheUnitSheetAndAReportReachThePdfPrinterInBothLanguages) {
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    const bool no = language == strings::Language::kNorwegian;
    SCOPED_TRACE(no ? "Norwegian" : "English");
    strings::SetLanguageOverride(language);
    ui::InstallQtTranslations();
    Sheet unit([](printer::Printer& p) {
      return printer::PrintUnitSheet(p, "LT-PC-042", "Printed by the unit window",
                                     {{"Computer name ", "LT-PC-042"},
                                      {"Serial number ", "SN-7731-QX"},
                                      {"", "second line of the list"}});
    });
    const DialogSeen seen = PrintThroughDialog(unit, no ? "unit-no" : "unit-en");
    // Without a dialog nothing was printed, so the test stops here instead of waiting a minute for
    // a PDF.
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.printers.contains(testsupport::CupsServer::kPrinter))
        << seen.printers.join(",").toStdString();
    // The ampersand only marks the shortcut letter, so "&Print" counts as "Print".
    EXPECT_EQ(QString(seen.printButton).remove('&').toStdString(), no ? "Skriv ut" : "Print");
    const std::string text = PrintedText();
    EXPECT_NE(text.find("LT-PC-042"), std::string::npos) << text;
    EXPECT_NE(text.find("SN-7731-QX"), std::string::npos) << text;
    EXPECT_NE(text.find("second line of the list"), std::string::npos) << text;

    Sheet report([](printer::Printer& p) {
      // A failed header must end the page at once, with its code passed on.
      if (int rc = print::PrintPageHeader(p, "Installed software"); rc != 0) return rc;
      return p.Print("Office Suite 12.4   37 units");
    });
    PrintThroughDialog(report, no ? "report-no" : "report-en");
    const std::string page = PrintedText();
    EXPECT_NE(page.find("Installed software"), std::string::npos) << page;
    EXPECT_NE(page.find("Office Suite 12.4"), std::string::npos) << page;
    // The expected footer is built from the running version, so a version change does not break
    // the test.
    EXPECT_NE(page.find(print::PageFooter(print::ManagerVersion())), std::string::npos) << page;
  }
}

}  // namespace
