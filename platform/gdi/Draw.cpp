// The pixel loops: lines, rectangles, blits with raster operations, blending, gradients and
// the image effects of DrawState.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/Objects.h"
#include "platform/gdi/System.h"

namespace gdi {

using namespace detail;

namespace {

// The non-const scanLine makes Qt detach an image that shares its data, so writing here doesn't
// change the other copies. The row is read as 32-bit pixels and y must lie inside the image.
std::uint32_t* Line(QImage& image, int y) {
  return reinterpret_cast<std::uint32_t*>(image.scanLine(y));
}

bool Inside(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height();
}

void PaintDot(PixelWriter& out, int x, int y, int width, std::uint32_t rgb) {
  if (width <= 1) {
    out.Put(x, y, rgb);
    return;
  }
  // The square is centred for odd widths and leans up and left for even ones: width 3 covers -1 to
  // 1, width 4 covers -2 to 1.
  const int from = -(width / 2);
  for (int dy = from; dy < from + width; ++dy) out.Span(x + from, x + from + width, y + dy, rgb);
}

std::uint32_t PatternOf(DC* dst) {
  auto* brush = As<Brush>(dst->brush, Kind::kBrush);
  if (!brush || brush->null) return 0;
  std::uint32_t p = ToPixel(brush->color);
  // A monochrome surface holds just white and black: a brush of the background colour becomes
  // white and any other colour black.
  if (IsMono(dst)) p = (p & 0xFFFFFF) == ToPixel(dst->bk) ? 0xFFFFFFu : 0u;
  return p;
}

// Does the raster operation read the source?
bool UsesSource(std::uint32_t rop) {
  const std::uint32_t r = (rop >> 16) & 0xFF;
  // Bits 16 to 23 of the code are a truth table indexed by pattern (4), source (2) and destination
  // (1). The shift lines up the entries with the source bit set against those with it clear; if
  // they agree, the source has no effect. For 0xCC the sides are 0x33 and 0, so the source is
  // read; for 0xF0 both are 0x30, so it isn't.
  return ((r >> 2) & 0x33) != (r & 0x33);
}

}  // namespace

// Applies the truth table to all 32 bits at once. The switch answers common tables directly; the
// loop handles the rest by adding, for each set entry i, the bits where p, s and d have the values
// spelled by i. Table 0x5A has entries 1, 3, 4 and 6, which together make p ^ d.
std::uint32_t Rop3(std::uint32_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  const std::uint32_t table = (rop >> 16) & 0xFF;
  switch (table) {
    case 0xCC:
      return s;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x66:
      return s ^ d;
    case 0xF0:
      return p;
    case 0xAA:
      return d;
  }
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((table >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

bool MoveToEx(HDC h, int x, int y, Point* previous) {
  DC* dc = AsDC(h);
  if (!dc) return false;
  if (previous) *previous = dc->pos;
  // The position is kept in logical coordinates; LineTo adds the origin when it draws.
  dc->pos = {x, y};
  return true;
}

bool LineTo(HDC h, int x, int y) {
  DC* dc = AsDC(h);
  if (!dc) return false;
  QImage* image = Surface(dc);
  auto* pen = As<Pen>(dc->pen, Kind::kPen);
  Point from = dc->pos;
  // The position moves before the checks below, so a null pen or a no-op mode still advances it
  // and reports success.
  dc->pos = {x, y};
  if (!image || !pen || pen->style == kPsNull || dc->rop2 == kR2Nop) return true;
  ClipScope clip(dc);
  from.x += dc->org.x;
  from.y += dc->org.y;
  x += dc->org.x;
  y += dc->org.y;
  const std::uint32_t rgb = ToPixel(pen->color);
  PixelWriter out(*image);
  const bool mix = dc->rop2 != kR2CopyPen;
  // A plain row: one span from the start to the end point, which is left out.
  if (!mix && from.y == y && pen->style != kPsDot && pen->width <= 1) {
    if (x > from.x) out.Span(from.x, x, y, rgb);
    // Going left, the start pixel is still drawn and the end pixel still left out: from 10 to 4
    // the span is 5 up to but not including 11, so pixels 5 to 10.
    if (x < from.x) out.Span(x + 1, from.x + 1, y, rgb);
    return true;
  }
  // Bresenham from the start to the end point, which is left out.
  int x0 = from.x, y0 = from.y;
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  // err weighs the distance still owed along each axis, with dy held negative. From (0,0) to (3,1)
  // it starts at 3 - 1 = 2, and the pixels drawn are (0,0), (1,0) and (2,1).
  int err = dx + dy;
  int n = 0;
  while (x0 != x || y0 != y) {
    if (pen->style == kPsDot && (n % 2) != 0) {
      // a gap of the dotted pen
    } else if (mix) {
      // Each pixel mixed with what lies there.
      if (out.Inside(x0, y0)) out.Put(x0, y0, Rop2(dc->rop2, rgb, out.At(x0, y0) & 0xFFFFFF));
    } else {
      PaintDot(out, x0, y0, pen->width, rgb);
    }
    // Counts gaps as well as drawn pixels, so a dotted line begins with a dot and then alternates.
    ++n;
    // Both tests use this one value, so a single pass may step in x and y together, which gives a
    // diagonal move.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return true;
}

int FillRect(HDC h, const Rect& r, HBRUSH hb) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  auto* brush = As<Brush>(hb, Kind::kBrush);
  if (!image || !brush) return 0;
  // A null brush paints nothing yet counts as success, unlike a handle that isn't a brush.
  if (brush->null) return 1;
  ClipScope clip(dc);
  const std::uint32_t rgb = ToPixel(brush->color);
  const int ox = dc->org.x, oy = dc->org.y;
  // Cutting the rectangle to the surface bounds the loops and keeps x and y from being negative. A
  // rectangle from -5 to 20 on a surface 16 wide becomes 0 to 16.
  const int l = std::max(r.left + ox, 0), t = std::max(r.top + oy, 0);
  const int rr = std::min(r.right + ox, image->width());
  const int b = std::min(r.bottom + oy, image->height());
  PixelWriter out(*image);
  if (!brush->pattern.isNull()) {
    // The pattern is aligned to the surface, as brush origins are by default.
    const std::uint32_t bk = ToPixel(dc->bk), text = ToPixel(dc->text);
    for (int y = t; y < b; ++y) {
      for (int x = l; x < rr; ++x) {
        const std::uint32_t p =
            reinterpret_cast<const std::uint32_t*>(brush->pattern.constScanLine(y & 7))[x & 7];
        // The lookup repeats the pattern every 8 pixels, so x = 10 reads column 2. In a monochrome
        // pattern white takes the DC's background colour and black its text colour.
        out.Put(x, y, brush->monoPattern ? ((p & 0xFFFFFF) ? bk : text) : p);
      }
    }
    return 1;
  }
  for (int y = t; y < b; ++y) out.Span(l, rr, y, rgb);
  return 1;
}

int FrameRect(HDC h, const Rect& logical, HBRUSH hb) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  auto* brush = As<Brush>(hb, Kind::kBrush);
  if (!image || !brush) return 0;
  const Rect r{logical.left + dc->org.x, logical.top + dc->org.y, logical.right + dc->org.x,
               logical.bottom + dc->org.y};
  if (brush->null || r.right <= r.left || r.bottom <= r.top) return 1;
  ClipScope clip(dc);
  const std::uint32_t rgb = ToPixel(brush->color);
  PixelWriter out(*image);
  out.Span(r.left, r.right, r.top, rgb);
  // Right and bottom are exclusive, so the last row and column lie one pixel inside them. The
  // corners are painted twice in the same colour.
  out.Span(r.left, r.right, r.bottom - 1, rgb);
  for (int y = r.top; y < r.bottom; ++y) {
    out.Put(r.left, y, rgb);
    out.Put(r.right - 1, y, rgb);
  }
  return 1;
}

// Inverts every other pixel of the border, so drawing the same rectangle a second time restores
// what was there. This holds only while each pixel is inverted once per call, which is what the
// edge tests below ensure.
bool DrawFocusRect(HDC h, const Rect& logical) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  if (!image) return false;
  ClipScope clip(dc);
  const Rect r{logical.left + dc->org.x, logical.top + dc->org.y, logical.right + dc->org.x,
               logical.bottom + dc->org.y};
  auto invert = [&](int x, int y) {
    // The dots follow surface coordinates, not the rectangle's corner, so borders drawn at
    // different places share one checkerboard.
    if (!Inside(*image, x, y) || ((x + y) & 1)) return;
    auto* line = Line(*image, y);
    // The mask leaves the top byte alone, so alpha doesn't change.
    line[x] ^= 0xFFFFFFu;
  };
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    // In a rectangle one row high the top and bottom are the same row; inverting it twice would
    // erase the border.
    if (r.bottom - 1 != r.top) invert(x, r.bottom - 1);
  }
  // The corners were already inverted with the top and bottom rows, so the sides start one row in
  // and stop one row short.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 != r.left) invert(r.right - 1, y);
  }
  return true;
}

