// Outlined shapes, the classic look's edges and frame controls, icons and 24-bit images.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gdi/Objects.h"
#include "platform/gdi/System.h"

namespace gdi {

using namespace detail;

namespace {

// Device-unit drawing with the context's pen mix.
class Plotter {
 public:
  explicit Plotter(DC* dc) : dc_(dc), image_(Surface(dc)) {}
  bool ok() const { return image_ != nullptr; }
  // Coordinates are the caller's; the viewport origin is added here and in the copy path of Span,
  // so callers never add it themselves. At does no bounds check, so the Inside test has to come
  // before the destination is read. Only the 24 colour bits are mixed; Put sets the alpha.
  void Pixel(int x, int y, std::uint32_t rgb) {
    if (!image_) return;
    x += dc_->org.x;
    y += dc_->org.y;
    PixelWriter& out = Writer();
    if (!out.Inside(x, y)) return;
    out.Put(x, y, dc_->rop2 == kR2CopyPen ? rgb : Rop2(dc_->rop2, rgb, out.At(x, y) & 0xFFFFFF));
  }
  void Span(int x0, int x1, int y, std::uint32_t rgb) {
    if (!image_) return;
    // A mix other than copy needs the old value under each pixel, so the row goes through Pixel,
    // which adds the origin itself. x1 is exclusive on both paths.
    if (dc_->rop2 != kR2CopyPen) {
      for (int x = x0; x < x1; ++x) Pixel(x, y, rgb);
      return;
    }
    Writer().Span(x0 + dc_->org.x, x1 + dc_->org.x, y + dc_->org.y, rgb);
  }

