/*
 * Checks where a unit sheet puts its rows, title and footer, and what happens when printing fails.
 * The first tests look at computed values alone; the later ones print through a QtPrinter into a
 * temporary directory, read the PDF back as words with boxes and compare text and positions in
 * twips. The UnitSheetPdf fixture holds that directory and the environment variable that sends the
 * output there, and FailingPrinter stands in for the printer to break a document half way.
 */
#include "common/printer/UnitSheet.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/strings/StringTables.h"
#include "tests/common/printer/PdfText.h"
#include "tests/support/TestSupport.h"

namespace printer {
namespace {

// The corner of the printable area: a quarter inch in on A4.
constexpr double kCorner = 360;
constexpr double kTolerance = 30;  // twips: the font's ascent as the PDF reader measures it

// Rows lie 300 twips apart. Page 1 starts at 2000, so row 42 is at 2000 + 41 * 300 = 14300; later
// pages start at 800, so row 88 is at 800 + 45 * 300 = 14300, and row 135 = 89 + 46 opens page 4.
TEST(SheetRowPlaces, FortyTwoRowsThenFortySixAPage) {
  struct Case {
    std::size_t row;  // 1-based
    RowPlace place;
  };
  const Case cases[] = {{1, {1, 2000}},   {42, {1, 14300}}, {43, {2, 800}},
                        {88, {2, 14300}}, {89, {3, 800}},   {135, {4, 800}}};
  const std::vector<RowPlace> places = SheetRowPlaces(135);
  ASSERT_EQ(places.size(), 135u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(places[c.row - 1].page, c.place.page);
    EXPECT_EQ(places[c.row - 1].y, c.place.y);
  }
  EXPECT_TRUE(SheetRowPlaces(0).empty());
}

TEST(SheetFooter, VersionWithoutLeadingZeros) {
  EXPECT_EQ(SheetFooter("Report from", 3, 0), "Report from Zenvolta Lumitax v. 3.0");
  EXPECT_EQ(SheetFooter("Utskrift fra", 3, 12), "Utskrift fra Zenvolta Lumitax v. 3.12");
}

class UnitSheetPdf : public testing::Test {
 protected:
  std::vector<SheetRow> Rows(int count) {
    std::vector<SheetRow> rows;
    for (int i = 1; i <= count; ++i) {
      // The sheet adds the colon itself, so the label "L1 " with the value "v1" reads back as "L1
      // : v1".
      rows.push_back({"L" + std::to_string(i) + " ", "v" + std::to_string(i)});
    }
    return rows;
  }

  // Prints the sheet and reads its one document back.
  std::vector<pdftext::Page> PrintAndRead(const std::string& title, const std::string& footer,
                                          const std::vector<SheetRow>& rows) {
    // The printer is still alive when the file is looked for, so PrintUnitSheet must have ended
    // the document itself. ASSERT macros cannot be used here, because the function returns a
    // value.
    QtPrinter p;
    EXPECT_EQ(PrintUnitSheet(p, title, footer, rows), 0) << p.ErrorText();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "default.1.pdf"));
    return pdftext::ReadPages(dir_ / "default.1.pdf");
  }

  // Must stay ahead of pdf_, whose initializer takes the path from it.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv pdf_{"ZENVOLTA_PRINTER_PDF_DIR", dir_.path().c_str()};
};

TEST_F(UnitSheetPdf, TitleRowsAndFooterAtTheirTwips) {
  std::vector<SheetRow> rows = {{"Name ", "PC-ØST"}, {"Disk ", "C: 40 GB"}, {"", "D: 80 GB"}};
  const auto pages = PrintAndRead("PC Information", "Report from Zenvolta Lumitax v. 3.0", rows);
  ASSERT_EQ(pages.size(), 1u);
  const pdftext::Page& page = pages[0];
  EXPECT_EQ(pdftext::PageText(page),
            "PC Information Name : PC-ØST Disk : C: 40 GB D: 80 GB Report from Zenvolta Lumitax "
            "v. 3.0");

  struct Expect {
    std::string word;
    double x, y;  // twips from the printable corner, before the left scale's 800
  };
  // "PC" is expected at 360 + 800 + 3000 = 4160 twips from the left edge and 360 + 800 = 1160 from
  // the top. The row without a label has no colon either, only its value in the value column.
  const Expect expects[] = {{"PC", 3000, 800},      {"Report", 7000, 15400}, {"Name", 0, 2000},
                            {"PC-ØST", 2800, 2000}, {"Disk", 0, 2300},       {"D:", 2800, 2600}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.word);
    const pdftext::Word* w = pdftext::FindWord(page, e.word);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->left, kCorner + 800 + e.x, kTolerance);
    EXPECT_NEAR(w->top, kCorner + e.y, kTolerance);
  }
}