ColorRef SetPixel(HDC h, int x, int y, ColorRef color) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  if (!image) return 0xFFFFFFFF;
  x += dc->org.x;
  y += dc->org.y;
  // This writes to the image directly, so it tests the clip region itself. A point outside the
  // surface or the clip gives the same 0xFFFFFFFF as a bad DC.
  if (!Inside(*image, x, y) || (dc->clipped && !dc->clip.contains(QPoint(x, y)))) return 0xFFFFFFFF;
  std::uint32_t rgb = ToPixel(color);
  if (Bitmap* b = SelectedBitmap(dc); b && b->dib1) {
    // A 1-bit section is held as white and black pixels standing for table entries 1 and 0. The
    // colour goes to the nearer entry, and the caller gets that entry's colour back, which may
    // differ from the one asked for.
    const int bit = NearerEntry(b->table, rgb & 0xFFFFFF);
    Put(*image, x, y, bit ? 0xFFFFFF : 0);
    return FromPixel(b->table[bit]);
  }
  Put(*image, x, y, rgb);
  return color & 0xFFFFFF;
}

ColorRef GetPixel(HDC h, int x, int y) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  if (!image) return 0xFFFFFFFF;
  x += dc->org.x;
  y += dc->org.y;
  // Only the surface's bounds count here: a pixel outside the clip region can still be read,
  // though SetPixel would refuse to write it.
  if (!Inside(*image, x, y)) return 0xFFFFFFFF;
  const std::uint32_t p = Line(*image, y)[x];
  if (Bitmap* b = SelectedBitmap(dc); b && b->dib1)
    return FromPixel(b->table[(p & 0xFFFFFF) ? 1 : 0]);
  return FromPixel(p);
}