 private:
  // Taken at the first pixel, once a clip scope has saved what it keeps.
  PixelWriter& Writer() {
    // QImage shares its pixels between copies, and bits() detaches it. A pointer taken before a
    // copy is made would go on writing into the pixels that copy shares, so the writer must not be
    // created before the ClipScope.
    if (!writer_) writer_.emplace(*image_);
    return *writer_;
  }
  DC* dc_;
  QImage* image_;
  std::optional<PixelWriter> writer_;
};

// False means no outline: the handle finds no pen, or the pen's style is null; *rgb is then left
// as it was. Width and the other styles are not read, so the outlines here are one pixel wide and
// solid.
bool PenColor(DC* dc, std::uint32_t* rgb) {
  auto* pen = As<Pen>(dc->pen, Kind::kPen);
  if (!pen || pen->style == kPsNull) return false;
  *rgb = ToPixel(pen->color);
  return true;
}

bool BrushColor(DC* dc, std::uint32_t* rgb) {
  auto* brush = As<Brush>(dc->brush, Kind::kBrush);
  if (!brush || brush->null) return false;
  *rgb = ToPixel(brush->color);
  return true;
}

// The points of the ellipse in the box l..r-1, t..b-1 (midpoint steps), each with its angle.
template <class F>
void EllipsePoints(int l, int t, int r, int b, F&& plot) {
  // Pixel centres lie on whole numbers, hence the - 1: a box from 0 to 5 has centre 2 and
  // half-width 2, so its points run from 0 to 4.
  const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
  const double a = (r - l - 1) / 2.0, bb = (b - t - 1) / 2.0;
  // An empty or reversed box stops here. A box one pixel wide has a = 0 and is still plotted.
  if (a < 0 || bb < 0) return;
  // Enough steps that neighbouring points touch.
  const int steps = std::max(8, static_cast<int>(std::ceil(4 * (a + bb) * 2)));
  int lastX = 1 << 30, lastY = 1 << 30;
  // With about 8 * (a + bb) steps, one step moves at most 2 * pi / 8, or 0.79 of a pixel, so the
  // outline has no gaps. A 5 x 5 box has a = bb = 2 and takes 32 steps.
  for (int i = 0; i < steps; ++i) {
    const double th = 2 * M_PI * i / steps;
    const int x = static_cast<int>(std::lround(cx + a * std::cos(th)));
    // Minus, because y grows downwards while the angle runs counter-clockwise; Arc measures its
    // end points the same way.
    const int y = static_cast<int>(std::lround(cy - bb * std::sin(th)));
    if (x == lastX && y == lastY) continue;
    lastX = x;
    lastY = y;
    plot(x, y, th);
  }
}

}  // namespace

bool Rectangle(HDC h, int l, int t, int r, int b) {
  DC* dc = AsDC(h);
  Plotter out(dc);
  if (!dc || !out.ok()) return false;
  // Corners may come in either order; the loops and spans below need l <= r and t <= b.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  // Opened before the first pixel and held until the return, when its destructor puts back what
  // lies outside the clip region.
  ClipScope clip(dc);
  std::uint32_t fill = 0, pen = 0;
  if (BrushColor(dc, &fill))
    for (int y = t + 1; y < b - 1; ++y) out.Span(l + 1, r - 1, y, fill);
  if (PenColor(dc, &pen)) {
    out.Span(l, r, t, pen);
    out.Span(l, r, b - 1, pen);
    // The corner pixels belong to the two rows above. Leaving them out keeps a mix that reads the
    // destination from being applied to them twice.
    for (int y = t + 1; y < b - 1; ++y) {
      out.Pixel(l, y, pen);
      out.Pixel(r - 1, y, pen);
    }
  } else if (BrushColor(dc, &fill)) {
    // Without a pen the inside reaches one pixel further.
    for (int y = t; y < b - 1; ++y) out.Span(l, r - 1, y, fill);
  }
  return true;
}

bool Ellipse(HDC h, int l, int t, int r, int b) {
  DC* dc = AsDC(h);
  Plotter out(dc);
  if (!dc || !out.ok()) return false;
  ClipScope clip(dc);
  std::uint32_t fill = 0, pen = 0;
  if (BrushColor(dc, &fill)) {
    // The fill uses half the full width, the outline half a pixel less, so the fill reaches under
    // the outline drawn after it. In a box from 0 to 5 pixel (0, 1) gives 0.64 + 0.16 and is
    // filled, while (0, 0) gives 1.28 and is not. An empty box never enters the loops, so a and bb
    // are not 0 where they divide.
    const double cx = (l + r - 1) / 2.0, cy = (t + b - 1) / 2.0;
    const double a = (r - l) / 2.0, bb = (b - t) / 2.0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) {
        const double dx = (x - cx) / a, dy = (y - cy) / bb;
        if (dx * dx + dy * dy <= 1.0) out.Pixel(x, y, fill);
      }
  }
  if (PenColor(dc, &pen))
    EllipsePoints(l, t, r, b, [&](int x, int y, double) { out.Pixel(x, y, pen); });
  return true;
}

bool Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DC* dc = AsDC(h);
  Plotter out(dc);
  std::uint32_t pen = 0;
  if (!dc || !out.ok()) return false;
  // An arc has no inside, so without a pen there is nothing to draw, and that counts as success.
  if (!PenColor(dc, &pen)) return true;
  ClipScope clip(dc);
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  auto angle = [&](int x, int y) {
    double a = std::atan2(cy - y, x - cx);
    return a < 0 ? a + 2 * M_PI : a;
  };
  // Equal end points would give a span of 0, so they are taken apart as the whole ellipse.
  const bool whole = xs == xe && ys == ye;
  const double from = angle(xs, ys), to = angle(xe, ye);
  EllipsePoints(l, t, r, b, [&](int x, int y, double th) {
    if (!whole) {
      // Both angles are measured counter-clockwise from the start, which handles arcs that cross
      // 0. From 270 to 90 degrees the span is 180: a point at 0 is at 90 and drawn, one at 180 is
      // at 270 and skipped.
      const double span = std::fmod(to - from + 2 * M_PI, 2 * M_PI);
      const double at = std::fmod(th - from + 2 * M_PI, 2 * M_PI);
      if (at > span) return;
    }
    out.Pixel(x, y, pen);
  });
  return true;
}

