#include "common/printer/Printer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/printer/PdfText.h"
#include "tests/support/TestSupport.h"

namespace printer {
namespace {

TEST(QtPrinter, WithoutAPrinterTheFirstDrawingFails) {
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", nullptr);
  if (!DefaultPrinterName().empty()) GTEST_SKIP() << "this machine has a default printer";
  QtPrinter p;
  EXPECT_EQ(p.Print("x"), kErrPrinter);
  EXPECT_NE(p.ErrorText(), "");
  EXPECT_EQ(p.EndDoc(), 0);  // nothing was started
}

TEST(QtPrinter, TheChosenPrinterGetsTheDocument) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir.path().c_str());
  for (int copy = 1; copy <= 2; ++copy) {
    QtPrinter p({"Office/Laser", 2});
    ASSERT_EQ(p.Print("copy " + std::to_string(copy)), 0);
    EXPECT_EQ(p.PdfPath(), (dir / ("Office_Laser." + std::to_string(copy) + ".pdf")).string());
    ASSERT_EQ(p.EndDoc(), 0);
  }
  const auto pages = pdftext::ReadPages(dir / "Office_Laser.2.pdf");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pdftext::PageText(pages[0]), "copy 2");
}

TEST(QtPrinter, PositionsMoveAsTheTextAsks) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir.path().c_str());
  QtPrinter p;
  p.SetFontName("Arial");
  p.SetFontSize(10);
  p.SetCurrentX(100);
  p.SetCurrentY(1000);
  ASSERT_EQ(p.Print("wide text", false), 0);
  EXPECT_GT(p.CurrentX(), 100 + 500);  // past the text
  EXPECT_EQ(p.CurrentY(), 1000);
  ASSERT_EQ(p.Print("end"), 0);
  EXPECT_EQ(p.CurrentX(), 0);
  EXPECT_NEAR(p.CurrentY(), 1000 + 230, 30);  // one line of 10 points down
  ASSERT_EQ(p.NewPage(), 0);
  EXPECT_EQ(p.CurrentY(), 0);
  ASSERT_EQ(p.Print("second"), 0);
  ASSERT_EQ(p.EndDoc(), 0);
  EXPECT_EQ(pdftext::ReadPages(dir / "default.1.pdf").size(), 2u);
  p.KillDoc();  // nothing left to throw away
  EXPECT_TRUE(std::filesystem::exists(dir / "default.1.pdf"));
}

}  // namespace
}  // namespace printer
