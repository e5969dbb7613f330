#include "common/printer/Printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

TEST(QtPrinter, XMovesPastATextInTheFontItWasPrintedIn) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir.path().c_str());
  QtPrinter p;
  p.SetFontSize(10);
  const int width = p.TextWidth("Label 12 :");
  p.SetCurrentX(100);
  ASSERT_EQ(p.Print("Label 12 :", false), 0);
  EXPECT_EQ(p.CurrentX(), 100 + width);
  // A new size measured or printed with afterwards leaves x where the first text ended.
  p.SetFontSize(30);
  EXPECT_GT(p.TextWidth("Label 12 :"), 2 * width);
  EXPECT_EQ(p.CurrentX(), 100 + width);
  ASSERT_EQ(p.Print("Value", false), 0);
  EXPECT_EQ(p.CurrentX(), 100 + width + p.TextWidth("Value"));
  // A new position, a new line or a new page forgets the text.
  p.SetCurrentX(2800);
  EXPECT_EQ(p.CurrentX(), 2800);
  ASSERT_EQ(p.Print("x", false), 0);
  ASSERT_EQ(p.NewPage(), 0);
  EXPECT_EQ(p.CurrentX(), 0);
  ASSERT_EQ(p.EndDoc(), 0);
}

// The lightest grey (0 black, 255 white) of each of the pixel rows 820 to 849 of the first
// page rendered at 720 dots an inch (two twips a pixel), over the columns 700 to 1099.
std::vector<int> RowInk(const std::filesystem::path& pdf) {
  const std::filesystem::path pgm = pdf.parent_path() / "rows";
  int status = 0;
  testsupport::RunCommand("pdftoppm -gray -r 720 -f 1 -l 1 -x 700 -y 820 -W 400 -H 30 "
                          "-singlefile '" + pdf.string() + "' '" + pgm.string() + "' 2>&1",
                          &status);
  EXPECT_EQ(status, 0);
  std::ifstream in(pgm.string() + ".pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> ink;
  if (magic != "P5" || pixels.size() < static_cast<std::size_t>(width) * height) return ink;
  for (int y = 0; y < height; ++y) {
    int lightest = 0;
    for (int x = 0; x < width; ++x) {
      lightest = std::max(lightest, static_cast<int>(static_cast<unsigned char>(
                                        pixels[static_cast<std::size_t>(y) * width + x])));
    }
    ink.push_back(lightest);
  }
  return ink;
}

TEST(QtPrinter, LinesOneTwipApartMakeASolidBar) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir.path().c_str());
  QtPrinter p;
  // 26 lines from y 1300, 1660 twips down the page (the printable area starts a quarter inch
  // down): the pixel rows 831 to 841 lie wholly inside the bar, 820 to 828 above it.
  for (int k = 0; k < 26; ++k) ASSERT_EQ(p.Line(0, 1300 + k, 10000, 1300 + k), 0);
  ASSERT_EQ(p.EndDoc(), 0);
  const std::vector<int> ink = RowInk(dir / "default.1.pdf");
  ASSERT_EQ(ink.size(), 30u);
  for (int row = 831; row <= 841; ++row) EXPECT_LT(ink[row - 820], 80) << "row " << row;
  for (int row = 820; row <= 828; ++row) EXPECT_EQ(ink[row - 820], 255) << "row " << row;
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