namespace {

// The common blits done a row at a time: an unstretched source copy between colour surfaces
// of one format, and a fill with the brush's colour. Each writes what the pixel loop below
// would and leaves everything else to it (false).
bool FastBlt(DC* dst, QImage* di, int x, int y, int w, int hgt, DC* src, QImage* si, int sx, int sy,
             int sw, int sh, std::uint32_t rop) {
  // Whole rows are written without looking at the clip region, and monochrome or 1-bit surfaces
  // need a conversion per pixel, so those cases go to the pixel loop.
  if (dst->clipped || IsMono(dst)) return false;
  if (Bitmap* b = SelectedBitmap(dst); b && b->dib1) return false;
  if (di->depth() != 32) return false;
  const bool dstAlpha = di->hasAlphaChannel();
  const int dw = di->width(), dh = di->height();
  if (rop == kPatCopy) {
    const int l = std::max(x, 0), r = std::min(x + w, dw);
    const int t = std::max(y, 0), b = std::min(y + hgt, dh);
    // Nothing is visible, which counts as done: true means the pixel loop has no work left. An
    // empty row range ends the same way through the loop.
    if (l >= r) return true;
    const std::uint32_t p = PatternOf(dst) & 0xFFFFFF;
    // Where the surface has an alpha channel the fill leaves it 0, as the pixel loop does for
    // operations without a source.
    const std::uint32_t v = dstAlpha ? p : p | 0xFF000000u;
    for (int ty = t; ty < b; ++ty) std::fill(Line(*di, ty) + l, Line(*di, ty) + r, v);
    return true;
  }
  // Copying within one image is refused because rows could be overwritten before they are read;
  // the pixel loop takes a copy first.
  if (rop != kSrcCopy || !si || si == di || sw != w || sh != hgt) return false;
  if (IsMono(src) || si->format() != di->format()) return false;
  if (Bitmap* b = SelectedBitmap(src); b && b->dib1) return false;
  // Columns and rows inside both surfaces.
  const int i0 = std::max({0, -x, -sx}), i1 = std::min({w, dw - x, si->width() - sx});
  // An index is kept only if it falls inside both images. With y = -2, sy = 1, hgt = 10, a
  // destination 6 high and a source 8 high, j runs from 2 up to min(10, 8, 7) = 7.
  const int j0 = std::max({0, -y, -sy}), j1 = std::min({hgt, dh - y, si->height() - sy});
  if (i0 >= i1) return true;
  for (int j = j0; j < j1; ++j) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(si->constScanLine(sy + j)) + sx;
    std::uint32_t* to = Line(*di, y + j) + x;
    if (dstAlpha) {
      std::copy(from + i0, from + i1, to + i0);
    } else {
      int i = i0;
#ifdef __SSE2__
      const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      // Four pixels at a time, with unaligned loads and stores because i0 can start anywhere in a
      // row. The loop after it finishes the last few, or the whole row where SSE2 is absent.
      for (; i + 4 <= i1; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(v, opaque));
      }
#endif
      for (; i < i1; ++i) to[i] = from[i] | 0xFF000000u;
    }
  }
  return true;
}

}  // namespace

