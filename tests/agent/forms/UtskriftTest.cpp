/*
 * Checks the pages that Utskrift prints and the message it shows when no printer is there. With
 * ZENVOLTA_PRINTER_PDF_DIR set, the copies arrive as PDF files in a temporary folder and their
 * text is compared; without it, the call has to return an error and put one box on the scripted
 * prompt. The fixture clears the language override after each test, so that a language set here
 * does not reach the next one.
 */
#include "agent/forms/Utskrift.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/printer/Printer.h"
#include "common/strings/StringTables.h"
#include "tests/common/printer/PdfText.h"
#include "tests/support/TestSupport.h"

namespace agentforms {
namespace {

class UtskriftTest : public testing::Test {
 protected:
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  agent::AgentState state_;
  // The third row has no name, so its value stands on the page without a colon, right after the
  // row before: "Disk : C: 40 GB D: 80 GB".
  std::vector<agent::ListRow> rows_ = {{"k1", "Computer name ", "PC-17", ""},
                                       {"k2", "Disk ", "C: 40 GB", ""},
                                       {"k3", "", "D: 80 GB", ""}};
  ui::ScriptedPrompt prompt_;
};

TEST_F(UtskriftTest, TheDialogsPrinterGetsEveryCopy) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir.path().c_str());
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{"Office", 2});
  const auto choice = dialog.Show();
  ASSERT_TRUE(choice);
  for (auto [language, title, footer] :
       {std::tuple{strings::Language::kEnglish, "PC Information", "Report from"},
        std::tuple{strings::Language::kNorwegian, "PC Informasjon", "Utskrift fra"}}) {
    strings::SetLanguageOverride(language);
    // Both languages print to the same file names, so files left from the English round could
    // satisfy the Norwegian one.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove(e);
    ASSERT_EQ(Utskrift(state_, rows_, *choice, prompt_, "Lumitax"), 0);
    EXPECT_TRUE(prompt_.asked().empty());
    for (const char* name : {"Office.1.pdf", "Office.2.pdf"}) {
      const auto pages = pdftext::ReadPages(dir / name);
      ASSERT_EQ(pages.size(), 1u) << name;
      EXPECT_EQ(pdftext::PageText(pages[0]),
                std::string(title) + " Computer name : PC-17 Disk : C: 40 GB D: 80 GB " + footer +
                    " Zenvolta Lumitax v. 3.0");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Office.3.pdf"));
  }
}

TEST_F(UtskriftTest, NoPrinterShowsThePrinterBox) {
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", nullptr);
  if (!printer::DefaultPrinterName().empty()) GTEST_SKIP() << "this machine has a printer";
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_EQ(Utskrift(state_, rows_, {}, prompt_, "Lumitax"), printer::kErrPrinter);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Utskriftsproblemer. Sjekk at printer er tilgjengelig.");
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbCritical);
  EXPECT_EQ(prompt_.asked()[0].title, "Lumitax");
}

}  // namespace
}  // namespace agentforms
