/*
 * Drives the print module with a scripted dialog and a printer that writes PDF files into a
 * temporary folder, then reads those files back as words with positions or as rendered pixels. A
 * fake printout stands in for a window and records how often it was asked to print and how its
 * busy pointer changed. The fixture sets the PDF folder in the environment before a test prints,
 * and lifts the language override afterwards. One group of tests covers the frame of later pages;
 * the other covers copies, cancelling, failures, printing during a print and finding windows by
 * name.
 */
#include "manager/print/PrintModule.h"

#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/strings/StringTables.h"
#include "tests/common/printer/PdfText.h"
#include "tests/support/TestSupport.h"

namespace print {
namespace {

// The printable corner on A4 (a quarter inch) and x 0 of the printouts 800 twips right of it.
constexpr double kCorner = 360;
// 360 + 800 = 1160 twips from the paper's edge, matching the SetScaleLeft(-800) in FakePrintout.
constexpr double kLeft = kCorner + 800;
// 30 twips is 1.5 points, at 20 twips to the point.
constexpr double kTolerance = 30;

// Page 1 with one line, then each further page through the frame with one row on it.
class FakePrintout : public Printable {
 public:
  // Stops at the first nonzero code and returns it, which is how a printer's failure reaches
  // PrintWithDialog.
  int Utskrift(printer::Printer& p) override {
    ++calls;
    p.SetScaleLeft(-800);
    p.SetFontName("Arial");
    p.SetFontSize(10);
    p.SetCurrentY(2000);
    if (int rc = p.Print("First"); rc != 0) return rc;
    for (int page = 2; page <= pages; ++page) {
      // PrintPageHeader begins the new page itself, so there is no NewPage call here.
      if (int rc = PrintPageHeader(p, title, version); rc != 0) return rc;
      // The row prints the y at which the frame left the cursor, so "Row2y1500" in the PDF's text
      // shows where the body of page 2 starts.
      if (int rc = p.Print("Row" + std::to_string(page) + "y" + std::to_string(p.CurrentY()));
          rc != 0) {
        return rc;
      }
    }
    return 0;
  }
  // One letter for each change, H for busy and A for ready again, so a print that cleans up after
  // itself leaves "HA".
  void SetPrinting(bool busy) override { pointer.push_back(busy ? 'H' : 'A'); }

  int pages = 2;
  std::string title = "Software Information";
  Version version{3, 0};
  int calls = 0;
  std::string pointer;
};

// Fails the new page that would be page failAt.
class FailingPrinter : public printer::QtPrinter {
 public:
  FailingPrinter(printer::PrinterChoice choice, int failAt)
      : QtPrinter(std::move(choice)), failAt_(failAt) {}
  // With failAt 2 and page 1 open, 1 + 1 equals 2 and the error comes back before the real page is
  // begun; other pages go to QtPrinter.
  int NewPage() override {
    if (Page() + 1 == failAt_) return printer::kErrPrinter;
    return QtPrinter::NewPage();
  }

 private:
  int failAt_;
};

class PrintTest : public testing::Test {
 protected:
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // Lists whatever is in the folder, sorted because a directory iterator gives no fixed order.
  std::vector<std::string> Pdfs() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Expects the print to end up in default.1.pdf, so a test that prints twice must remove that
  // file in between.
  std::vector<pdftext::Page> PrintOnce(FakePrintout& form) {
    ui::ScriptedPrintDialog dialog(ui::PrintChoice{});
    PrintEnv env{dialog, prompt_, {}, {}};
    EXPECT_EQ(PrintWithDialog(env, form), PrintResult::kPrinted);
    return pdftext::ReadPages(dir_ / "default.1.pdf");
  }