bool StretchBlt(HDC hd, int x, int y, int w, int hgt, HDC hs, int sx, int sy, int sw, int sh,
                std::uint32_t rop) {
  return StretchBltAs(hd, x, y, w, hgt, hs, sx, sy, sw, sh, rop, true);
}

// Checks the arguments, moves them to surface coordinates, and then either lets FastBlt do the
// work or goes pixel by pixel. With fast false the pixel loop does everything, so a change to
// either path must be matched in the other.
bool detail::StretchBltAs(HDC hd, int x, int y, int w, int hgt, HDC hs, int sx, int sy, int sw,
                          int sh, std::uint32_t rop, bool fast) {
  DC* dst = AsDC(hd);
  QImage* di = Surface(dst);
  if (!di || w <= 0 || hgt <= 0) return false;
  const bool needSource = UsesSource(rop);
  // The source handle is looked up only when the operation reads it, so a pattern fill may pass
  // any value for hs.
  DC* src = needSource ? AsDC(hs) : nullptr;
  QImage* si = src ? Surface(src) : nullptr;
  if (needSource && (!si || sw <= 0 || sh <= 0)) return false;
  ClipScope clip(dst);
  x += dst->org.x;
  y += dst->org.y;
  if (src) {
    sx += src->org.x;
    sy += src->org.y;
  }
  if (fast && FastBlt(dst, di, x, y, w, hgt, src, si, sx, sy, sw, sh, rop)) return true;
  // 1-bit sections read as their table's colours and take the nearer entry when written.
  Bitmap* srcDib = src ? SelectedBitmap(src) : nullptr;
  if (srcDib && !srcDib->dib1) srcDib = nullptr;
  Bitmap* dstDib = SelectedBitmap(dst);
  if (dstDib && !dstDib->dib1) dstDib = nullptr;
  const std::uint32_t pattern = PatternOf(dst);
  const bool mono = IsMono(dst);
  // Reading from the image being written: take the source from a copy.
  QImage copy;
  // Without the copy, moving an area down by one row would read rows this same call had already
  // overwritten.
  if (si && si == di) {
    copy = si->copy();
    si = &copy;
  }
  // A monochrome source paints its black bits in the destination's text colour and its white
  // bits in its background colour; a monochrome destination takes white for the source's
  // background colour and black for the rest.
  const bool srcMono = src && IsMono(src);
  const bool dstAlpha = di->hasAlphaChannel();
  const std::uint32_t srcBk = src ? ToPixel(src->bk) : 0;
  const std::uint32_t dstBk = ToPixel(dst->bk);
  const std::uint32_t dstText = ToPixel(dst->text);
  // Alpha goes through the operation only when there is a source and the destination has an alpha
  // channel; otherwise the top byte is cleared here.
  const std::uint32_t keep = dstAlpha && si ? 0xFFFFFFFFu : 0xFFFFFFu;
  const int dw = di->width(), dh = di->height();
  const int swAll = si ? si->width() : 0, shAll = si ? si->height() : 0;
  for (int j = 0; j < hgt; ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= dh) continue;
    // Scaling picks one source row and doesn't average: 2 rows stretched to 5 give rows 0, 0, 0,
    // 1, 1. The product is taken in 64 bits so that it can't overflow an int.
    const int syy = !si         ? 0
                    : sh == hgt ? sy + j
                                : sy + static_cast<int>(static_cast<long long>(j) * sh / hgt);
    // Outside the source the platform copies nothing of it: keep the destination.
    if (si && (syy < 0 || syy >= shAll)) continue;
    const auto* sline =
        si ? reinterpret_cast<const std::uint32_t*>(si->constScanLine(syy)) : nullptr;
    std::uint32_t* dline = Line(*di, ty);
    for (int i = 0; i < w; ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= dw) continue;
      std::uint32_t s = 0;
      if (sline) {
        const int sxx =
            sw == w ? sx + i : sx + static_cast<int>(static_cast<long long>(i) * sw / w);
        if (sxx < 0 || sxx >= swAll) continue;
        s = sline[sxx];
        // The table colour is looked up first, because the monochrome conversion below compares
        // real colours.
        if (srcDib) s = srcDib->table[(s & 0xFFFFFF) ? 1 : 0];
        if (srcMono && !mono) {
          s = (s & 0xFFFFFF) ? dstBk : dstText;
        } else if (!srcMono && mono) {
          // When both surfaces are monochrome neither branch applies and the bits pass unchanged.
          s = (s & 0xFFFFFF) == srcBk ? 0xFFFFFFu : 0u;
        }
      }
      if (dstDib) {
        // The operation works on the colours the table gives, not on the stored white and black;
        // the result then goes back to the nearer entry.
        const std::uint32_t d = dstDib->table[(dline[tx] & 0xFFFFFF) ? 1 : 0];
        const std::uint32_t r = (rop == kSrcCopy ? s : Rop3(rop, pattern, s, d)) & 0xFFFFFF;
        dline[tx] = NearerEntry(dstDib->table, r) ? 0xFFFFFFFFu : 0xFF000000u;
        continue;
      }
      const std::uint32_t r = (rop == kSrcCopy ? s : Rop3(rop, pattern, s, dline[tx])) & keep;
      if (mono) {
        dline[tx] = 0xFF000000u | ((r & 0xFFFFFF) ? 0xFFFFFFu : 0u);
      } else {
        dline[tx] = dstAlpha ? r : r | 0xFF000000u;
      }
    }
  }
  return true;
}

