/*
 * Checks the theme colour arithmetic and the painting built on it: splitting a colour value into
 * channels, moving along a gradient, filling a background and copying part of a device context
 * into a picture. Expected colours are written as RRGGBB, while colour values hold red in the
 * lowest byte. Some cases lower the display's colour depth, a setting shared by the whole process,
 * and put it back to 32 before checking results, so that later tests are unaffected.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/System.h"
#include "uicontrols/modCommon.h"
#include "uicontrols/modHDCPicture.h"

namespace {

using namespace zv;

tColor Theme() {
  return tColor{LongToRGB(kThemeStartColor), LongToRGB(kThemeStopColor)};
}

// Swaps the channel order so that a colour value compares directly with image pixels: 0xFFDBBF
// becomes 0xBFDBFF.
std::uint32_t Hex(std::int32_t colorValue) {
  return static_cast<std::uint32_t>(gdi::RValue(colorValue) << 16 | gdi::GValue(colorValue) << 8 |
                                    gdi::BValue(colorValue));
}

TEST(gdi_Theme, LongToRgbSplitsChannels) {
  const RGB c = LongToRGB(0xFFDBBF);
  EXPECT_EQ(c.Red, 191);
  EXPECT_EQ(c.Green, 219);
  EXPECT_EQ(c.Blue, 255);
  const RGB z = LongToRGB(0);
  EXPECT_EQ(z.Red + z.Green + z.Blue, 0);
  // With the top bit set the value is a negative number, and the sign carries through to blue
  // instead of being masked off.
  EXPECT_LT(LongToRGB(static_cast<std::int32_t>(0x8000000F)).Blue, 0);
}

TEST(gdi_Theme, GradientColorAtThePositionsOfTheLightBlueTheme) {
  struct Case {
    // 0 is the start colour and -255 the stop colour. At -85, a third of the way, red is 191 - 105
    // / 3 = 156, or 0x9C. Positions beyond the range go on along the same line, each channel held
    // within 0 to 255.
    long position;
    std::uint32_t rrggbb;
  } cases[] = {{0, 0xBFDBFF},    {-85, 0x9CBCE5},  {-128, 0x8AACD7}, {-170, 0x799CCA},
               {-255, 0x567DB0}, {255, 0xFFFFFF}, {-600, 0x000045}};
  for (const Case& c : cases) EXPECT_EQ(Hex(GradientColor(Theme(), c.position)), c.rrggbb) << c.position;
}

// The magenta fill makes any pixel left unpainted stand out. The destructor deletes the device
// context while the image it draws on still exists.
struct Surface {
  Surface(int w, int h) : image(w, h, QImage::Format_RGB32) {
    image.fill(0xFFFF00FFu);
    dc = gdi::CreateImageDC(&image);
  }
  ~Surface() { gdi::DeleteDC(dc); }
  std::uint32_t At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
  QImage image;
  gdi::HDC dc;
};

TEST(gdi_Theme, PaintThemeBackgroundRunsTwoThirdsDownAndBack) {
  Surface s(20, 300);
  PaintThemeBackground(Theme(), 20, 300, s.dc);
  struct Case {
    int row;
    // Row 200 matches position -170 above, two thirds of the way to the stop colour. From there
    // the colour turns back, and the last row is near position -85 again.
    std::uint32_t rrggbb;
  } cases[] = {{0, 0xBFDBFF}, {100, 0x9CBCE5}, {200, 0x799CCA}, {250, 0x8AACD7}, {299, 0x9CBBE4}};
  for (const Case& c : cases) {
    EXPECT_EQ(s.At(0, c.row), c.rrggbb) << c.row;
    EXPECT_EQ(s.At(19, c.row), c.rrggbb) << c.row;
  }
  // A height of 0 paints row 0 in the start colour.
  Surface flat(5, 2);
  PaintThemeBackground(Theme(), 5, 0, flat.dc);
  EXPECT_EQ(flat.At(0, 0), 0xBFDBFFu);
  EXPECT_EQ(flat.At(0, 1), 0xFF00FFu);
}

TEST(gdi_Theme, InitThemeColorsNeedsMoreThan256Colours) {
  long theme = 0;
  tColor colors;
  EXPECT_EQ(DeviceColors(0), 4294967296.0f);
  InitThemeColors(0, &theme, &colors);
  EXPECT_EQ(theme, 5);
  EXPECT_EQ(colors.StopColor.Green, 125);
  gdi::SetDisplayBitsPerPixel(8);
  EXPECT_EQ(DeviceColors(0), 256.0f);
  long low = 0;
  tColor black;
  // At 256 colours the call leaves both the theme number and the colours at zero.
  InitThemeColors(0, &low, &black);
  gdi::SetDisplayBitsPerPixel(32);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(black.StartColor.Red + black.StopColor.Blue, 0);
  // A black theme paints black.
  Surface s(4, 3);
  PaintThemeBackground(black, 4, 3, s.dc);
  EXPECT_EQ(s.At(2, 1), 0u);
}

TEST(gdi_Theme, PictureFromDCCopiesTheRectangleAndThePaletteOnlyOnPaletteDisplays) {
  Surface s(10, 10);
  // Red is the low byte here, so the image pixel reads 0x563412.
  gdi::SetPixel(s.dc, 3, 4, 0x123456);
  auto pic = PictureFromDC(s.dc, 3, 4, 2, 2);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->type(), ctlhost::StdPicture::kBitmap);
  EXPECT_EQ(pic->PixelWidth(), 2);
  EXPECT_EQ(pic->Image().pixel(0, 0) & 0xFFFFFF, 0x563412u);
  EXPECT_EQ(pic->hPal(), 0u);
  gdi::SetDisplayBitsPerPixel(8);
  auto withPalette = PictureFromDC(s.dc, 0, 0, 2, 2);
  gdi::SetDisplayBitsPerPixel(32);
  EXPECT_NE(withPalette->hPal(), 0u);
  EXPECT_FALSE(PictureFromDC(s.dc, 0, 0, 0, 0));
}

}  // namespace
