#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "hookmenu/cMemDC.h"
#include "platform/gdi/System.h"

namespace {

using namespace gdi;
using zv::cMemDC;

constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;

// Every pixel of the surface equal to the colour?
bool All(const cMemDC& dc, ColorRef c, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (dc.GetPixel(x, y) != c) return false;
  return true;
}

TEST(memdc, FillsFollowTheRectangleRule) {
  cMemDC dc;
  dc.Init(30, 20);
  ASSERT_TRUE(dc.IsCreated());
  ASSERT_TRUE(dc.IsMemoryDC());
  dc.FillRect(0, 0, -1, -1, kRed);
  EXPECT_TRUE(All(dc, kRed, {0, 0, 30, 20}));
  dc.Cls(0x8000000F);  // a system colour: the button face
  EXPECT_TRUE(All(dc, GetSysColor(kColorBtnFace), {0, 0, 30, 20}));
  // No colour and no brush: nothing, and nothing leaks.
  const std::size_t live = LiveObjectCount();
  dc.FillRect(0, 0, -1, -1, -1, 0);
  EXPECT_TRUE(All(dc, GetSysColor(kColorBtnFace), {0, 0, 30, 20}));
  dc.FillRect(5, 5, -1, 8, kBlue);
  EXPECT_EQ(dc.GetPixel(29, 5), kBlue);
  EXPECT_EQ(dc.GetPixel(4, 5), GetSysColor(kColorBtnFace));
  EXPECT_EQ(dc.GetPixel(29, 8), GetSysColor(kColorBtnFace));
  EXPECT_EQ(LiveObjectCount(), live);
}

TEST(memdc, LinesContinueFromTheCurrentPositionWithTheFirstPen) {
  cMemDC dc;
  dc.Init(20, 10);
  dc.Cls(0xFFFFFF);
  dc.DrawLine(2, 1, 10, 1, kRed);
  dc.DrawLine(-1, 0, 10, 6, -1, 0);  // from (10, 1), in the context's first pen (black)
  EXPECT_EQ(dc.GetPixel(2, 1), kRed);
  EXPECT_EQ(dc.GetPixel(9, 1), kRed);
  EXPECT_EQ(dc.GetPixel(10, 1), 0u);  // the second line starts where the first ended
  EXPECT_EQ(dc.GetPixel(10, 5), 0u);
  EXPECT_EQ(dc.GetPixel(10, 6), 0xFFFFFFu);  // end point left out
  EXPECT_EQ(dc.Pen(), 0u);
}

TEST(memdc, ClipRectsAreNormalizedAndRemovedByMinusOne) {
  cMemDC dc;
  dc.Init(40, 40);
  dc.Cls(0xFFFFFF);
  dc.SetClipRect(10, 20, 0, 0);
  dc.FillRect(0, 0, -1, -1, kRed);
  EXPECT_TRUE(All(dc, kRed, {0, 0, 10, 20}));
  EXPECT_EQ(dc.GetPixel(10, 0), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(0, 20), 0xFFFFFFu);
  dc.SetClipRect(-1, 0, 0, 0);
  dc.FillRect(0, 0, -1, -1, kBlue);
  EXPECT_TRUE(All(dc, kBlue, {0, 0, 40, 40}));
}

TEST(memdc, TransBltSkipsTheMaskColoursPixels) {
  cMemDC icon, target;
  icon.Init(4, 4);
  icon.Cls(0x8000000F);
  icon.SetPixel(1, 1, kRed);
  icon.SetPixel(2, 3, 0x000000);
  target.Init(10, 10);
  target.Cls(kBlue);
  icon.TransBlt(target.hDC(), 3, 3, 0, 0, 0, 0, 0x8000000F);
  EXPECT_EQ(GetSysColor(kColorBtnFace), FromHex(0xD4D0C8));
  EXPECT_EQ(target.GetPixel(4, 4), kRed);
  EXPECT_EQ(target.GetPixel(5, 6), 0u);
  for (auto [x, y] : {std::pair{3, 3}, {6, 6}, {5, 4}, {2, 2}, {7, 7}}) {
    EXPECT_EQ(target.GetPixel(x, y), kBlue) << x << "," << y;
  }
}

// The disabled copy's result from its steps: the shape's pixels (dark ones, nearer black
// than white) in the shadow colour, the same shifted by (1, 1) in the highlight colour under
// them, the rest the target's.
TEST(memdc, DisabledBltEmbossesTheShapeWithAKeyOfNeitherColour) {
  struct Case {
    const char* name;
    ColorRef highlight;
    ColorRef shadow;
  };
  for (const Case& c : {Case{"white/black: keyed on red", 0xFFFFFF, 0x000000},
                        Case{"black/red: keyed on blue", 0x000000, kRed},
                        Case{"red/blue: keyed on black", kRed, kBlue}}) {
    SCOPED_TRACE(c.name);
    cMemDC source, target;
    source.Init(8, 8);
    source.Cls(0xFF00FF);  // the mask colour
    source.FillRect(2, 2, 5, 5, 0x202020);
    source.SetPixel(6, 1, 0x00FFFF);  // yellow: nearer white, not part of the shape
    target.Init(8, 8);
    target.Cls(0x808080);
    source.DisabledBlt(target.hDC(), 0, 0, 0, 0, 0, 0, 0xFF00FF, c.highlight, c.shadow);
    auto shape = [](int x, int y) { return x >= 2 && x < 5 && y >= 2 && y < 5; };
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const ColorRef want = shape(x, y) ? c.shadow : shape(x - 1, y - 1) ? c.highlight : 0x808080;
        EXPECT_EQ(target.GetPixel(x, y), want) << x << "," << y;
      }
  }
}