bool BitBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, std::uint32_t rop) {
  // Passing the same size for source and destination turns scaling off.
  return StretchBlt(hd, x, y, w, h, hs, sx, sy, w, h, rop);
}

bool AlphaBlend(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh,
                BlendFunction blend) {
  DC* dst = AsDC(hd);
  DC* src = AsDC(hs);
  QImage* di = Surface(dst);
  QImage* si = Surface(src);
  if (!di || !si || w < 0 || h < 0 || sw < 0 || sh < 0) return false;
  x += dst->org.x;
  y += dst->org.y;
  sx += src->org.x;
  sy += src->org.y;
  // A source rectangle that reaches outside its surface fails the whole call, whereas StretchBlt
  // skips such pixels. The loops below rely on this and don't check source coordinates again.
  if (sx < 0 || sy < 0 || sx + sw > si->width() || sy + sh > si->height()) return false;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
  ClipScope clip(dst);
  const double ca = blend.constantAlpha / 255.0;
  const bool perPixel = blend.alphaFormat == 1;
  const bool dstAlpha = di->hasAlphaChannel();
  const int dw = di->width(), dh = di->height();
  for (int j = 0; j < h; ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= dh) continue;
    const int syy = sh == h ? sy + j : sy + static_cast<int>(static_cast<long long>(j) * sh / h);
    const auto* sline = reinterpret_cast<const std::uint32_t*>(si->constScanLine(syy));
    std::uint32_t* dline = Line(*di, ty);
    for (int i = 0; i < w; ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= dw) continue;
      const int sxx = sw == w ? sx + i : sx + static_cast<int>(static_cast<long long>(i) * sw / w);
      const std::uint32_t s = sline[sxx];
      const std::uint32_t d = dline[tx];
      if (perPixel && blend.constantAlpha == 255) {
        // source + destination x (255 - alpha) / 255, rounded: the exact quotient is never a
        // half, so whole numbers give what the general form below gives.
        if (s == 0) {  // a clear pixel keeps the destination
          // With s at 0 the blend would give the destination back unchanged, so only the opaque
          // byte may need setting. A pixel with zero alpha but some colour doesn't come here and
          // is still added.
          if (!dstAlpha) dline[tx] = d | 0xFF000000u;
          continue;
        }
        const std::uint32_t keep = 255 - (s >> 24);
        std::uint32_t mixed = 0;
        for (int shift : {0, 8, 16, 24}) {
          if (shift == 24 && !dstAlpha) break;
          // The source colour is added as it stands, so it must already be multiplied by its
          // alpha. With d = 200 and alpha 128, keep is 127 and the second term is (50800 + 255) /
          // 510 = 100, the rounded value of 99.6.
          const std::uint32_t v =
              ((s >> shift) & 0xFF) + (2 * ((d >> shift) & 0xFF) * keep + 255) / 510;
          // The cap keeps a sum above 255 from spilling into the next channel, as happens when a
          // source colour is larger than its alpha allows.
          mixed |= std::min(v, 255u) << shift;
        }
        dline[tx] = dstAlpha ? mixed : mixed | 0xFF000000u;
        continue;
      }
      // The alpha of the source pixel as a whole, from 0 to 255: its own alpha scaled by the
      // constant, or the constant alone when per-pixel alpha is off.
      const double sa = perPixel ? ((s >> 24) & 0xFF) * ca : 255.0 * ca;
      std::uint32_t out = 0;
      for (int shift : {0, 8, 16, 24}) {
        if (shift == 24 && !dstAlpha) break;
        const double sc = ((s >> shift) & 0xFF) * ca;
        const double dc = (d >> shift) & 0xFF;
        // Without per-pixel alpha the source's top byte is ignored and sa takes its place. With a
        // constant of 128, s = 200 and d = 100 give 100.4 + 49.8, which is stored as 150.
        const double v =
            perPixel ? sc + dc * (1.0 - sa / 255.0) : (shift == 24 ? sa : sc) + dc * (1.0 - ca);
        // v is never negative: adding a half and truncating rounds as lround does.
        out |= static_cast<std::uint32_t>(std::min(static_cast<int>(v + 0.5), 255)) << shift;
      }
      if (!dstAlpha) out |= 0xFF000000u;
      dline[tx] = out;
    }
  }
  return true;
}

