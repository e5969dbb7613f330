/*
 * Draws on small in-memory images through the GDI-style calls and compares single pixels. A
 * Surface ties an image to a device context; tests select pens, brushes or bitmaps into a context,
 * draw, then read back with GetPixel or from the image. Colours are 0xBBGGRR, so 0x0000FF is red
 * and 0xFF0000 is blue. An object should be deselected, or its context deleted, before it is
 * deleted itself, and the ends of the tests follow that order.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/System.h"

namespace {

using namespace gdi;

// The context draws into the image member, so it is made after the image and deleted in the
// destructor body, before the image goes.
struct Surface {
  explicit Surface(int w, int h, ColorRef fill = 0xFFFFFF) : image(w, h, QImage::Format_RGB32) {
    image.fill(QColor(RValue(fill), GValue(fill), BValue(fill)));
    dc = CreateImageDC(&image);
  }
  ~Surface() { DeleteDC(dc); }
  QImage image;
  HDC dc;
};

// Right and bottom edges are exclusive: the clip 2..18 paints pixel 17 but not 18. Cutting the
// hole makes the region complex, yet the box remains the outer rectangle.
TEST(gdi_Clip, ExcludedAndIntersectedRectsKeepTheirPixels) {
  Surface s(20, 20);
  const HBRUSH red = CreateSolidBrush(0x0000FF);
  IntersectClipRect(s.dc, 2, 2, 18, 18);
  ExcludeClipRect(s.dc, 5, 5, 10, 10);
  Rect box;
  EXPECT_EQ(GetClipBox(s.dc, &box), kComplexRegion);
  EXPECT_EQ(box, (Rect{2, 2, 18, 18}));
  FillRect(s.dc, {0, 0, 20, 20}, red);
  EXPECT_EQ(GetPixel(s.dc, 1, 1), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(s.dc, 2, 2), 0x0000FFu);
  EXPECT_EQ(GetPixel(s.dc, 7, 7), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(s.dc, 17, 17), 0x0000FFu);
  EXPECT_EQ(GetPixel(s.dc, 18, 18), 0xFFFFFFu);
  // Passing 0 removes the clip, after which pixel 7,7 in the former hole can be painted.
  SelectClipRgn(s.dc, 0);
  EXPECT_EQ(GetClipBox(s.dc, &box), kNullRegion);
  FillRect(s.dc, {7, 7, 8, 8}, red);
  EXPECT_EQ(GetPixel(s.dc, 7, 7), 0x0000FFu);
  DeleteObject(red);
}

TEST(gdi_Clip, TheViewportOriginMovesDrawingNotTheClip) {
  Surface s(20, 20);
  const HBRUSH blue = CreateSolidBrush(0xFF0000);
  // Logical 0,0 now lands on device pixel 5,6, which is why the image is read there directly.
  SetViewportOrgEx(s.dc, 5, 6);
  FillRect(s.dc, {0, 0, 2, 2}, blue);
  EXPECT_EQ(QColor(s.image.pixel(5, 6)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(s.image.pixel(4, 6)), QColor(255, 255, 255));
  EXPECT_EQ(GetPixel(s.dc, 0, 0), 0xFF0000u);  // read in logical units too
  Point org;
  // The last argument receives the origin that was in force before this call.
  SetViewportOrgEx(s.dc, 0, 0, &org);
  EXPECT_EQ(org.x, 5);
  DeleteObject(blue);
}

TEST(gdi_Rop2, PenMixesFollowTheirTruthTables) {
  struct Case {
    int mode;
    std::uint32_t want;  // pen 0x00FF00FF over 0x00F0F0F0... low bytes: pen 0x0F, dest 0x33
  };
  // In each byte 0x0F and 0x33 cover all four pairs of pen and destination bits, so each mode
  // shows its full table: XOR gives 0x3C, AND 0x03, OR 0x3F.
  const std::uint32_t pen = 0x0F0F0F, dest = 0x333333;
  const std::vector<Case> cases = {{kR2Black, 0},
                                   {kR2White, 0xFFFFFF},
                                   {kR2CopyPen, pen},
                                   {kR2Nop, dest},
                                   {kR2Not, ~dest & 0xFFFFFF},
                                   {kR2XorPen, pen ^ dest},
                                   {kR2MaskPen, pen & dest},
                                   {kR2MergePen, pen | dest}};
  for (const Case& c : cases) EXPECT_EQ(Rop2(c.mode, pen, dest), c.want) << c.mode;
  Surface s(10, 3, 0x333333);
  const HPEN p = CreatePen(kPsSolid, 1, pen);
  SelectObject(s.dc, p);
  SetROP2(s.dc, kR2XorPen);
  MoveToEx(s.dc, 0, 1);
  // The end point is not drawn: pixels 0 to 4 change and pixel 5 keeps the background.
  LineTo(s.dc, 5, 1);
  EXPECT_EQ(GetPixel(s.dc, 0, 1), pen ^ dest);
  EXPECT_EQ(GetPixel(s.dc, 5, 1), dest);
  SelectObject(s.dc, GetStockObject(kBlackPen));
  DeleteObject(p);
}

TEST(gdi_Dib1, BitsTakeTheNearerEntryAndReadThroughTheTable) {
  const ColorRef table[2] = {0x000000, 0xFFFFFF};
  const HBITMAP dib = CreateDIBSection1(4, -1, table);
  const HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, dib);
  Surface src(4, 1);
  SetPixel(src.dc, 0, 0, 0x202020);
  // Yellow differs from white in one channel but from black in two, so it becomes white.
  SetPixel(src.dc, 1, 0, 0x00FFFF);
  SetPixel(src.dc, 2, 0, 0x808080);  // nearer white by a hair
  // One step darker than the pixel before: 127 from black and 128 from white, so it falls to
  // black.
  SetPixel(src.dc, 3, 0, 0x7F7F7F);
  BitBlt(dc, 0, 0, 4, 1, src.dc, 0, 0, kSrcCopy);
  EXPECT_EQ(GetPixel(dc, 0, 0), 0u);
  EXPECT_EQ(GetPixel(dc, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(dc, 2, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(dc, 3, 0), 0u);
  const ColorRef swapped[2] = {0x0000FF, 0x00FF00};
  // Only the table changes, not the stored bits, so the same pixels read back in the new colours.
  // The return value is the number of entries set.
  EXPECT_EQ(SetDIBColorTable(dc, 0, 2, swapped), 2);
  EXPECT_EQ(GetPixel(dc, 0, 0), 0x0000FFu);
  EXPECT_EQ(GetPixel(dc, 1, 0), 0x00FF00u);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(gdi_Shapes, RectangleEllipseAndEdges) {
  Surface s(20, 20);
  const HPEN pen = CreatePen(kPsSolid, 1, 0xFF0000);
  const HBRUSH brush = CreateSolidBrush(0x0000FF);
  SelectObject(s.dc, pen);
  SelectObject(s.dc, brush);
  Rectangle(s.dc, 2, 2, 8, 8);
  EXPECT_EQ(GetPixel(s.dc, 2, 2), 0xFF0000u);
  EXPECT_EQ(GetPixel(s.dc, 7, 7), 0xFF0000u);
  EXPECT_EQ(GetPixel(s.dc, 8, 8), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(s.dc, 4, 4), 0x0000FFu);
  SelectObject(s.dc, GetStockObject(kNullBrush));
  // Equal start and end points give the full ellipse. The box 10..19 excludes its far edge, so the
  // ring spans 10 to 18 with its centre at 14.
  Arc(s.dc, 10, 10, 19, 19, 10, 10, 10, 10);
  EXPECT_EQ(GetPixel(s.dc, 14, 10), 0xFF0000u);  // top, right, bottom and left of the ring
  EXPECT_EQ(GetPixel(s.dc, 18, 14), 0xFF0000u);
  EXPECT_EQ(GetPixel(s.dc, 14, 18), 0xFF0000u);
  EXPECT_EQ(GetPixel(s.dc, 10, 14), 0xFF0000u);
  EXPECT_EQ(GetPixel(s.dc, 14, 14), 0xFFFFFFu);
  SelectObject(s.dc, GetStockObject(kBlackPen));
  SelectObject(s.dc, GetStockObject(kWhiteBrush));
  DeleteObject(pen);
  DeleteObject(brush);

  Surface e(10, 10);
  Rect r{0, 0, 10, 10};
  DrawEdge(e.dc, &r, kEdgeSunken, kBfRect | kBfAdjust);
  // The edge is two pixels wide on each side, and the adjust flag shrinks r to the area left
  // inside.
  EXPECT_EQ(r, (Rect{2, 2, 8, 8}));
  EXPECT_EQ(GetPixel(e.dc, 0, 0), GetSysColor(kColorBtnShadow));
  EXPECT_EQ(GetPixel(e.dc, 9, 9), GetSysColor(kColorBtnHighlight));
  EXPECT_EQ(GetPixel(e.dc, 1, 1), GetSysColor(kColor3DDkShadow));
  EXPECT_EQ(GetPixel(e.dc, 8, 8), GetSysColor(kColor3DLight));
  Rect glyph{0, 0, 10, 10};
  DrawFrameControl(e.dc, &glyph, kDfcMenu, kDfcsMenuCheck);
  int black = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) black += GetPixel(e.dc, x, y) == 0 ? 1 : 0;
  // Pins the number of black pixels on the whole surface, not their places.
  EXPECT_EQ(black, 21);  // seven strokes of three
}

TEST(gdi_Icons, MaskThenImageAndBottomUpImages) {
  Surface colour(2, 1, 0x000000);
  SetPixel(colour.dc, 1, 0, 0x0000FF);
  const HBITMAP c = CreateBitmapFromImage(colour.image);
  const HBITMAP m = CreateMonoBitmap(2, 1);
  // A white mask pixel keeps what is already on the surface; the right pixel is left as created
  // and takes the icon's colour.
  BitmapImage(m)->setPixel(0, 0, 0xFFFFFFFFu);  // the left pixel shows through
  IconInfo info;
  info.mask = m;
  info.color = c;
  const HICON icon = CreateIconIndirect(info);
  ASSERT_NE(icon, 0u);
  Surface s(4, 2, 0x00FF00);
  // Width and height of 0 stand for the icon's own size. Drawn at x = 1, its two pixels land on 1
  // and 2.
  EXPECT_TRUE(DrawIconEx(s.dc, 1, 0, icon, 0, 0, 0, 0, kDiNormal));
  EXPECT_EQ(GetPixel(s.dc, 1, 0), 0x00FF00u);
  EXPECT_EQ(GetPixel(s.dc, 2, 0), 0x0000FFu);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  DeleteObject(c);
  DeleteObject(m);
  // Two rows, bottom-up, padded to 4 bytes: the first row in memory is the lower one.
  const std::uint8_t bits[] = {255, 0, 0, 0, 0, 0, 255, 0};
  // Each row is one blue, green, red pixel plus a padding byte, so the first row in memory is blue
  // and lands at y = 1, with the red one above it.
  EXPECT_TRUE(StretchDIBits24(s.dc, 0, 0, 1, 2, 0, 0, 1, 2, bits, 1, 2, kSrcCopy));
  EXPECT_EQ(GetPixel(s.dc, 0, 1), 0xFF0000u);
  EXPECT_EQ(GetPixel(s.dc, 0, 0), 0x0000FFu);
  EXPECT_FALSE(PlayEnhMetaFile(s.dc, 1, {0, 0, 4, 2}));
}

}  // namespace
