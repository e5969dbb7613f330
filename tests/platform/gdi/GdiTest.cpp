/*
 * Checks the gdi layer by painting through its Win32-style calls onto small in-memory bitmaps and
 * reading the pixels back. Canvas sets up a white or coloured drawing surface for the simple
 * tests, while BltSurface and RunBlt build hashed pixel patterns for the blit comparisons. Two
 * tests run one call twice, through the quick path and through the full one, and demand identical
 * pixels. Colours are 0x00BBGGRR, so 0x0000FF is red. Some state outlives a test: the shared
 * screen context, the count of live handles, and the display depth, which has to be put back after
 * a change.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/System.h"

namespace {

using namespace gdi;

// A memory context over a fresh colour bitmap filled with one colour.
struct Canvas {
  // The bitmap is made to match the screen context, not dc: a fresh memory context holds a
  // monochrome bitmap, and one made to match it would be monochrome too. The fill brush is passed
  // straight to FillRect without being selected, so it can be deleted at once.
  explicit Canvas(int w, int h, ColorRef fill = 0xFFFFFF) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(GetScreenDCOnce(), w, h);
    old = SelectObject(dc, bitmap);
    HBRUSH b = CreateSolidBrush(fill);
    FillRect(dc, {0, 0, w, h}, b);
    DeleteObject(b);
  }
  // The order matters: the former bitmap goes back first, because an object still selected into a
  // context cannot be deleted.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The function-local static fetches the screen context on first use and keeps it for the rest of
  // the run, so nobody releases it.
  static HDC GetScreenDCOnce() {
    static HDC screen = GetScreenDC();
    return screen;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Draws with a pen of its own and puts the former pen back before deleting it. The current
// position stays where LineTo left it, which the first test below relies on.
void Line(HDC dc, int x1, int y1, int x2, int y2, ColorRef c) {
  HPEN pen = CreatePen(kPsSolid, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

TEST(gdi_Lines, TheEndPointIsLeftOutAndBecomesTheCurrentPosition) {
  Canvas c(12, 3);
  Line(c.dc, 0, 0, 10, 0, 0x0000FF);
  // Ten pixels, columns 0 to 9, are red. Column 10 was named as the end and must still be white.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(GetPixel(c.dc, x, 0), 0x0000FFu) << x;
  EXPECT_EQ(GetPixel(c.dc, 10, 0), 0xFFFFFFu);
  Point p;
  // The old position can be had only as a by-product of moving, so this call moves to the origin
  // and receives in p the point where the line ended.
  MoveToEx(c.dc, 0, 0, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 0);
  // A vertical and a diagonal line end the same way.
  Line(c.dc, 11, 0, 11, 2, 0xFF0000);
  // The line from (11, 0) to (11, 2) covers rows 0 and 1, and row 2 is its end point.
  EXPECT_EQ(GetPixel(c.dc, 11, 1), 0xFF0000u);
  EXPECT_EQ(GetPixel(c.dc, 11, 2), 0xFFFFFFu);
  Line(c.dc, 0, 0, 2, 2, 0x00FF00);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), 0x00FF00u);
  EXPECT_EQ(GetPixel(c.dc, 2, 2), 0xFFFFFFu);
}

TEST(gdi_Rects, FillIsHalfOpenAndFrameLiesInside) {
  Canvas c(6, 6);
  HBRUSH red = CreateSolidBrush(0x0000FF);
  // Right and bottom are exclusive: {1, 1, 3, 3} covers columns and rows 1 and 2, four pixels in
  // all.
  FillRect(c.dc, {1, 1, 3, 3}, red);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), 0x0000FFu);
  EXPECT_EQ(GetPixel(c.dc, 2, 2), 0x0000FFu);
  EXPECT_EQ(GetPixel(c.dc, 3, 3), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(c.dc, 3, 1), 0xFFFFFFu);
  HBRUSH blue = CreateSolidBrush(0xFF0000);
  // The frame of {0, 0, 6, 6} runs along rows and columns 0 and 5. Pixel (4, 4) staying white
  // shows that it is one pixel thick.
  FrameRect(c.dc, {0, 0, 6, 6}, blue);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), 0xFF0000u);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), 0xFF0000u);
  EXPECT_EQ(GetPixel(c.dc, 5, 3), 0xFF0000u);
  EXPECT_EQ(GetPixel(c.dc, 4, 4), 0xFFFFFFu);
  // An inverted rectangle paints nothing.
  FillRect(c.dc, {4, 4, 2, 2}, red);
  // If the corners were swapped into order, the fill would cover 2 to 3 on both axes and turn this
  // pixel red. Pixel (2, 2) could not tell, since the first fill already painted it.
  EXPECT_EQ(GetPixel(c.dc, 3, 3), 0xFFFFFFu);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(gdi_Blits, RasterOperationsFollowTheirTruthTables) {
  // Four pixels cover every pair of source and destination bits of one channel value.
  const ColorRef src[4] = {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF};
  // Read by column, src and dst give the pairs 0/0, 1/0, 0/1 and 1/1, and want lists its results
  // in that same order. For kDSna, destination and not source, only the third pair, source 0 with
  // destination 1, gives white.
  const ColorRef dst[4] = {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF};
  struct Case {
    std::uint32_t rop;
    ColorRef want[4];
  } cases[] = {
      {kSrcAnd, {0x000000, 0x000000, 0x000000, 0xFFFFFF}},
      {kSrcPaint, {0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      {kDSna, {0x000000, 0x000000, 0xFFFFFF, 0x000000}},
      // Pattern: the brush is 0x00FF00, so only green survives where the destination is set.
      {kDPa, {0x000000, 0x000000, 0x00FF00, 0x00FF00}},
      {kSrcCopy, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}},
      {kSrcInvert, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}},
  };
  for (const Case& k : cases) {
    // The blit overwrites its destination, so every operation starts from new canvases.
    Canvas s(4, 1), d(4, 1);
    for (int i = 0; i < 4; ++i) {
      SetPixel(s.dc, i, 0, src[i]);
      SetPixel(d.dc, i, 0, dst[i]);
    }
    HBRUSH green = CreateSolidBrush(0x00FF00);
    // The pattern comes from the brush selected into the destination. It is selected for all the
    // rows, which also shows that the source operations ignore it.
    HGDIOBJ old = SelectObject(d.dc, green);
    ASSERT_TRUE(BitBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, k.rop));
    SelectObject(d.dc, old);
    DeleteObject(green);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(GetPixel(d.dc, i, 0), k.want[i]) << std::hex << k.rop << " " << i;
  }
}

TEST(gdi_Blits, MonochromeSourcesTakeTheDestinationsColours) {
  HDC mono = CreateCompatibleDC(0);
  HBITMAP bits = CreateCompatibleBitmap(mono, 2, 1);  // monochrome, as the new context's
  HGDIOBJ old = SelectObject(mono, bits);
  SetPixel(mono, 0, 0, 0xFFFFFF);
  SetPixel(mono, 1, 0, 0x000000);
  Canvas d(2, 1);
  SetTextColor(d.dc, 0x0000FF);
  SetBkColor(d.dc, 0x00FF00);
  BitBlt(d.dc, 0, 0, 2, 1, mono, 0, 0, kSrcCopy);
  // White source bits take the destination's background colour and black bits its text colour. The
  // two colours differ from black and white, so a plain copy of the source would fail here.
  EXPECT_EQ(GetPixel(d.dc, 0, 0), 0x00FF00u);
  EXPECT_EQ(GetPixel(d.dc, 1, 0), 0x0000FFu);
  SelectObject(mono, old);
  DeleteObject(bits);
  DeleteDC(mono);
}

TEST(gdi_Blend, PremultipliedPixelsBlendOverTheDestination) {
  Canvas d(2, 1, 0x808080);
  HDC src = CreateCompatibleDC(0);
  void* bits = nullptr;
  // The section hands out a pointer to its own pixel memory, so the test can write alpha values
  // that SetPixel has no way to express. The pointer is good only until the bitmap is deleted.
  HBITMAP dib = CreateDIBSection32(2, 1, &bits);
  HGDIOBJ old = SelectObject(src, dib);
  auto* p = static_cast<std::uint32_t*>(bits);
  p[0] = 0x40404040;  // white at a quarter, premultiplied
  p[1] = 0x00000000;  // transparent
  // The fields are source-over, no flags, a constant alpha of 255 that adds no fading, and 1 for
  // using the alpha of each source pixel.
  BlendFunction blend{0, 0, 255, 1};
  ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, 2, 1, src, 0, 0, 2, 1, blend));
  // Premultiplied source-over adds the source to the destination scaled by the remaining alpha:
  // 0x40 is 64, and 64 + 128 * (255 - 64) / 255 is about 159.9, rounded to 160, or 0xA0.
  // Multiplying the source by its alpha a second time would give a darker result.
  EXPECT_EQ(GetPixel(d.dc, 0, 0), 0xA0A0A0u);
  EXPECT_EQ(GetPixel(d.dc, 1, 0), 0x808080u);
  // A source rectangle outside the section fails and draws nothing.
  EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 2, 1, src, 1, 0, 2, 1, blend));
  SelectObject(src, old);
  DeleteObject(dib);
  DeleteDC(src);
}

TEST(gdi_Gradient, PixelIOfNMovesByWholeSteps) {
  Canvas c(4, 1);
  // Pixel i of n gets start + (end - start) * i / n, cut down to a whole number. For i = 1 and n =
  // 4, 255 gives 63.75 and so 63, 100 gives 25, and 10 gives 2.5 and so 2. The last pixel stops at
  // three quarters, so the end colour itself is not reached.
  GradientFillRect(c.dc, {0, 0, 4, 1}, Rgb(0, 0, 0), Rgb(255, 100, 10), false);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), Rgb(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), Rgb(63, 25, 2));
  EXPECT_EQ(GetPixel(c.dc, 3, 0), Rgb(191, 75, 7));
}

TEST(gdi_DrawState, MonoPaintsTheShapeAndDisabledEmbossesIt) {
  QImage shape(2, 1, QImage::Format_RGB32);
  shape.setPixel(0, 0, 0xFF000000u);  // black: part of the image
  shape.setPixel(1, 0, 0xFFFFFFFFu);  // white: background
  HBITMAP b = CreateBitmapFromImage(shape);
  Canvas c(4, 3, 0x00FF00);
  HBRUSH grey = CreateSolidBrush(Rgb(146, 146, 146));
  // Width and height are passed as 0, yet the whole 2 by 1 bitmap is expected. Black pixels take
  // the brush colour and white ones leave the green canvas alone.
  DrawState(c.dc, grey, b, 0, 0, 0, 0, kDstBitmap | kDssMono);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), Rgb(146, 146, 146));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), 0x00FF00u);
  // The embossed shape is two copies: a shadow at the given place and a highlight one pixel
  // further right and down. Drawn at (0, 1), the single black pixel gives a shadow at (0, 1) and a
  // highlight at (1, 2), which is why the canvas is three rows high.
  DrawState(c.dc, 0, b, 0, 1, 0, 0, kDstBitmap | kDssDisabled);
  EXPECT_EQ(GetPixel(c.dc, 0, 1), GetSysColor(kColorBtnShadow));
  EXPECT_EQ(GetPixel(c.dc, 1, 2), GetSysColor(kColorBtnHighlight));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), 0x00FF00u);
  DeleteObject(grey);
  DeleteObject(b);
}

TEST(gdi_Objects, HandlesAreCountedAndSelectedOnesAreKept) {
  const std::size_t before = LiveObjectCount();
  HDC dc = CreateCompatibleDC(0);
  HPEN pen = CreatePen(kPsSolid, 1, 0);
  // The context and the pen add one handle each. Whatever a new context holds by default must not
  // show up in the count.
  EXPECT_EQ(LiveObjectCount(), before + 2);
  HGDIOBJ old = SelectObject(dc, pen);
  // A selected pen is refused, and so is a stock object. The refusal must leave the pen usable,
  // because the same handle is deleted successfully once it is deselected.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(GetStockObject(kBlackPen)));
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(LiveObjectCount(), before);
  // A deleted handle stays dead while newer objects take its place.
  HPEN next = CreatePen(kPsSolid, 1, 0);
  // The new pen must not get the old handle value back. Otherwise deleting the stale handle a
  // second time would destroy an unrelated object.
  EXPECT_NE(next, pen);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(next));
  EXPECT_EQ(LiveObjectCount(), before);
  // A bitmap selected into one context cannot go into a second.
  HDC a = CreateCompatibleDC(0), b2 = CreateCompatibleDC(0);
  HBITMAP bm = CreateCompatibleBitmap(Canvas::GetScreenDCOnce(), 2, 2);
  // SelectObject returns the object it replaced, so a nonzero result means success and 0 means
  // refusal.
  EXPECT_NE(SelectObject(a, bm), 0u);
  EXPECT_EQ(SelectObject(b2, bm), 0u);
  // The bitmap is still selected here. Deleting the context releases it, which is what lets the
  // DeleteObject below succeed.
  DeleteDC(a);
  DeleteDC(b2);
  EXPECT_TRUE(DeleteObject(bm));
}

TEST(gdi_Regions, CombinedRegionsCutCorners) {
  HRGN r = CreateRectRgn(0, 0, 4, 4);
  HRGN corner = CreateRectRgn(0, 0, 2, 1);
  // The destination is also the first operand, so the result has to be worked out before r is
  // overwritten. A 4 by 4 square without its top left 2 by 1 strip is no longer a rectangle, hence
  // the complex kind.
  EXPECT_EQ(CombineRgn(r, r, corner, kRgnDiff), kComplexRegion);
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  EXPECT_FALSE(PtInRegion(r, 1, 0));
  // (2, 0) and (0, 1) are the nearest neighbours of the cut on either side, so they catch a cut
  // that is one pixel too wide or too high.
  EXPECT_TRUE(PtInRegion(r, 2, 0));
  EXPECT_TRUE(PtInRegion(r, 0, 1));
  DeleteObject(r);
  DeleteObject(corner);
}

TEST(gdi_System, FallbackColoursMetricsAndDepth) {
  struct Case {
    int index;
    std::uint32_t rrggbb;
  } cases[] = {
      {kColorMenu, 0xD4D0C8},         {kColorBtnFace, 0xD4D0C8},  {kColor3DLight, 0xD4D0C8},
      {kColorMenuBar, 0xD4D0C8},      {kColorWindow, 0xFFFFFF},   {kColorHighlightText, 0xFFFFFF},
      {kColorBtnHighlight, 0xFFFFFF}, {kColorMenuText, 0x000000}, {kColorWindowText, 0x000000},
      {kColorBtnText, 0x000000},      {kColorInfoText, 0x000000}, {kColorAppWorkspace, 0x808080},
      {kColorBtnShadow, 0x808080},    {kColorGrayText, 0x808080}, {kColorHighlight, 0x0A246A},
      {kColor3DDkShadow, 0x404040},   {kColorInfoBk, 0xFFFFE1},
  };
  // The table is written as 0xRRGGBB, and FromHex swaps the outer bytes into ColorRef order:
  // 0x0A246A becomes 0x6A240A.
  for (const Case& c : cases) EXPECT_EQ(GetSysColor(c.index), FromHex(c.rrggbb)) << c.index;
  // A set top bit marks the low part as a system colour index. Index 0x0F is the button face, so
  // its colour from the table comes back. Without that bit the value is already a ColorRef and
  // passes through unchanged.
  EXPECT_EQ(ResolveOleColor(0x8000000F), FromHex(0xD4D0C8));
  EXPECT_EQ(ResolveOleColor(0x00123456), 0x123456u);
  EXPECT_EQ(GetSystemMetrics(kSmCxEdge), 2);
  EXPECT_EQ(GetSystemMetrics(kSmCxDlgFrame), 3);
  EXPECT_EQ(GetSystemMetrics(kSmCxVScroll), 17);
  EXPECT_EQ(GetDeviceCaps(0, kBitsPixel), 32);
  EXPECT_EQ(GetDeviceCaps(0, kPlanes), 1);
  EXPECT_EQ(GetDeviceCaps(0, kLogPixelsX), 96);
  EXPECT_FALSE(FlatMenus());
  EXPECT_FALSE(HighContrast());
  EXPECT_EQ(MenuFont().name, "Tahoma");
  EXPECT_EQ(MenuFont().points, 8);
  for (const char* name : {"Tahoma", "MS Sans Serif", "arial"})
    EXPECT_EQ(FontFamilyFor(name), "Liberation Sans");
  // At 8 bits per pixel the display must report a palette of 2 to the power of 8, or 256, entries.
  // The depth belongs to no single context, so it is set back to 32 below; tests run later in the
  // same process would otherwise see the palette display.
  SetDisplayBitsPerPixel(8);
  EXPECT_EQ(GetDeviceCaps(0, kRasterCaps) & kRcPalette, kRcPalette);
  EXPECT_EQ(GetDeviceCaps(0, kSizePalette), 256);
  SetDisplayBitsPerPixel(32);
}

TEST(gdi_Text, CalcRectMeasuresAndPrefixesAreNotDrawn) {
  Canvas c(200, 40);
  Rect r{0, 0, 200, 40};
  // With kDtCalcRect the call measures and shrinks the rectangle to the text. The top is 0, so the
  // new bottom equals the returned height.
  const int h = DrawTextEx(c.dc, "Hello", &r, kDtCalcRect | kDtSingleLine);
  EXPECT_GT(h, 5);
  EXPECT_EQ(r.bottom, h);
  Rect withPrefix{0, 0, 200, 40};
  DrawTextEx(c.dc, "&Hello", &withPrefix, kDtCalcRect | kDtSingleLine);
  // The ampersand marks the next letter and takes no room itself, so both texts have to measure
  // the same width.
  EXPECT_EQ(withPrefix.right, r.right);
  Rect draw{0, 0, 200, 40};
  SetBkMode(c.dc, kTransparent);
  SetTextColor(c.dc, 0x0000FF);
  DrawTextEx(c.dc, "Hello", &draw, kDtSingleLine);
  bool red = false;
  // Looks for one pixel in exactly the text colour, since blended edge pixels would not match, and
  // stops at the first hit.
  for (int y = 0; y < 20 && !red; ++y)
    for (int x = 0; x < 40 && !red; ++x) red = GetPixel(c.dc, x, y) == 0x0000FFu;
  EXPECT_TRUE(red);
}

// Plain one-line text through the laid-out-once path against QPainter's own layout: the
// same pixels and the same height for every case, on the first draw and from the cache.
TEST(gdi_Text, PlainLinesDrawWhatTheFullLayoutDraws) {
  // One row of the comparison: a text, its font, the format flags and the box, followed by the
  // viewport origin and the background mode.
  struct TextCase {
    const char* text;
    const char* face;
    double points;
    bool bold, italic, underline;
    unsigned format;
    Rect box;
    Point org;
    int bkMode;
  };
  constexpr unsigned kSl = kDtSingleLine;
  // The rows vary one thing at a time around the plain case. In the viewport row the box {0, 0,
  // 120, 20} moves by (-7, 5), so its first seven columns fall off the canvas and both paths must
  // cut the text alike.
  const TextCase cases[] = {
      {"Item 12",
       "MS Sans Serif",
       8.25,
       false,
       false,
       false,
       kSl | kDtVCenter,
       {2, 3, 150, 23},
       {},
       kTransparent},
      {"Ærlig øl på Åsen",
       "Tahoma",
       8,
       false,
       false,
       false,
       kSl | kDtVCenter | kDtNoPrefix,
       {0, 0, 190, 20},
       {},
       kTransparent},
      {"( Seperator )",
       "MS Sans Serif",
       8.25,
       false,
       false,
       false,
       kSl | kDtCenter | kDtVCenter,
       {0, 0, 161, 19},
       {},
       kTransparent},
      {"Bold at the bottom",
       "Arial",
       10,
       true,
       false,
       false,
       kSl | kDtBottom,
       {5, 0, 180, 30},
       {},
       kTransparent},
      {"Italic, top", "Tahoma", 9, false, true, false, kSl, {1, 1, 120, 30}, {}, kTransparent},
      {"A text far wider than its box is clipped",
       "MS Sans Serif",
       8.25,
       false,
       false,
       false,
       kSl | kDtVCenter,
       {10, 2, 70, 18},
       {},
       kTransparent},
      {"Taller than the box",
       "Arial",
       14,
       false,
       false,
       false,
       kSl | kDtVCenter,
       {0, 4, 150, 12},
       {},
       kTransparent},
      {"Trailing spaces   ",
       "Tahoma",
       8,
       false,
       false,
       false,
       kSl | kDtCenter,
       {0, 0, 150, 20},
       {},
       kTransparent},
      {"No single-line flag",
       "Tahoma",
       8,
       false,
       false,
       false,
       0,
       {3, 2, 160, 30},
       {},
       kTransparent},
      {"Viewport origin",
       "Tahoma",
       8,
       false,
       false,
       false,
       kSl | kDtVCenter,
       {0, 0, 120, 20},
       {-7, 5},
       kTransparent},
      {"Word break, one line",
       "Tahoma",
       8,
       false,
       false,
       false,
       kDtWordBreak,
       {2, 2, 190, 30},
       {},
       kTransparent},
      {"Word break over three lines here",
       "Tahoma",
       8,
       false,
       false,
       false,
       kDtWordBreak,
       {0, 0, 60, 40},
       {},
       kTransparent},
      {"Centred word break over lines",
       "Arial",
       10,
       true,
       false,
       false,
       kDtWordBreak | kDtCenter,
       {3, 1, 90, 40},
       {},
       kTransparent},
      {"Word break in a box too low",
       "MS Sans Serif",
       8.25,
       false,
       false,
       false,
       kDtWordBreak,
       {0, 5, 50, 12},
       {},
       kTransparent},
      {"Item &7",
       "Tahoma",
       8,
       false,
       false,
       false,
       kSl | kDtVCenter,
       {1, 0, 120, 22},
       {},
       kTransparent},
      {"&&Save && &Quit&",
       "Tahoma",
       8,
       false,
       false,
       false,
       kSl,
       {0, 0, 150, 20},
       {},
       kTransparent},
      {"Hidden &mnemonic",
       "MS Sans Serif",
       8.25,
       false,
       false,
       false,
       kSl | kDtHidePrefix,
       {0, 0, 150, 20},
       {},
       kTransparent},
      {"Ctrl+Shift+&F12",
       "Tahoma",
       8,
       true,
       false,
       false,
       kSl | kDtVCenter | kDtRight,
       {4, 2, 190, 24},
       {},
       kTransparent},
      {"&Centred",
       "Arial",
       10,
       false,
       true,
       false,
       kSl | kDtCenter,
       {3, 3, 170, 24},
       {},
       kTransparent},
      {"Right, spaces after  ",
       "Tahoma",
       8,
       false,
       false,
       false,
       kSl | kDtRight,
       {0, 0, 190, 20},
       {},
       kTransparent},
      {"Right and word break here",
       "Arial",
       10,
       false,
       false,
       false,
       kDtWordBreak | kDtRight | kDtNoPrefix,
       {0, 0, 80, 40},
       {},
       kTransparent},
      {"Word &break with a mnemonic",
       "Tahoma",
       8,
       false,
       false,
       false,
       kDtWordBreak,
       {0, 0, 70, 40},
       {},
       kTransparent},
      // The full path alone: a tab, an underlined font, an opaque background.
      {"a\tb", "Tahoma", 8, false, false, false, kSl, {0, 0, 100, 20}, {}, kTransparent},
      {"Underlined", "Tahoma", 8, false, false, true, kSl, {0, 0, 100, 20}, {}, kTransparent},
      {"Opaque", "Tahoma", 8, false, false, false, kSl, {0, 0, 100, 20}, {}, kOpaque},
  };
  for (const TextCase& t : cases) {
    for (int round = 0; round < 2; ++round) {
      // Both canvases start in a colour that is neither the text colour nor the background colour
      // set below, so a background painted by mistake shows up as a difference.
      Canvas fast(200, 40, 0x30A050), full(200, 40, 0x30A050);
      LogFont lf;
      lf.faceName = t.face;
      // Turns points into pixels at 96 dpi, rounded to the nearest: 8.25 points give 11, and 10
      // points give 13.33 and so 13. The negative sign asks for a character height rather than a
      // cell height.
      lf.height = -static_cast<int>(t.points * 96 / 72 + 0.5);
      lf.weight = t.bold ? 700 : 400;
      lf.italic = t.italic;
      lf.underline = t.underline;
      // The font is created again in each round, so the second draw arrives with a new handle for
      // the same description.
      const HFONT font = CreateFontIndirect(lf);
      int heights[2] = {};
      Canvas* both[2] = {&fast, &full};
      for (int k = 0; k < 2; ++k) {
        const HGDIOBJ old = SelectObject(both[k]->dc, font);
        SetBkMode(both[k]->dc, t.bkMode);
        SetBkColor(both[k]->dc, 0xFFFFFF);
        SetTextColor(both[k]->dc, 0x6A240A);
        SetViewportOrgEx(both[k]->dc, t.org.x, t.org.y, nullptr);
        // The call gets a pointer to the rectangle and may change it, so each path works on its
        // own copy of the box.
        Rect r = t.box;
        // The last argument allows the quick path for the first canvas and forces the full layout
        // for the second. Everything else in the two calls is the same.
        heights[k] = detail::DrawTextExAs(both[k]->dc, t.text, &r, t.format, nullptr, k == 0);
        SelectObject(both[k]->dc, old);
      }
      DeleteObject(font);
      EXPECT_EQ(heights[0], heights[1]) << t.text;
      // Differences are counted so that a bad case reports one number instead of up to 8000 failed
      // pixels.
      int differ = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) differ += GetPixel(fast.dc, x, y) != GetPixel(full.dc, x, y);
      EXPECT_EQ(differ, 0) << t.text << " round " << round;
    }
  }
}

// The row-at-a-time blits against the pixel loop: the same surfaces, the same call, the same
// pixels, whether the fast path takes the call or hands it on.
enum class Surf { kRgb, kArgb, kMono, kDib1 };

// The numbers are the destination rectangle followed by the source rectangle. Different sizes make
// the call a stretch, as in 18 by 11 from 9 by 5. Fills leave the source at zero because kPatCopy
// reads none.
struct FastCase {
  const char* name;
  Surf dst, src;
  int x, y, w, h, sx, sy, sw, sh;
  std::uint32_t rop;
  bool clip = false;   // a clip region on the destination
  Point org = {0, 0};  // the destination's viewport origin
  bool self = false;   // the destination is its own source
  bool nullBrush = false;
};

// A surface of its kind, filled with pixels that differ in every channel, alpha included.
struct BltSurface {
  // The RGB kinds draw straight into the image member through an image context. The two 1-bit
  // kinds need a bitmap selected into a memory context, and there a bitmap compatible with that
  // fresh context comes out monochrome.
  BltSurface(Surf kind, int w, int h, std::uint32_t seed) {
    const ColorRef table[2] = {0x102030, 0xF0E0D0};
    if (kind == Surf::kRgb || kind == Surf::kArgb) {
      image = QImage(w, h, kind == Surf::kRgb ? QImage::Format_RGB32 : QImage::Format_ARGB32);
      dc = CreateImageDC(&image);
    } else {
      dc = CreateCompatibleDC(0);
      bitmap =
          kind == Surf::kMono ? CreateCompatibleBitmap(dc, w, h) : CreateDIBSection1(w, h, table);
      old = SelectObject(dc, bitmap);
    }
    QImage& pixels = *detail::Surface(detail::AsDC(dc));
    const bool bits = kind == Surf::kMono || kind == Surf::kDib1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Hashes the pixel's running number. The multiplier is odd, so different numbers give
        // different 32-bit values, and the same seed always gives the same surface.
        const std::uint32_t v = (seed + static_cast<std::uint32_t>(y * w + x)) * 2654435761u;
        // Writes the words directly into the image, past the drawing calls, so that the alpha byte
        // is filled too. The 1-bit kinds are also held as 32-bit pixels, and one bit of the hash
        // picks opaque white or black.
        reinterpret_cast<std::uint32_t*>(pixels.scanLine(y))[x] =
            bits ? ((v >> 7) & 1 ? 0xFFFFFFFFu : 0xFF000000u) : v;
      }
    }
  }
  // Image contexts have no bitmap to put back. The context is deleted here while image still
  // exists, since members are destroyed after this body has run.
  ~BltSurface() {
    if (bitmap) {
      SelectObject(dc, old);
      DeleteObject(bitmap);
    }
    DeleteDC(dc);
  }
  // Returns a deep copy, which stays valid after the surface is gone, as RunBlt needs.
  QImage Pixels() { return detail::Surface(detail::AsDC(dc))->copy(); }
  QImage image;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
};

// Builds both surfaces from fixed seeds, so two calls with the same case start from identical
// pixels and differ only in the path that fast selects.
QImage RunBlt(const FastCase& k, bool fast) {
  BltSurface dst(k.dst, 20, 12, 1), src(k.src, 16, 10, 77);
  HBRUSH brush = k.nullBrush ? 0 : CreateSolidBrush(0x336699);
  HGDIOBJ oldBrush = SelectObject(dst.dc, k.nullBrush ? GetStockObject(kNullBrush) : brush);
  // These two colours matter where one side is monochrome, as they decide how bits and colours are
  // turned into each other.
  SetBkColor(dst.dc, 0x336699);
  SetTextColor(dst.dc, 0x0000FF);
  SetViewportOrgEx(dst.dc, k.org.x, k.org.y);
  if (k.clip) {
    // Limits drawing to columns 2 to 8 and rows 1 to 6. The handle is deleted at once, so the clip
    // must not depend on it afterwards.
    HRGN region = CreateRectRgn(2, 1, 9, 7);
    SelectClipRgn(dst.dc, region);
    DeleteObject(region);
  }
  detail::StretchBltAs(dst.dc, k.x, k.y, k.w, k.h, k.self ? dst.dc : src.dc, k.sx, k.sy, k.sw, k.sh,
                       k.rop, fast);
  SelectObject(dst.dc, oldBrush);
  if (brush) DeleteObject(brush);
  return dst.Pixels();
}

TEST(gdi_Blits, RowCopiesAndFillsPaintWhatThePixelLoopPaints) {
  using S = Surf;
  // The rows cover clipping at the edges, overlap, mixed formats and calls the quick path may hand
  // on. Clipping has to move both sides together: a 10 by 8 copy to (-3, -2) leaves 7 by 6 pixels,
  // which must be read from (3, 2) in the source. Reading from (9, 6) in a 16 by 10 source leaves
  // 7 by 4.
  const FastCase cases[] = {
      {"copy inside", S::kRgb, S::kRgb, 2, 3, 8, 5, 1, 2, 8, 5, kSrcCopy},
      {"copy argb", S::kArgb, S::kArgb, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy},
      {"copy off the top left", S::kRgb, S::kRgb, -3, -2, 10, 8, 0, 0, 10, 8, kSrcCopy},
      {"copy past the bottom right", S::kRgb, S::kRgb, 14, 8, 12, 9, 0, 0, 12, 9, kSrcCopy},
      {"source off the top left", S::kRgb, S::kRgb, 1, 1, 10, 8, -4, -3, 10, 8, kSrcCopy},
      {"source past its end", S::kArgb, S::kArgb, 0, 0, 20, 12, 9, 6, 20, 12, kSrcCopy},
      {"wholly outside", S::kRgb, S::kRgb, 30, 0, 5, 5, 0, 0, 5, 5, kSrcCopy},
      {"source wholly outside", S::kRgb, S::kRgb, 0, 0, 5, 5, 16, 0, 5, 5, kSrcCopy},
      {"negative width", S::kRgb, S::kRgb, 5, 5, -4, 3, 0, 0, -4, 3, kSrcCopy},
      {"negative height", S::kRgb, S::kRgb, 5, 5, 4, -3, 0, 0, 4, -3, kSrcCopy},
      {"viewport origin", S::kRgb, S::kRgb, 1, 1, 9, 7, 2, 2, 9, 7, kSrcCopy, false, {-3, 2}},
      {"clipped", S::kRgb, S::kRgb, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy, true},
      {"formats differ", S::kRgb, S::kArgb, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy},
      {"formats differ the other way", S::kArgb, S::kRgb, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy},
      {"stretched", S::kRgb, S::kRgb, 0, 0, 18, 11, 0, 0, 9, 5, kSrcCopy},
      {"onto itself", S::kRgb, S::kRgb, 2, 1, 10, 8, 0, 0, 10, 8, kSrcCopy, false, {}, true},
      {"mono destination", S::kMono, S::kRgb, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy},
      {"mono source", S::kRgb, S::kMono, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy},
      {"1-bit section source", S::kRgb, S::kDib1, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy},
      {"1-bit section destination", S::kDib1, S::kRgb, 0, 0, 16, 10, 0, 0, 16, 10, kSrcCopy},
      {"other operation", S::kRgb, S::kRgb, 1, 1, 10, 8, 0, 0, 10, 8, kSrcInvert},
      {"fill inside", S::kRgb, S::kRgb, 2, 3, 8, 5, 0, 0, 0, 0, kPatCopy},
      {"fill argb", S::kArgb, S::kRgb, 2, 3, 8, 5, 0, 0, 0, 0, kPatCopy},
      {"fill off every edge", S::kRgb, S::kRgb, -5, -4, 40, 30, 0, 0, 0, 0, kPatCopy},
      {"fill wholly outside", S::kRgb, S::kRgb, -9, 2, 5, 5, 0, 0, 0, 0, kPatCopy},
      {"fill negative size", S::kRgb, S::kRgb, 5, 5, -4, -3, 0, 0, 0, 0, kPatCopy},
      {"fill viewport origin",
       S::kArgb,
       S::kRgb,
       0,
       0,
       8,
       8,
       0,
       0,
       0,
       0,
       kPatCopy,
       false,
       {15, -4}},
      {"fill clipped", S::kRgb, S::kRgb, 0, 0, 20, 12, 0, 0, 0, 0, kPatCopy, true},
      {"fill null brush",
       S::kRgb,
       S::kRgb,
       1,
       1,
       6,
       6,
       0,
       0,
       0,
       0,
       kPatCopy,
       false,
       {},
       false,
       true},
      {"fill mono", S::kMono, S::kRgb, 1, 1, 6, 6, 0, 0, 0, 0, kPatCopy},
      {"fill 1-bit section", S::kDib1, S::kRgb, 1, 1, 6, 6, 0, 0, 0, 0, kPatCopy},
  };
  for (const FastCase& k : cases) {
    const QImage slow = RunBlt(k, false), fast = RunBlt(k, true);
    ASSERT_EQ(slow.size(), fast.size()) << k.name;
    int differ = 0;
    // Word by word: alpha bits count too.
    for (int y = 0; y < slow.height(); ++y) {
      const auto* a = reinterpret_cast<const std::uint32_t*>(slow.constScanLine(y));
      const auto* b = reinterpret_cast<const std::uint32_t*>(fast.constScanLine(y));
      for (int x = 0; x < slow.width(); ++x) differ += a[x] != b[x];
    }
    EXPECT_EQ(differ, 0) << k.name;
    // Something was drawn where the case draws at all, so the comparison is not of two no-ops.
    if (std::string(k.name) == "copy inside" || std::string(k.name) == "fill inside") {
      // A new surface with the same size and seed is what the destination looked like before the
      // call, so these values must match the ones in RunBlt.
      EXPECT_NE(slow, BltSurface(k.dst, 20, 12, 1).Pixels()) << k.name;
    }
  }
}

}  // namespace