TEST_F(UnitSheetPdf, FollowingPagesCarryTheFooterButNoTitle) {
  const std::string footer = "Report from Zenvolta Lumitax v. 3.0";
  struct Case {
    int rows;
    std::size_t pages;
  };
  // The counts sit on both sides of the page breaks: 42 rows fill page 1 and 42 + 46 = 88 fill
  // page 2. No rows at all still give one page.
  for (const Case c : {Case{0, 1}, Case{42, 1}, Case{43, 2}, Case{88, 2}, Case{89, 3}}) {
    SCOPED_TRACE(c.rows);
    // A printer numbers its file past one that exists, so with the old file left here the next
    // round would write default.2.pdf and the stale document would be read.
    std::filesystem::remove(dir_ / "default.1.pdf");
    const auto pages = PrintAndRead("PC Information", footer, Rows(c.rows));
    ASSERT_EQ(pages.size(), c.pages);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string text = pdftext::PageText(pages[i]);
      EXPECT_NE(text.find(footer), std::string::npos) << i;
      EXPECT_EQ(text.find("Information") != std::string::npos, i == 0) << i;
    }
    if (c.rows == 43 || c.rows == 89) {
      const pdftext::Word* w = pdftext::FindWord(pages.back(), "L" + std::to_string(c.rows));
      ASSERT_NE(w, nullptr);
      EXPECT_NEAR(w->top, kCorner + 800, kTolerance);
      EXPECT_EQ(pages.back().size(), 9u);  // the row's three words and the footer's six
    }
  }
}

TEST_F(UnitSheetPdf, TheTablesTitlesAndFootersInBothLanguages) {
  struct Case {
    std::string_view program;
    int title, reportFrom;
    strings::Language language;
    std::string titleText, footerText;
  };
  const Case cases[] = {
      {strings::kAgent, 302, 303, strings::Language::kEnglish, "PC Information",
       "Report from Zenvolta Lumitax v. 3.0"},
      {strings::kAgent, 302, 303, strings::Language::kNorwegian, "PC Informasjon",
       "Utskrift fra Zenvolta Lumitax v. 3.0"},
      {strings::kManager, 400, 401, strings::Language::kEnglish, "Unit Information",
       "Report from Zenvolta Lumitax v. 3.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.titleText);
    std::filesystem::remove(dir_ / "default.1.pdf");
    const auto pages = PrintAndRead(
        strings::LoadResString(c.program, c.title, c.language),
        SheetFooter(strings::LoadResString(c.program, c.reportFrom, c.language), 3, 0), Rows(1));
    ASSERT_EQ(pages.size(), 1u);
    const std::string text = pdftext::PageText(pages[0]);
    EXPECT_EQ(text, c.titleText + " L1 : v1 " + c.footerText);
  }
}

// Fails at the nth printed text, as a printer that goes away during the document.
class FailingPrinter : public QtPrinter {
 public:
  explicit FailingPrinter(int failAt) : failAt_(failAt) {}
  // Counts before comparing, so failAt 1 refuses the very first text. A refused text never reaches
  // QtPrinter, and later calls would print again, so the caller has to stop by itself.
  int Print(const std::string& text, bool endLine) override {
    if (++prints_ == failAt_) return kErrPrinter;
    return QtPrinter::Print(text, endLine);
  }
  void KillDoc() override {
    killed_ = true;
    QtPrinter::KillDoc();
  }
  bool killed_ = false;

 private:
  int failAt_;
  int prints_ = 0;
};

TEST_F(UnitSheetPdf, AFailureMidWayAbortsTheDocument) {
  for (int failAt : {1, 3, 20}) {
    SCOPED_TRACE(failAt);
    FailingPrinter p(failAt);
    // The printer's own error code must come back unchanged, and no PDF may remain, whether the
    // first text fails or the twentieth.
    EXPECT_EQ(PrintUnitSheet(p, "PC Information", "Report from", Rows(50)), kErrPrinter);
    EXPECT_TRUE(p.killed_);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  }
}

}  // namespace
}  // namespace printer