bool RoundRect(HDC h, int l, int t, int r, int b, int w, int hh) {
  DC* dc = AsDC(h);
  Plotter out(dc);
  if (!dc || !out.ok()) return false;
  ClipScope clip(dc);
  // w and hh are the full size of the corner ellipse. The radii are capped at half the box, so
  // opposite corners cannot overlap: w = 10 in a box 6 wide gives rx = 3.
  const int rx = std::min(w / 2, (r - l) / 2), ry = std::min(hh / 2, (b - t) / 2);
  std::uint32_t fill = 0, pen = 0;
  // Inside a corner's quarter ellipse, or in the cross between the corners.
  auto inside = [&](int x, int y) {
    // qx is the centre of the nearer corner, or x itself between the corners. With l = t = 0 and
    // both radii 3 the centre is 2.5: pixel (0, 0) gives 1.39 and is outside, (1, 0) gives 0.94
    // and is inside.
    const double qx = x < l + rx ? l + rx - 0.5 : x >= r - rx ? r - rx - 0.5 : x;
    const double qy = y < t + ry ? t + ry - 0.5 : y >= b - ry ? b - ry - 0.5 : y;
    // Also keeps a radius of 0 from reaching the divisions below.
    if (qx == x || qy == y || rx == 0 || ry == 0) return true;
    const double dx = (x - qx) / rx, dy = (y - qy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  const bool hasPen = PenColor(dc, &pen), hasFill = BrushColor(dc, &fill);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      if (!inside(x, y)) continue;
      // inside() does not test the box itself: beyond a straight side it still returns true. The
      // sides therefore need their own comparisons, while the neighbour tests find the curved
      // part.
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                        !inside(x, y + 1) || x == l || x == r - 1 || y == t || y == b - 1;
      // A pixel gets either pen or fill, so none is mixed twice; without a pen the edge is filled
      // too.
      if (edge && hasPen) {
        out.Pixel(x, y, pen);
      } else if (hasFill) {
        out.Pixel(x, y, fill);
      }
    }
  return true;
}

bool DrawEdge(HDC h, Rect* rect, unsigned edge, unsigned flags) {
  DC* dc = AsDC(h);
  Plotter out(dc);
  if (!dc || !rect || !out.ok()) return false;
  ClipScope clip(dc);
  Rect r = *rect;
  // Outer, then inner: top-left and bottom-right colours of each.
  struct Ring {
    bool on;
    int tl;
    int br;
  };
  const bool mono = flags & kBfMono, flat = flags & kBfFlat;
  // The raised bit is looked at first, so it wins if an edge has both raised and sunken set for
  // one ring.
  Ring rings[2] = {
      {(edge & (kBdrRaisedOuter | kBdrSunkenOuter)) != 0,
       edge & kBdrRaisedOuter ? kColor3DLight : kColorBtnShadow,
       edge & kBdrRaisedOuter ? kColor3DDkShadow : kColorBtnHighlight},
      {(edge & (kBdrRaisedInner | kBdrSunkenInner)) != 0,
       edge & kBdrRaisedInner ? kColorBtnHighlight : kColor3DDkShadow,
       edge & kBdrRaisedInner ? kColorBtnShadow : kColor3DLight},
  };
  for (Ring& ring : rings) {
    if (!ring.on) continue;
    std::uint32_t tl = ToPixel(GetSysColor(ring.tl)), br = ToPixel(GetSysColor(ring.br));
    if (mono) tl = br = ToPixel(GetSysColor(kColorWindowFrame));
    // Comes after the mono line, so flat wins when both flags are set.
    if (flat) tl = br = ToPixel(GetSysColor(&ring == &rings[0] ? kColorBtnShadow : kColorBtnFace));
    // Bottom and right are drawn after top and left, so with a copying pen mix the top-right and
    // bottom-left corners end in the br colour.
    if (flags & kBfTop) out.Span(r.left, r.right, r.top, tl);
    if (flags & kBfLeft)
      for (int y = r.top; y < r.bottom; ++y) out.Pixel(r.left, y, tl);
    if (flags & kBfBottom) out.Span(r.left, r.right, r.bottom - 1, br);
    if (flags & kBfRight)
      for (int y = r.top; y < r.bottom; ++y) out.Pixel(r.right - 1, y, br);
    // Only the sides drawn move inwards. The inner ring, the middle and the adjusted rectangle all
    // start from what is left: two full rings turn 0, 0, 10, 10 into 2, 2, 8, 8.
    if (flags & kBfLeft) ++r.left;
    if (flags & kBfTop) ++r.top;
    if (flags & kBfRight) --r.right;
    if (flags & kBfBottom) --r.bottom;
  }
  if (flags & kBfMiddle) {
    const std::uint32_t face = ToPixel(GetSysColor(mono ? kColorWindow : kColorBtnFace));
    for (int y = r.top; y < r.bottom; ++y) out.Span(r.left, r.right, y, face);
  }
  if (flags & kBfAdjust) *rect = r;
  return true;
}

bool DrawFrameControl(HDC h, Rect* rect, unsigned type, unsigned state) {
  DC* dc = AsDC(h);
  Plotter out(dc);
  if (!dc || !rect || !out.ok()) return false;
  ClipScope clip(dc);
  const Rect r = *rect;
  const int w = r.right - r.left, hh = r.bottom - r.top;
  if (type == kDfcMenu) {
    const std::uint32_t white = 0xFFFFFF, black = 0;
    for (int y = r.top; y < r.bottom; ++y) out.Span(r.left, r.right, y, white);
    const int cx = r.left + w / 2, cy = r.top + hh / 2;
    // Only the low byte picks the glyph; other values leave the plain white box and still return
    // true.
    switch (state & 0xFF) {
      case kDfcsMenuCheck:
        // Seven strokes of three pixels: down two, then up five.
        for (int i = 0; i < 7; ++i) {
          // The strokes start at cy - 1, cy, cy + 1, then cy, cy - 1, cy - 2, cy - 3, in columns
          // cx - 3 to cx + 3.
          const int x = cx - 3 + i;
          const int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
          for (int k = 0; k < 3; ++k) out.Pixel(x, y + k, black);
        }
        break;
      case kDfcsMenuBullet:
        // Of the 5 x 5 square only the four corners, at 4 + 4 = 8, fall outside the limit.
        for (int y = -2; y <= 2; ++y)
          for (int x = -2; x <= 2; ++x)
            if (x * x + y * y <= 5) out.Pixel(cx + x, cy + y, black);
        break;
      // Column i loses a pixel at each end, so the heights are 7, 5, 3 and 1, with the tip at cx +
      // 1.
      case kDfcsMenuArrow:
      case kDfcsMenuArrowRight:
        // A right-pointing triangle of height 7.
        for (int i = 0; i < 4; ++i)
          for (int y = cy - 3 + i; y <= cy + 3 - i; ++y) out.Pixel(cx - 2 + i, y, black);
        break;
      default:
        break;
    }
    return true;
  }
  if (type == kDfcButton) {
    Rect box = r;
    if (state & kDfcsButtonPush) {
      DrawEdge(h, &box, state & kDfcsPushed ? kEdgeSunken : kEdgeRaised,
               kBfRect | kBfMiddle | kBfAdjust);
    } else {
      // DrawEdge opens and closes its own clip scope, so it runs before out takes its pixel
      // pointer at the first Span below. It also shrinks box to the area inside the edge, where
      // the face and the check go.
      DrawEdge(h, &box, kEdgeSunken, kBfRect | kBfAdjust);
      const std::uint32_t face =
          ToPixel(GetSysColor(state & kDfcsInactive ? kColorBtnFace : kColorWindow));
      for (int y = box.top; y < box.bottom; ++y) out.Span(box.left, box.right, y, face);
      if (state & kDfcsChecked) {
        // The check is centred in the shrunken box: from 2 to 11 the centre is 6 and the strokes
        // fill columns 3 to 9.
        const int gx = box.left + (box.right - box.left) / 2,
                  gy = box.top + (box.bottom - box.top) / 2;
        for (int i = 0; i < 7; ++i) {
          const int x = gx - 3 + i;
          const int y = i < 3 ? gy - 1 + i : gy + 1 - (i - 2);
          for (int k = 0; k < 3; ++k) out.Pixel(x, y + k, ToPixel(GetSysColor(kColorWindowText)));
        }
      }
    }
    return true;
  }
  return false;
}

bool StretchDIBits24(HDC h, int x, int y, int w, int hh, int sx, int sy, int sw, int sh,
                     const std::uint8_t* bits, int bw, int bh, std::uint32_t rop) {
  if (!bits || bw <= 0 || bh <= 0) return false;
  // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
  const int stride = (bw * 3 + 3) & ~3;
  QImage image(bw, bh, QImage::Format_RGB32);
  for (int j = 0; j < bh; ++j) {
    // Stored rows run bottom-up and the image top-down, so image row 0 is read from the last
    // stored row. The cast makes the offset a size_t product, which an int could overflow on a
    // large image.
    const std::uint8_t* row = bits + static_cast<std::size_t>(bh - 1 - j) * stride;
    // Three bytes per pixel in the order blue, green, red become one 0xFFRRGGBB value.
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(j));
    for (int i = 0; i < bw; ++i)
      line[i] = 0xFF000000u | (row[i * 3 + 2] << 16) | (row[i * 3 + 1] << 8) | row[i * 3];
  }
  HBITMAP bitmap = CreateBitmapFromImage(image);
  HDC source = CreateCompatibleDC(h);
  // Going through a bitmap and a context leaves scaling and the raster operation to StretchBlt.
  // The source y is turned round for it: with bh = 10, sy = 0 and sh = 4 it reads image rows 6 to
  // 9.
  SelectObject(source, bitmap);
  // The image's rows run bottom-up: source y counts from its last row.
  const bool ok = StretchBlt(h, x, y, w, hh, source, sx, bh - sy - sh, sw, sh, rop);
  // The context goes first because it still has the bitmap selected. The result is held in ok so
  // that both are released on failure as well.
  DeleteDC(source);
  DeleteObject(bitmap);
  return ok;
}