bool GradientFillRect(HDC h, const Rect& logical, ColorRef c1, ColorRef c2, bool vertical) {
  DC* dc = AsDC(h);
  QImage* image = Surface(dc);
  if (!image) return false;
  ClipScope clip(dc);
  const Rect r{logical.left + dc->org.x, logical.top + dc->org.y, logical.right + dc->org.x,
               logical.bottom + dc->org.y};
  const int n = vertical ? r.bottom - r.top : r.right - r.left;
  if (n <= 0) return true;
  PixelWriter out(*image);
  for (int i = 0; i < n; ++i) {
    // i stays below n, so the first line is exactly c1 and the last stops one step short of c2:
    // from 0 to 100 over 4 lines the values are 0, 25, 50 and 75.
    auto mix = [&](int a, int b) { return a + (b - a) * i / n; };
    const ColorRef c =
        Rgb(mix(RValue(c1), RValue(c2)), mix(GValue(c1), GValue(c2)), mix(BValue(c1), BValue(c2)));
    const std::uint32_t rgb = ToPixel(c);
    if (vertical) {
      out.Span(r.left, r.right, r.top + i, rgb);
    } else {
      for (int y = r.top; y < r.bottom; ++y) out.Put(r.left + i, y, rgb);
    }
  }
  return true;
}