TEST(memdc, BrushesAndPensAreOwnedAndFreed) {
  cMemDC dc;
  dc.Init(10, 10);
  const std::size_t live = LiveObjectCount();
  for (int i = 0; i < 1000; ++i) dc.SetBrush(CreateSolidBrush(static_cast<ColorRef>(i)));
  EXPECT_EQ(LiveObjectCount(), live + 1);  // the last one, held
  dc.SetBrush(0);
  EXPECT_EQ(LiveObjectCount(), live);
  // The dot brush survives a Brush assignment that replaces it.
  const HBRUSH dot = dc.DotBrush();
  dc.SetBrush(dot);
  dc.SetBrush(CreateSolidBrush(0));
  dc.FillRect(0, 0, 2, 2, -1, dot);
  dc.SetForeColor(0);
  dc.SetBackColor(0xFFFFFF);
  dc.FillRect(0, 0, 2, 2, -1, dot);
  EXPECT_NE(dc.GetPixel(0, 0), dc.GetPixel(1, 0));  // a checkerboard
  EXPECT_EQ(dc.GetPixel(0, 0), dc.GetPixel(1, 1));
  dc.Rectangle(0, 0, -1, -1, kRed, 0, kBlue, 0);
  EXPECT_EQ(dc.GetPixel(0, 0), kBlue);
  EXPECT_EQ(dc.GetPixel(9, 9), kBlue);
  EXPECT_EQ(dc.GetPixel(5, 5), kRed);
  dc.Destroy();
  cMemDC other;
  other.Init(1, 1);
  other.Destroy();
  EXPECT_EQ(LiveObjectCount(), live - 2);  // this one's bitmap and context went too
}

TEST(memdc, DestroyFreesTheContextAlsoAfterDetachingTheBitmap) {
  const std::size_t live = LiveObjectCount();
  HBITMAP detached = 0;
  {
    cMemDC dc;
    dc.Init(10, 10);
    dc.Cls(kRed);
    detached = dc.DetachBitmap(0);
    ASSERT_NE(detached, 0u);
    EXPECT_FALSE(dc.IsMemoryDC());
    dc.Destroy();
    EXPECT_FALSE(dc.IsCreated());
  }
  EXPECT_EQ(LiveObjectCount(), live + 1);  // only the bitmap, now the caller's
  EXPECT_EQ(QColor(BitmapImage(detached)->pixel(0, 0)), QColor(255, 0, 0));
  EXPECT_TRUE(DeleteObject(detached));
  EXPECT_EQ(LiveObjectCount(), live);
}

TEST(memdc, AHandedContextIsKeptAndGetsTheParentsState) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  const HDC handed = CreateImageDC(&image);
  const HDC parent = CreateImageDC(&image);
  SetBkColor(parent, kBlue);
  SetTextColor(parent, kRed);
  SetBkMode(parent, kTransparent);
  {
    cMemDC dc;
    EXPECT_EQ(dc.Init(20, 20, parent, handed), handed);
    EXPECT_FALSE(dc.IsMemoryDC());
    EXPECT_EQ(dc.BackColor(), kBlue);
    EXPECT_EQ(dc.ForeColor(), kRed);
    EXPECT_EQ(dc.BackStyle(), kTransparent);
    ASSERT_NE(dc.Font(), nullptr);
    dc.FillRect(0, 0, -1, -1, kRed);
    dc.Destroy();
    EXPECT_TRUE(dc.IsCreated());  // a handed context stays
    dc.SetPixel(0, 0, kBlue);
    // Drawing to the parent by default.
    dc.BitBlt(0, 5, 5, 1, 1, 0, 0);
  }
  EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(0, 0, 255));
  EXPECT_TRUE(DeleteDC(handed));
  DeleteDC(parent);
}