  // Grey value of the pixel at (x, y) twips of a page rendered at 144 dpi (10 twips a pixel).
  int Grey(int page, double x, double y) {
    // With -singlefile, pdftoppm adds no page number, so the picture is exactly this name plus
    // ".pgm".
    const std::string base = (dir_ / "page").string();
    testsupport::RunCommand("pdftoppm -gray -r 144 -f " + std::to_string(page) + " -l " +
                            std::to_string(page) + " -singlefile '" +
                            (dir_ / "default.1.pdf").string() + "' '" + base + "'");
    std::ifstream in(base + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // A single whitespace byte separates the PGM header from the pixels; reading it as a pixel
    // would shift the whole picture.
    in.get();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // Removed so that a later failed rendering cannot read this picture again.
    std::filesystem::remove(base + ".pgm");
    // Twips to pixels, rounded down: y 1672 falls in pixel row 167.
    const int px = static_cast<int>(x / 10), py = static_cast<int>(y / 10);
    // -1 stands for a short read or a point off the page, and is no grey value, so callers check
    // for it first.
    if (!in || px >= w || py >= h) return -1;
    return pixels[static_cast<std::size_t>(py) * w + px];
  }

  // Must be declared before pdf_, which takes its path; members are built in this order and
  // destroyed in reverse.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv pdf_{"ZENVOLTA_PRINTER_PDF_DIR", dir_.path().c_str()};
  ui::ScriptedPrompt prompt_;
};

using print_frame = PrintTest;

TEST_F(print_frame, SecondPageHasTitleBarsFooterAndNumber) {
  for (strings::Language language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    // Frees the name for the second language's print, since PrintOnce reads only default.1.pdf.
    std::filesystem::remove(dir_ / "default.1.pdf");
    FakePrintout form;
    form.pages = 3;
    const auto pages = PrintOnce(form);
    ASSERT_EQ(pages.size(), 3u);
    const std::string pageWord = language == strings::Language::kEnglish ? "Page" : "Side";
    // The first page belongs to the printout alone: no title, bars, footer or number.
    EXPECT_EQ(pdftext::PageText(pages[0]), "First");
    for (int n : {2, 3}) {
      SCOPED_TRACE(n);
      const pdftext::Page& page = pages[n - 1];
      // The footer phrase is the same in both languages; only the word before the page number
      // changes.
      EXPECT_EQ(pdftext::PageText(page), "Software Information Row" + std::to_string(n) +
                                             "y1500 Utskrift fra Zenvolta LUMITAX v. 3.0 " +
                                             pageWord + " " + std::to_string(n));
      const pdftext::Word* title = pdftext::FindWord(page, "Information");
      ASSERT_NE(title, nullptr);
      // The title is set against the right margin, so the right edge of its last word is measured:
      // 1160 + 9000 = 10160 twips.
      EXPECT_NEAR(title->right, kLeft + 9000, kTolerance);
      EXPECT_NEAR(title->top, kCorner + 1100, kTolerance);
      const pdftext::Word* footer = pdftext::FindWord(page, "Utskrift");
      ASSERT_NE(footer, nullptr);
      EXPECT_NEAR(footer->left, kLeft, kTolerance);
      EXPECT_NEAR(footer->top, kCorner + 15700, kTolerance);
      const pdftext::Word* number = pdftext::FindWord(page, std::to_string(n));
      ASSERT_NE(number, nullptr);
      // The page number shares the title's right edge and the footer's line.
      EXPECT_NEAR(number->right, kLeft + 9000, kTolerance);
      EXPECT_NEAR(number->top, kCorner + 15700, kTolerance);
      const pdftext::Word* row = pdftext::FindWord(page, "Row" + std::to_string(n) + "y1500");
      ASSERT_NE(row, nullptr);
      EXPECT_NEAR(row->top, kCorner + 1500, kTolerance);
    }
  }
}

// Probes inside each bar, just above or below it, and 100 twips beyond its ends, so thickness and
// width are both pinned down.
TEST_F(print_frame, BarsAreSolidAcrossTheWidth) {
  FakePrintout form;
  PrintOnce(form);
  struct Probe {
    double x, y;
    bool dark;
  };
  // A probe covers ten twips: 360 + 15505 = 15865 falls in pixel row 1586, which spans y 15500 to
  // 15510 of the page.
  const Probe probes[] = {
      {kLeft + 100, kCorner + 1312, true},   {kLeft + 8900, kCorner + 1312, true},
      {kLeft + 4500, kCorner + 1280, false}, {kLeft + 4500, kCorner + 1345, false},
      {kLeft + 4500, kCorner + 15505, true}, {kLeft + 4500, kCorner + 15530, false},
      {kLeft + 9100, kCorner + 1312, false}, {kLeft - 100, kCorner + 15505, false},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    const int grey = Grey(2, p.x, p.y);
    ASSERT_GE(grey, 0);
    if (p.dark) {
      // The gap between 100 and 200 is deliberate: a half-grey pixel fails either way.
      EXPECT_LT(grey, 100);
    } else {
      EXPECT_GT(grey, 200);
    }
  }
}

TEST_F(print_frame, EmptyTitleAndMinorVersion) {
  FakePrintout form;
  form.title = "";
  form.version = {3, 1};
  strings::SetLanguageOverride(strings::Language::kEnglish);
  const auto pages = PrintOnce(form);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pdftext::PageText(pages[1]), "Row2y1500 Utskrift fra Zenvolta LUMITAX v. 3.1 Page 2");
  // The minor version is a whole number of its own: 3 and 12 give "3.12".
  EXPECT_EQ(PageFooter({3, 12}), "Utskrift fra Zenvolta LUMITAX v. 3.12");
}

using printdialog = PrintTest;

// Copies are made by running the whole print again, so one dialog leads to as many printouts,
// yields and files as copies were chosen.
TEST_F(printdialog, EachCopyIsADocumentOfItsOwn) {
  struct Case {
    int copies;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {1, {"default.1.pdf"}},
      {3, {"default.1.pdf", "default.2.pdf", "default.3.pdf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    // Clears the previous case's files, or they would be listed with this one's.
    for (const std::string& f : Pdfs()) std::filesystem::remove(dir_ / f);
    ui::ScriptedPrintDialog dialog(ui::PrintChoice{"", c.copies});
    int events = 0;
    PrintEnv env{dialog, prompt_, [&] { ++events; }, {}};
    FakePrintout form;
    EXPECT_EQ(PrintWithDialog(env, form), PrintResult::kPrinted);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(form.calls, c.copies);
    EXPECT_EQ(events, c.copies);
    std::string pointer;
    // The pointer goes back to ready after each copy: three copies give "HAHAHA".
    for (int i = 0; i < c.copies; ++i) pointer += "HA";
    EXPECT_EQ(form.pointer, pointer);
    EXPECT_EQ(Pdfs(), c.files);
    for (const std::string& f : c.files) {
      const std::string info = testsupport::RunCommand("pdfinfo '" + (dir_ / f).string() + "'");
      // The line breaks on both sides make the count match exactly, so 20 pages would not pass for
      // 2.
      EXPECT_NE(info.find("\nPages:           2\n"), std::string::npos) << info;
    }
  }
  EXPECT_TRUE(prompt_.asked().empty());
}

// A dialog that returns no choice is a cancel: the form is never called and no box appears.
TEST_F(printdialog, CancelPrintsNothing) {
  ui::ScriptedPrintDialog dialog(std::nullopt);
  PrintEnv env{dialog, prompt_, {}, {}};
  FakePrintout form;
  EXPECT_EQ(PrintWithDialog(env, form), PrintResult::kCancelled);
  EXPECT_EQ(form.calls, 0);
  EXPECT_TRUE(Pdfs().empty());
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(printdialog, TheChosenPrinterGetsThePrint) {
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{"Second", 1});
  PrintEnv env{dialog, prompt_, {}, {}};
  FakePrintout form;
  EXPECT_EQ(PrintWithDialog(env, form), PrintResult::kPrinted);
  // The printer's name becomes the first part of the file name; an empty name gave "default".
  EXPECT_EQ(Pdfs(), std::vector<std::string>{"Second.1.pdf"});
}

// Three copies are asked for and the first breaks on its second page. The other two are not tried,
// one critical box appears, and the pointer still returns to ready.
TEST_F(printdialog, AFailingPrinterShowsOneBoxAndStops) {
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{"", 3});
  std::vector<int> copiesAsked;
  PrintEnv env{dialog, prompt_, {}, [&](const printer::PrinterChoice& choice) {
                 copiesAsked.push_back(choice.copies);
                 return std::make_unique<FailingPrinter>(choice, 2);
               }};
  FakePrintout form;
  EXPECT_EQ(PrintWithDialog(env, form), PrintResult::kFailed);
  EXPECT_EQ(form.calls, 1);
  EXPECT_EQ(form.pointer, "HA");
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbCritical);
  // One printer was made, and it was asked for a single copy although the user chose three,
  // because the module does the repeating.
  EXPECT_EQ(copiesAsked, std::vector<int>{1});
  EXPECT_TRUE(Pdfs().empty());  // the broken document was thrown away
}

// The yield lets other events run, so a second print could be started from inside the first. Both
// yields of the two copies try it and get kBusy before a second dialog is shown.
TEST_F(printdialog, APrintDuringAPrintsYieldIsRefused) {
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{"", 2});
  FakePrintout other;
  std::vector<PrintResult> inner;
  // The yield needs the environment it is itself part of, so it goes through a pointer set once
  // env exists.
  PrintEnv* self = nullptr;
  PrintEnv env{dialog, prompt_, [&] { inner.push_back(PrintWithDialog(*self, other)); }, {}};
  self = &env;
  FakePrintout form;
  EXPECT_EQ(PrintWithDialog(env, form), PrintResult::kPrinted);
  EXPECT_EQ(inner, (std::vector<PrintResult>{PrintResult::kBusy, PrintResult::kBusy}));
  EXPECT_EQ(other.calls, 0);
  EXPECT_EQ(form.calls, 2);
  EXPECT_EQ(dialog.shown, 1);
}

TEST_F(printdialog, MainWindowPrintOneDialogPerWindow) {
  FakePrintout total, inst, hardware;
  const std::map<std::string, Printable*> forms = {
      {"frmSoftTotal", &total}, {"frmSoftTotalInst", &inst}, {"frmHardware", &hardware}};
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{});
  PrintEnv env{dialog, prompt_, {}, {}};
  // A null pointer tells PrintNamed that no such window is there.
  auto find = [&](const std::string& name) -> Printable* {
    auto it = forms.find(name);
    return it == forms.end() ? nullptr : it->second;
  };
  for (const char* name : {"frmSoftTotal", "frmSoftTotalInst", "frmHardware"}) {
    EXPECT_TRUE(PrintNamed(env, find, name)) << name;
  }
  // An unknown window is refused before the dialog, so the count of dialogs below stays at three.
  EXPECT_FALSE(PrintNamed(env, find, "frmLicense"));
  EXPECT_EQ(dialog.shown, 3);
  EXPECT_EQ(total.calls + inst.calls + hardware.calls, 3);
  EXPECT_EQ(Pdfs().size(), 3u);
}

// Looks at the dialog as Make builds it, without showing it, so no user or key press is needed.
TEST(printdialog_qt, NoFileNoRangeNoSelection) {
  QPrinter printer;
  std::unique_ptr<QPrintDialog> dialog = QtPrintDialog::Make(printer, nullptr);
  EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
  EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
  EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
  EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintCurrentPage));
}

}  // namespace
}  // namespace print