bool DrawState(HDC h, HBRUSH hb, Handle picture, int x, int y, int cx, int cy, unsigned flags) {
  DC* dc = AsDC(h);
  QImage* di = Surface(dc);
  auto* bitmap = As<Bitmap>(picture, Kind::kBitmap);
  if (!di || !bitmap) return false;
  ClipScope clip(dc);
  x += dc->org.x;
  y += dc->org.y;
  const QImage& si = bitmap->image();
  const unsigned kind = flags & 0xF;
  if (kind != kDstBitmap && kind != kDstIcon) return false;
  // A bitmap marked as an icon is treated as one even when the flags say bitmap, so its alpha is
  // used.
  const bool icon = kind == kDstIcon || bitmap->icon;
  if (cx <= 0) cx = si.width();
  if (cy <= 0) cy = si.height();
  // The size can only crop the picture, not stretch it, which also keeps the pixel reads inside
  // the image.
  cx = std::min(cx, si.width());
  cy = std::min(cy, si.height());
  auto pixel = [&](int i, int j) {
    return reinterpret_cast<const std::uint32_t*>(si.constScanLine(j))[i];
  };
  // A pixel of the image proper: opaque for an icon, not white for a bitmap.
  auto foreground = [&](std::uint32_t p) {
    // An icon's soft edge has to be decided one way or the other for a flat shape, so alpha 128
    // and above counts as part of it.
    return icon ? ((p >> 24) & 0xFF) >= 128 : (p & 0xFFFFFF) != 0xFFFFFF;
  };
  PixelWriter out(*di);
  auto paintShape = [&](int ox, int oy, ColorRef c) {
    const std::uint32_t rgb = ToPixel(c);
    for (int j = 0; j < cy; ++j)
      for (int i = 0; i < cx; ++i)
        if (foreground(pixel(i, j))) out.Put(ox + i, oy + j, rgb);
  };
  if (flags & kDssDisabled) {
    // The light shape goes first, one pixel down and right, and the shadow over it, so light shows
    // only along the lower right edges. This branch comes before the mono one, so disabled wins
    // when both flags are set.
    paintShape(x + 1, y + 1, GetSysColor(kColorBtnHighlight));
    paintShape(x, y, GetSysColor(kColorBtnShadow));
    return true;
  }
  if (flags & kDssMono) {
    auto* brush = As<Brush>(hb, Kind::kBrush);
    // A missing or null brush paints the shape in colour 0, which is black.
    paintShape(x, y, brush && !brush->null ? brush->color : 0);
    return true;
  }
  for (int j = 0; j < cy; ++j) {
    for (int i = 0; i < cx; ++i) {
      const std::uint32_t p = pixel(i, j);
      if (!icon) {
        out.Put(x + i, y + j, p);
        continue;
      }
      const int a = (p >> 24) & 0xFF;
      // At reads the surface, so the bounds must be tested before it is called.
      if (a == 0 || !out.Inside(x + i, y + j)) continue;
      const std::uint32_t d = out.At(x + i, y + j);
      std::uint32_t mixed = 0;
      for (int shift : {0, 8, 16}) {
        // The icon's colours are multiplied by alpha here, so unlike in AlphaBlend they must not
        // be multiplied beforehand. Adding 127 rounds the quotient: 200 at alpha 128 over 100
        // gives (25600 + 12700 + 127) / 255 = 150.
        const int v = (((p >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
        mixed |= static_cast<std::uint32_t>(v) << shift;
      }
      out.Put(x + i, y + j, mixed);
    }
  }
  return true;
}

}  // namespace gdi