bool DrawIconEx(HDC h, int x, int y, HICON hi, int cx, int cy, unsigned, HBRUSH, unsigned flags) {
  DC* dc = AsDC(h);
  QImage* di = Surface(dc);
  auto* icon = As<Icon>(hi, Kind::kIcon);
  if (!di || !icon) return false;
  ClipScope clip(dc);
  // A size of zero or less means the icon's own size, which also keeps cy and cx from being 0 in
  // the divisions below.
  if (cx <= 0) cx = icon->color.width();
  if (cy <= 0) cy = icon->color.height();
  x += dc->org.x;
  y += dc->org.y;
  const int iw = icon->color.width(), ih = icon->color.height();
  for (int j = 0; j < cy; ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= di->height()) continue;
    // Nearest-row scaling: a 32-row icon drawn 16 high takes row 10 for j = 5. The result stays
    // below ih because j < cy.
    const int sj = j * ih / cy;
    auto* line = reinterpret_cast<std::uint32_t*>(di->scanLine(ty));
    const auto* cl = reinterpret_cast<const std::uint32_t*>(icon->color.constScanLine(sj));
    // The mask may be smaller than the colour image; pixels beyond it count as black, so the
    // destination there is cleared.
    const auto* ml = sj < icon->mask.height()
                         ? reinterpret_cast<const std::uint32_t*>(icon->mask.constScanLine(sj))
                         : nullptr;
    for (int i = 0; i < cx; ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= di->width()) continue;
      const int si = i * iw / cx;
      // The mask is ANDed first, then the colour XORed. White mask keeps the destination and black
      // clears it, so black mask gives the icon's colour, white mask with black colour leaves the
      // pixel alone, and white mask with white colour inverts it. The context's pen mix plays no
      // part.
      std::uint32_t d = line[tx] & 0xFFFFFF;
      if (flags & kDiMask)
        d &= (ml && si < icon->mask.width() && (ml[si] & 0xFFFFFF)) ? 0xFFFFFF : 0;
      if (flags & kDiImage) d ^= cl[si] & 0xFFFFFF;
      // The same alpha rule as PixelWriter: 0 in an image with alpha, 0xFF in an opaque one.
      line[tx] = d | (di->hasAlphaChannel() ? 0u : 0xFF000000u);
    }
  }
  return true;
}

bool PlayEnhMetaFile(HDC, Handle, const Rect&) {
  return false;
}

}  // namespace gdi
