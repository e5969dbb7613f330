/*
 * Prints the software report to PDF and reads the words back with their positions, to check the
 * layout, the page breaks and the case where no program was set. Print empties the output folder,
 * fills the form, sends it through a scripted print dialog and returns the pages of the resulting
 * file. The language is set to English during the tests, though some expected texts are Norwegian
 * all the same.
 */
#include "manager/software/SoftwareReport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/strings/StringTables.h"
#include "tests/common/printer/PdfText.h"
#include "tests/support/TestSupport.h"

namespace software {
namespace {

constexpr double kCorner = 360;
// Expected positions are relative to these offsets: a word at x 3500 should start at 360 + 800 +
// 3500 = 4660, give or take 30.
constexpr double kLeft = kCorner + 800;
constexpr double kTolerance = 30;

std::vector<ReportUnit> Units(int count) {
  std::vector<ReportUnit> units;
  for (int i = 1; i <= count; ++i) {
    units.push_back({"PC" + std::to_string(i), "u" + std::to_string(i)});
  }
  return units;
}

class swreport : public testing::Test {
 protected:
  void SetUp() override { strings::SetLanguageOverride(strings::Language::kEnglish); }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  std::vector<pdftext::Page> Print(int units) {
    // A test may print several times, so old output is removed first and default.1.pdf can only
    // come from this run.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove(e.path());
    }
    SoftwareReportPrintout form(prompt_);
    form.Set("Acme Zip", std::to_string(units), Units(units));
    ui::ScriptedPrintDialog dialog(ui::PrintChoice{});
    print::PrintEnv env{dialog, prompt_, {}, {}};
    EXPECT_EQ(print::PrintWithDialog(env, form), print::PrintResult::kPrinted);
    return pdftext::ReadPages(dir_ / "default.1.pdf");
  }

  testsupport::TempDir dir_;
  // Must stay below dir_: members are initialized in the order of declaration, and this one needs
  // the folder's path.
  testsupport::ScopedEnv pdf_{"ZENVOLTA_PRINTER_PDF_DIR", dir_.path().c_str()};
  ui::ScriptedPrompt prompt_;
};

TEST_F(swreport, FirstPageLayout) {
  const auto pages = Print(2);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pdftext::PageText(pages[0]),
            "Software Information Program Title: Acme Zip Number of registrated: 2 Computername "
            "Bruker PC1 u1 PC2 u2 Report from Zenvolta Lumitax v. 3.0");
  struct Expect {
    std::string word;
    double x, y;
  };
  const Expect expects[] = {
      {"Software", 3000, 800},   {"Program", 0, 1900},   {"Acme", 3500, 1900}, {"Number", 0, 2200},
      {"Computername", 0, 3200}, {"Bruker", 3500, 3200}, {"PC1", 0, 3800},     {"u1", 3500, 3800},
      {"PC2", 0, 4100},          {"Report", 0, 15700}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.word);
    const pdftext::Word* w = pdftext::FindWord(pages[0], e.word);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->left, kLeft + e.x, kTolerance);
    EXPECT_NEAR(w->top, kCorner + e.y, kTolerance);
  }
}

TEST_F(swreport, RowsContinueOnFramedPages) {
  struct Case {
    int units;
    std::size_t pages;
  };
  // The first page holds 38 rows, 300 apart from 3800, so row 38 is at 3800 + 37 * 300 = 14900.
  // Later pages hold 46, so 38 + 46 = 84 units still fit on two pages and the 85th starts a third.
  for (const Case c : {Case{0, 1}, Case{38, 1}, Case{39, 2}, Case{84, 2}, Case{85, 3}}) {
    SCOPED_TRACE(c.units);
    const auto pages = Print(c.units);
    ASSERT_EQ(pages.size(), c.pages);
    if (c.units == 38) {
      const pdftext::Word* w = pdftext::FindWord(pages[0], "PC38");
      ASSERT_NE(w, nullptr);
      EXPECT_NEAR(w->top, kCorner + 14900, kTolerance);
    }
    for (std::size_t i = 1; i < pages.size(); ++i) {
      const std::string text = pdftext::PageText(pages[i]);
      EXPECT_NE(text.find("Utskrift fra Zenvolta LUMITAX v. 3.0 Page " + std::to_string(i + 1)),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find("Software Information"), std::string::npos);
    }
    // Units 39 and 85 are the first rows of a new page, where rows start at 1500 because the title
    // and column heads are not repeated.
    if (c.units == 39 || c.units == 85) {
      const pdftext::Word* w = pdftext::FindWord(pages.back(), "PC" + std::to_string(c.units));
      ASSERT_NE(w, nullptr);
      EXPECT_NEAR(w->top, kCorner + 1500, kTolerance);
      EXPECT_NEAR(w->left, kLeft, kTolerance);
    }
  }
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(swreport, NoProgramShowsTheMessageAndPrintsNothing) {
  SoftwareReportPrintout form(prompt_);
  // Set is not called, so the form has no program. Two copies are asked for, and the message
  // appears for each.
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{"", 2});
  print::PrintEnv env{dialog, prompt_, {}, {}};
  // The result is kPrinted even though nothing comes out; the message and the empty folder are
  // what tell the cases apart.
  EXPECT_EQ(print::PrintWithDialog(env, form), print::PrintResult::kPrinted);
  ASSERT_EQ(prompt_.asked().size(), 2u);  // once a copy
  EXPECT_EQ(prompt_.asked()[0].text, "Velg et program først.");
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbInformation);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST(swexport, TitlesNameTheListedProgram) {
  // There is no fixture here to set and reset the language; left in place, the override would
  // reach later tests in the same process.
  strings::SetLanguageOverride(strings::Language::kEnglish);
  EXPECT_EQ(ProgramListTitle(), std::vector<std::string>{"Installed software report"});
  EXPECT_EQ(UnitListTitle("Acme Zip", "3"),
            (std::vector<std::string>{"Installed software report", "Acme Zip", "Count: 3"}));
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
}  // namespace software