TEST(memdc, IconsTakeTheirMaskAsAPlainColourAndEmptyPicturesDrawNothing) {
  cMemDC dc;
  dc.Init(4, 4);
  dc.Cls(0x8000000F);
  dc.SetPixel(1, 1, kRed);
  // 0x8000000F taken as RGB is no pixel's colour: nothing is clear.
  auto opaque = dc.ExtractIcon(0x8000000F);
  ASSERT_NE(opaque, nullptr);
  EXPECT_EQ(qAlpha(opaque->Image().pixel(0, 0)), 255);
  auto icon = dc.ExtractIcon(GetSysColor(kColorBtnFace));
  EXPECT_EQ(icon->type(), ctlhost::StdPicture::kIcon);
  EXPECT_EQ(qAlpha(icon->Image().pixel(0, 0)), 0);
  EXPECT_EQ(QColor(icon->Image().pixel(1, 1)), QColor(255, 0, 0));
  // The icon painted back over blue: clear pixels show the blue.
  cMemDC target;
  target.Init(4, 4);
  target.Cls(kBlue);
  target.PaintPicture(icon);
  EXPECT_EQ(target.GetPixel(0, 0), kBlue);
  EXPECT_EQ(target.GetPixel(1, 1), kRed);
  target.PaintPicture(std::make_shared<ctlhost::StdPicture>());
  EXPECT_EQ(target.GetPixel(0, 0), kBlue);
  auto copy = target.Image();
  EXPECT_EQ(QColor(copy->Image().pixel(1, 1)), QColor(255, 0, 0));
}

}  // namespace

// A surface that cannot be made leaves nothing behind: no context, no bitmap, no screen
// context; the object stays free and forgiving.
TEST(memdc, AFailedInitKeepsNoContext) {
  const std::size_t live = LiveObjectCount();
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {-3, -3}}) {
    cMemDC dc;
    EXPECT_EQ(dc.Init(w, h), 0u);
    EXPECT_FALSE(dc.IsCreated());
    EXPECT_FALSE(dc.IsMemoryDC());
    dc.FillRect(0, 0, -1, -1, kRed);  // nothing happens
    EXPECT_EQ(LiveObjectCount(), live);
  }
  // A created object that fails to re-create drops the old surface too.
  cMemDC dc;
  ASSERT_NE(dc.Init(8, 8), 0u);
  EXPECT_EQ(dc.Init(0, 8), 0u);
  EXPECT_FALSE(dc.IsCreated());
  EXPECT_EQ(LiveObjectCount(), live);
}

// Every drawing member, a second Init over a live surface and a reuse leave nothing behind
// once the object is destroyed: no font, brush, pen, bitmap or context of its own survives.
TEST(memdc, EveryMemberLeavesNoObjectBehind) {
  const std::size_t live = LiveObjectCount();
  {
    cMemDC target;
    ASSERT_NE(target.Init(40, 40), 0u);
    cMemDC dc;
    ASSERT_NE(dc.Init(20, 20), 0u);
    ASSERT_NE(dc.Init(30, 30), 0u);  // a new surface over the old one
    const auto font = cMemDC::SystemMenuFont();
    dc.SetFont(font.get());
    dc.SetFont(font.get());
    dc.SetBackStyle(1);
    dc.SetDrawMode(13);
    dc.SetBrush(dc.CreateBrush(kRed, 0, 0));
    dc.SetPen(dc.CreatePen(kBlue, 0, 1));
    dc.SetPen(dc.CreatePen(kRed, 0, 2));
    dc.Cls(kRed);
    dc.FillRect(0, 0, 5, 5, kBlue);
    dc.FillRect(0, 0, 5, 5, -1, dc.DotBrush());
    dc.FrameRect(0, 0, 9, 9, kRed);
    dc.Rectangle(1, 1, 8, 8, kRed, 0, kBlue, 0);
    dc.DrawEllipse(0, 0, 10, 10, kBlue);
    dc.DrawLine(0, 0, 10, 10, kRed);
    dc.DrawEdge(0, 0, 12, 12, 0x0A, 0x0F);
    dc.DrawFrameControl(0, 0, 12, 12, 2, 0x400);
    int l = 0, t = 0, r = 30, b = 30;
    dc.DrawText("Tekst", l, t, r, b, 0);
    dc.ExtTextOut("Tekst", 0, 0, 30, 30, 1, 1, 0);
    dc.SetClipRect(2, 2, 20, 20);
    dc.SetClipRect(-1, -1, -1, -1);
    dc.FillGradient(0, 0, 30, 30, kRed, kBlue, true);
    dc.FillGradient(0, 0, 30, 30, kRed, kBlue, false);
    dc.SetPixel(3, 3, kBlue);
    dc.BitBlt(target.hDC(), 0, 0);
    dc.StretchBlt(target.hDC(), 0, 0, 40, 40, 0, 0, 30, 30);
    dc.TransBlt(target.hDC(), 0, 0, 30, 30, 0, 0, kRed);
    dc.DisabledBlt(target.hDC(), 0, 0, 30, 30, 0, 0, kRed, 0xFFFFFF, 0x808080);
    dc.LoadBlt(target.hDC(), 0, 0);
    {
      const ctlhost::Picture image = dc.Image();
      const ctlhost::Picture icon = dc.ExtractIcon(kRed);
      dc.PaintPicture(image, 0, 0);
      dc.PaintPicture(icon, 0, 0);
    }
    EXPECT_TRUE(dc.Reuse(10, 10));
    EXPECT_FALSE(dc.Reuse(100, 10));
    dc.Cls(kBlue);
    dc.Destroy();
    dc.Destroy();  // twice is harmless
    target.Destroy();
  }
  EXPECT_EQ(LiveObjectCount(), live);
}
