/*
 * Wraps a GDI device context for painting off screen or into a context supplied by the caller.
 * Init sets up the bitmap, palette, colours and font; the drawing methods work on dc_, and the
 * blits move finished pixels to a target or, when none is named, to the parent kept from Init.
 * Objects found in the context before the first selection are remembered, so that Destroy can put
 * them back before deleting the stored ones. TransparentCopy is the shared colour-key step:
 * TransBlt, PaintBitmap and DisabledCopy go through it. PaintPicture and PaintDisabledPicture call
 * Init themselves when there is no context yet.
 */
#include "hookmenu/cMemDC.h"

#include <QImage>

#include <cmath>

#include "platform/gdi/System.h"

namespace zv {

using namespace gdi;

namespace {

// Colours travel as signed 64-bit values so that this marker differs from all 32-bit colours:
// 0xFFFFFFFF arrives as 4294967295, not as -1.
constexpr std::int64_t kNone = -1;

// Rebuilds a font description from what a context reports, so it works for fonts this class did
// not create. The size is the character height without internal leading: height 16, leading 3 and
// 96 pixels per inch give 13 * 72 / 96 = 9.75 points, which SetFont turns back into 13 pixels at
// the same resolution.
std::shared_ptr<ctlhost::StdFont> FontFromMetrics(const TextMetric& tm, const std::string& face) {
  auto f = std::make_shared<ctlhost::StdFont>();
  f->SetName(face.substr(0, 79));
  f->SetCharset(tm.tmCharSet);
  f->SetItalic(tm.tmItalic);
  f->SetStrikethrough(tm.tmStruckOut);
  f->SetUnderline(tm.tmUnderlined);
  f->SetWeight(tm.tmWeight);
  f->SetSize((tm.tmHeight - tm.tmInternalLeading) * 72.0 / tm.tmDigitizedAspectY);
  return f;
}

std::shared_ptr<ctlhost::StdFont> FontFromFace(const FontFace& face) {
  auto f = std::make_shared<ctlhost::StdFont>();
  f->SetName(face.name);
  f->SetWeight(face.bold ? 700 : 400);
  f->SetSize(face.points);
  return f;
}

}  // namespace

// Destroy also restores a handed context to its first pen, brush and font, so that context must
// still exist when this object goes.
cMemDC::~cMemDC() {
  Destroy();
}

// Returns the context, or 0 when no surface could be made. With existingDC the object only
// borrows: bitmap_ stays 0, so IsMemoryDC and Reuse answer false, and width and height merely set
// the area that Cls and the default sizes use.
HDC cMemDC::Init(int width, int height, HDC parentDC, HDC existingDC) {
  // A second Init starts afresh: what the first one selected is put back and freed before dc_ is
  // overwritten.
  if (IsCreated()) Destroy();
  width_ = width;
  height_ = height;
  const HDC parent = parentDC ? parentDC : GetScreenDC();
  if (existingDC) {
    dc_ = existingDC;
    ownDC_ = false;
  } else {
    const HDC dc = CreateCompatibleDC(parent);
    // Compatible with the parent's kind, not with the new context's 1 x 1 monochrome bitmap.
    const HBITMAP bitmap = dc ? CreateCompatibleBitmap(parent, width, height) : 0;
    if (!bitmap) {
      // A context without its surface is no memory context: nothing is kept.
      if (dc) DeleteDC(dc);
      if (!parentDC) ReleaseDC(parent);
      dc_ = 0;
      ownDC_ = false;
      width_ = 0;
      height_ = 0;
      return 0;
    }
    dc_ = dc;
    ownDC_ = true;
    bitmap_ = bitmap;
    bitmapWidth_ = width;
    bitmapHeight_ = height;
    // The context's initial bitmap is remembered because the own one must be selected out again
    // before it can be deleted or detached.
    prevBitmap_ = SelectObject(dc_, bitmap_);
  }
  // Only a parent in palette mode with 256 entries needs this. Otherwise palette_ stays 0, and
  // TransparentCopy and DisabledCopy make a halftone palette for themselves.
  if ((GetDeviceCaps(parent, kRasterCaps) & kRcPalette) &&
      GetDeviceCaps(parent, kSizePalette) == 256) {
    // The system palette's entries are the halftone palette's here.
    palette_ = CreateHalftonePalette(parent);
    prevPalette_ = SelectPalette(dc_, palette_, false);
    RealizePalette(dc_);
  }
  // Text drawn here looks as it would on the parent. The font is rebuilt from the parent's metrics
  // rather than shared by handle, so Destroy can delete it without touching the parent's own.
  if (parentDC) {
    SetBkColor(dc_, GetBkColor(parentDC));
    SetTextColor(dc_, GetTextColor(parentDC));
    SetBkMode(dc_, GetBkMode(parentDC));
    TextMetric tm;
    if (GetTextMetrics(parentDC, &tm)) {
      auto font = FontFromMetrics(tm, GetTextFace(parentDC));
      SetFont(font.get());
    }
    // Only the handle is kept, as the default partner of the blits; the caller must keep the
    // parent alive as long as blits rely on it.
    parentDC_ = parentDC;
  } else {
    ReleaseDC(parent);
    parentDC_ = 0;
  }
  return dc_;
}

bool cMemDC::Reuse(int width, int height) {
  // The test is against the bitmap's real size, not the size last used: a 200 x 50 bitmap reused
  // at 120 x 40 can go back to 200 x 50 later. Zero and negative sizes are refused, and after
  // DetachBitmap the stored size is 0, so all sizes are.
  if (!bitmap_ || width <= 0 || height <= 0 || width > bitmapWidth_ || height > bitmapHeight_)
    return false;
  width_ = width;
  height_ = height;
  return true;
}

// Works in two passes: first the remembered objects are selected back, then the stored ones are
// deleted. GDI does not delete an object properly while a context still has it selected, so the
// passes must not be merged. Calling it again is harmless because the handles are set to 0.
void cMemDC::Destroy() {
  if (!IsCreated()) {
    ownDC_ = false;
    return;
  }
  // A nonzero prevPen_ means that a pen of ours is selected; with 0 the context still has the one
  // it came with.
  if (prevPen_) {
    SelectObject(dc_, prevPen_);
    prevPen_ = 0;
  }
  if (prevBrush_) {
    SelectObject(dc_, prevBrush_);
    prevBrush_ = 0;
  }
  if (prevPalette_ || palette_) {
    SelectPalette(dc_, prevPalette_, false);
    RealizePalette(dc_);
    prevPalette_ = 0;
  }
  if (prevBitmap_) {
    SelectObject(dc_, prevBitmap_);
    prevBitmap_ = 0;
  }
  if (prevFont_) {
    SelectObject(dc_, prevFont_);
    prevFont_ = 0;
  }
  // All of these are out of the context by now. dotBrush_ can be a stock brush when DotBrush fell
  // back to one, and GDI lets a delete of a stock object pass without effect.
  for (Handle* h : {&pen_, &brush_, &dotBrush_, &dotBitmap_, &font_, &palette_}) {
    if (*h) DeleteObject(*h);
    *h = 0;
  }
  if (bitmap_) {
    DeleteObject(bitmap_);
    bitmap_ = 0;
  }
  bitmapWidth_ = 0;
  bitmapHeight_ = 0;
  // The context Init made goes also when DetachBitmap(0) left no bitmap behind; a handed one
  // stays and is still drawn into.
  if (ownDC_) {
    DeleteDC(dc_);
    dc_ = 0;
    ownDC_ = false;
  }
}

// Without a context the state getters give 0 and the setters do nothing, so a 0 here can mean
// black or no context.
std::uint32_t cMemDC::BackColor() const {
  return IsCreated() ? GetBkColor(dc_) : 0;
}
void cMemDC::SetBackColor(std::int64_t c) {
  if (IsCreated()) SetBkColor(dc_, static_cast<ColorRef>(TranslateColor(c)));
}
std::uint32_t cMemDC::ForeColor() const {
  return IsCreated() ? GetTextColor(dc_) : 0;
}
void cMemDC::SetForeColor(std::int64_t c) {
  if (IsCreated()) SetTextColor(dc_, static_cast<ColorRef>(TranslateColor(c)));
}
int cMemDC::BackStyle() const {
  return IsCreated() ? GetBkMode(dc_) : 0;
}
void cMemDC::SetBackStyle(int mode) {
  if (IsCreated()) SetBkMode(dc_, mode);
}
int cMemDC::DrawMode() const {
  return IsCreated() ? GetROP2(dc_) : 0;
}
void cMemDC::SetDrawMode(int mode) {
  if (IsCreated()) SetROP2(dc_, mode);
}

namespace {

// A pen or brush handed over: selected, the context's first one remembered, the replaced one
// deleted when it was the stored one (never the kept one, the dot brush).
void Assign(HDC dc, Handle handle, Handle& stored, Handle& previous, Handle keep) {
  // Traced from the start: pen A replaces the context's pen S, S becomes previous and is not
  // deleted since nothing was stored. Pen B then replaces A, which equals stored and is deleted,
  // while previous stays S. Handle 0 selects S again, deletes B and leaves stored and previous at
  // 0.
  HGDIOBJ replaced = 0;
  if (handle) {
    replaced = SelectObject(dc, handle);
    if (!previous) previous = replaced;
  } else if (previous) {
    replaced = SelectObject(dc, previous);
    previous = 0;
  }
  if (replaced && replaced == stored && replaced != keep) DeleteObject(replaced);
  stored = handle;
}

}  // namespace

// Takes ownership: the brush is deleted by a later SetBrush or by Destroy, so the caller must not
// delete it. The dot brush is exempt from the first, because DotBrush hands out the same handle
// again.
void cMemDC::SetBrush(HBRUSH brush) {
  if (IsCreated()) Assign(dc_, brush, brush_, prevBrush_, dotBrush_);
}

// Takes ownership as SetBrush does, with no exempt pen. Passing 0 brings back the context's first
// pen and frees the stored one.
void cMemDC::SetPen(HPEN pen) {
  if (IsCreated()) Assign(dc_, pen, pen_, prevPen_, 0);
}

// Made on the first call and kept until Destroy; the caller borrows the handle and must not delete
// it.
HBRUSH cMemDC::DotBrush() {
  if (dotBrush_) return dotBrush_;
  dotBitmap_ = CreateMonoBitmap(8, 8);
  if (QImage* image = BitmapImage(dotBitmap_)) {
    // Rows alternate 0xAA and 0x55: a set bit is white.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The leftmost pixel is the highest bit. 0xAA is 10101010, so row 0 is white at x = 0, 2,
        // 4, 6; 0x55 is 01010101, so row 1 is white at x = 1, 3, 5, 7. Together they form a
        // one-pixel checkerboard.
        const int byte = (y % 2 == 0) ? 0xAA : 0x55;
        const bool set = (byte >> (7 - x)) & 1;
        image->setPixel(x, y, set ? 0xFFFFFFFFu : 0xFF000000u);
      }
  }
  dotBrush_ = CreatePatternBrush(dotBitmap_);
  // The bitmap is only needed to make the brush, so dotBitmap_ is nonzero only within this method.
  DeleteObject(dotBitmap_);
  dotBitmap_ = 0;
  if (!dotBrush_) dotBrush_ = GetStockObject(kDkGrayBrush);
  return dotBrush_;
}

// Reads the context itself and not font_, so it also describes a font that was selected by someone
// else. The result is a new object; changing it does not change the context until it is passed to
// SetFont.
std::shared_ptr<ctlhost::StdFont> cMemDC::Font() const {
  if (!IsCreated()) return nullptr;
  TextMetric tm;
  if (!GetTextMetrics(dc_, &tm)) return nullptr;
  return FontFromMetrics(tm, GetTextFace(dc_));
}

// Copies the description into a font handle that this object owns. A null font leaves the present
// one in place.
void cMemDC::SetFont(const ctlhost::StdFont* font) {
  if (!IsCreated() || !font) return;
  LogFont lf;
  // A logical font's face name holds 32 characters including the closing zero, so longer names are
  // cut.
  lf.faceName = font->Name().substr(0, 31);
  lf.charSet = font->Charset();
  lf.italic = font->Italic();
  lf.strikeOut = font->Strikethrough();
  lf.underline = font->Underline();
  lf.weight = font->Weight();
  // A negative height asks GDI for character height without internal leading, matching
  // FontFromMetrics. The product is rounded first and the division by 72 then drops the fraction:
  // 10 points at 96 pixels per inch give 960 / 72 = 13.
  lf.height = -static_cast<int>(std::lround(font->Size() * GetDeviceCaps(dc_, kLogPixelsY)) / 72);
  // The old font must leave the context before it is deleted. Selecting prevFont_ here also makes
  // the SelectObject below return the context's first font again, not the deleted one.
  if (font_) {
    SelectObject(dc_, prevFont_);
    DeleteObject(font_);
  }
  font_ = CreateFontIndirect(lf);
  prevFont_ = SelectObject(dc_, font_);
}

int cMemDC::FontHeight() const {
  TextMetric tm;
  return IsCreated() && GetTextMetrics(dc_, &tm) ? tm.tmHeight : 0;
}

std::shared_ptr<ctlhost::StdFont> cMemDC::SystemMenuFont() {
  return FontFromFace(MenuFont());
}
std::shared_ptr<ctlhost::StdFont> cMemDC::SystemIconFont() {
  return FontFromFace(MenuFont());
}

int cMemDC::TextWidth(const std::string& text) const {
  int cx = 0;
  return IsCreated() && GetTextExtentPoint32(dc_, text, &cx, nullptr) ? cx : 0;
}

int cMemDC::TextHeight(const std::string& text) const {
  int cy = 0;
  return IsCreated() && GetTextExtentPoint32(dc_, text, nullptr, &cy) ? cy : 0;
}

std::int64_t cMemDC::TranslateColor(std::int64_t color) const {
  // The marker has to pass through unchanged, since masking it to 24 bits would turn it into
  // white.
  if (color == kNone) return kNone;
  return ResolveOleColor(static_cast<std::uint32_t>(color)) & 0xFFFFFF;
}

// Swaps reversed edges, unlike Rule, which reads a reversed edge as a request to reach the
// surface's border.
void cMemDC::NormalizeRect(int& left, int& top, int& right, int& bottom) {
  if (bottom < top) std::swap(top, bottom);
  if (right < left) std::swap(left, right);
}

namespace {

// A right edge left of the left one reaches to the surface's width; the same for the bottom.
Rect Rule(int l, int t, int r, int b, int w, int h) {
  // On a 100 x 50 surface, 10, 10, -1, -1 becomes 10, 10, 100, 50. Equal edges do not count as
  // reversed, so an empty rectangle stays empty.
  return {l, t, r < l ? w : r, b < t ? h : b};
}

}  // namespace

// Covers width_ x height_, which after Reuse can be less than the whole bitmap. With neither a
// colour nor a brush the old pixels stay.
void cMemDC::Cls(std::int64_t color, HBRUSH brush) {
  FillRect(0, 0, width_, height_, color, brush);
}

// The colour wins when both it and a brush are given. The brush is used for this call only and
// remains the caller's, unlike one given to Rectangle.
void cMemDC::FillRect(int l, int t, int r, int b, std::int64_t color, HBRUSH brush) {
  if (!IsCreated()) return;
  const Rect rect = Rule(l, t, r, b, width_, height_);
  if (color != kNone) {
    const HBRUSH solid = CreateSolidBrush(static_cast<ColorRef>(TranslateColor(color)));
    gdi::FillRect(dc_, rect, solid);
    DeleteObject(solid);
  } else if (brush) {
    gdi::FillRect(dc_, rect, brush);
  }
}

// Takes its edges as given: the reach to the surface's border that FillRect offers does not apply
// here.
void cMemDC::FrameRect(int l, int t, int r, int b, std::int64_t color, HBRUSH brush) {
  if (!IsCreated()) return;
  const Rect rect{l, t, r, b};
  if (color != kNone) {
    const HBRUSH solid = CreateSolidBrush(static_cast<ColorRef>(TranslateColor(color)));
    gdi::FrameRect(dc_, rect, solid);
    DeleteObject(solid);
  } else if (brush) {
    gdi::FrameRect(dc_, rect, brush);
  }
}

void cMemDC::Rectangle(int l, int t, int r, int b, std::int64_t fillColor, HBRUSH fillBrush,
                       std::int64_t outlineColor, HPEN outlinePen) {
  if (!IsCreated()) return;
  HBRUSH brush = fillColor != kNone
                     ? CreateSolidBrush(static_cast<ColorRef>(TranslateColor(fillColor)))
                     : fillBrush;
  HPEN pen = outlineColor != kNone
                 ? gdi::CreatePen(kPsSolid, 1, static_cast<ColorRef>(TranslateColor(outlineColor)))
                 : outlinePen;
  // Going through SetBrush and SetPen makes this object the owner of the handles, including those
  // the caller passed, and leaves them selected after the call. Where neither colour nor handle is
  // given, whatever is selected already fills or outlines.
  if (brush) SetBrush(brush);
  if (pen) SetPen(pen);
  const Rect rect = Rule(l, t, r, b, width_, height_);
  gdi::Rectangle(dc_, rect.left, rect.top, rect.right, rect.bottom);
}

void cMemDC::DrawEllipse(int l, int t, int r, int b, std::int64_t color, HPEN outline) {
  if (!IsCreated()) return;
  HPEN pen = color != kNone
                 ? gdi::CreatePen(kPsSolid, 1, static_cast<ColorRef>(TranslateColor(color)))
                 : outline;
  if (pen) SetPen(pen);
  const Rect rect = Rule(l, t, r, b, width_, height_);
  // The arc's start and end points are the same, which GDI takes as a full ellipse. An arc has no
  // interior, so the selected brush plays no part.
  gdi::Arc(dc_, rect.left, rect.top, rect.right, rect.bottom, rect.left, rect.top, rect.left,
           rect.top);
}

void cMemDC::DrawLine(int x1, int y1, int x2, int y2, std::int64_t color, HPEN pen) {
  if (!IsCreated()) return;
  const HPEN use = color != kNone
                       ? gdi::CreatePen(kPsSolid, 1, static_cast<ColorRef>(TranslateColor(color)))
                       : pen;
  // Always through Pen: 0 puts the context's first pen back.
  SetPen(use);
  // A negative x1 continues from the current position, and y1 is then ignored: after a line to
  // (10, 0), a call with -1, 0, 10, 5 draws from (10, 0) to (10, 5). GDI leaves out the end pixel
  // itself.
  if (x1 >= 0) MoveToEx(dc_, x1, y1);
  LineTo(dc_, x2, y2);
}

void cMemDC::DrawEdge(int l, int t, int r, int b, unsigned edge, unsigned flags) {
  if (!IsCreated()) return;
  // A local copy, so edges that the call adjusts are not reported back to the caller.
  Rect rect = Rule(l, t, r, b, width_, height_);
  gdi::DrawEdge(dc_, &rect, edge, flags);
}

void cMemDC::DrawFrameControl(int l, int t, int r, int b, unsigned type, unsigned state) {
  if (!IsCreated()) return;
  Rect rect = Rule(l, t, r, b, width_, height_);
  gdi::DrawFrameControl(dc_, &rect, type, state);
}

// The edges go in and out: what DrawTextEx leaves in the rectangle is written back, so a format
// that only measures gives the caller the text's size. Without a context they keep their values.
void cMemDC::DrawText(const std::string& text, int& l, int& t, int& r, int& b, unsigned format) {
  if (!IsCreated()) return;
  Rect rect{l, t, r, b};
  DrawTextParams params;
  DrawTextEx(dc_, text, &rect, format, &params);
  l = rect.left;
  t = rect.top;
  r = rect.right;
  b = rect.bottom;
}

void cMemDC::ExtTextOut(const std::string& text, int l, int t, int r, int b, int x, int y,
                        unsigned options) {
  if (!IsCreated()) return;
  const Rect rect{l, t, r, b};
  gdi::ExtTextOut(dc_, x, y, options, &rect, text);
}

void cMemDC::SetClipRect(int l, int t, int r, int b) {
  if (!IsCreated()) return;
  // A negative left edge is the signal to remove the clipping altogether; the other edges are not
  // looked at.
  if (l < 0) {
    SelectClipRgn(dc_, 0);
    return;
  }
  NormalizeRect(l, t, r, b);
  const HRGN region = CreateRectRgn(l, t, r, b);
  SelectClipRgn(dc_, region);
  // The context clips with its own copy of the region, so this one can be deleted at once.
  DeleteObject(region);
}

void cMemDC::FillGradient(int l, int t, int r, int b, std::int64_t first, std::int64_t second,
                          bool vertical) {
  // Vertex channels are 16 bits with the colour's byte above: the fill works in whole bytes.
  GradientFillRect(dc_, {l, t, r, b}, static_cast<ColorRef>(TranslateColor(first)),
                   static_cast<ColorRef>(TranslateColor(second)), vertical);
}

void cMemDC::SetPixel(int x, int y, std::int64_t color) {
  gdi::SetPixel(dc_, x, y, static_cast<ColorRef>(TranslateColor(color)));
}

std::uint32_t cMemDC::GetPixel(int x, int y) const {
  return gdi::GetPixel(dc_, x, y);
}

void cMemDC::SetDIBits(int x, int y, int w, int h, const std::vector<std::uint8_t>& bits,
                       std::uint32_t rop) {
  if (!IsCreated() || w <= 0 || h <= 0) return;
  // Rows of 24-bit pixels are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and
  // (15 + 3) & ~3 gives 16, so two rows take 32. A shorter buffer draws nothing, since the copy
  // would read past its end.
  const std::size_t need = static_cast<std::size_t>((w * 3 + 3) & ~3) * h;
  if (bits.size() < need) return;
  StretchDIBits24(dc_, x, y, w, h, 0, 0, w, h, bits.data(), w, h, rop);
}

// Copies out of this context. Target 0 means the parent given to Init, and a width or height of 0
// means the size in use, so the finished surface can be sent back with few arguments.
void cMemDC::BitBlt(HDC target, int x, int y, int w, int h, int sx, int sy, std::uint32_t rop) {
  if (!IsCreated()) return;
  if (!target) target = parentDC_;
  if (!w) w = width_;
  if (!h) h = height_;
  gdi::BitBlt(target, x, y, w, h, dc_, sx, sy, rop);
}

// The opposite direction of BitBlt: it fills this surface from the source, or from the parent when
// the source is 0, for instance to draw over what is already there.
void cMemDC::LoadBlt(HDC source, int sx, int sy, int x, int y, int w, int h, std::uint32_t rop) {
  if (!IsCreated()) return;
  if (!source) source = parentDC_;
  if (!w) w = width_;
  if (!h) h = height_;
  gdi::BitBlt(dc_, x, y, w, h, source, sx, sy, rop);
}

void cMemDC::StretchBlt(HDC target, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        std::uint32_t rop) {
  if (!IsCreated()) return;
  if (!target) target = parentDC_;
  if (!w) w = width_;
  if (!h) h = height_;
  // The source size defaults separately from the target's; leaving both at 0 copies without
  // scaling.
  if (!sw) sw = width_;
  if (!sh) sh = height_;
  gdi::StretchBlt(target, x, y, w, h, dc_, sx, sy, sw, sh, rop);
}

// A mask of -1 does not switch the colour key off here: it is cast to 0xFFFFFFFF, and
// TransparentCopy keeps the low 24 bits, so white is left out.
void cMemDC::TransBlt(HDC target, int x, int y, int w, int h, int sx, int sy, std::int64_t mask) {
  if (!IsCreated()) return;
  if (!target) target = parentDC_;
  if (!w) w = width_;
  if (!h) h = height_;
  TransparentCopy(target, x, y, w, h, dc_, sx, sy, static_cast<std::uint32_t>(TranslateColor(mask)),
                  palette_);
}

void cMemDC::DisabledBlt(HDC target, int x, int y, int w, int h, int sx, int sy, std::int64_t mask,
                         std::int64_t highlight, std::int64_t shadow) {
  if (!IsCreated()) return;
  if (!target) target = parentDC_;
  if (!w) w = width_;
  if (!h) h = height_;
  DisabledCopy(target, x, y, w, h, dc_, sx, sy, static_cast<std::uint32_t>(TranslateColor(mask)),
               static_cast<std::uint32_t>(TranslateColor(highlight)),
               static_cast<std::uint32_t>(TranslateColor(shadow)), palette_);
}

void cMemDC::PaintBitmap(HBITMAP bitmap, int x, int y, int w, int h, int sx, int sy,
                         std::uint32_t rop, std::int64_t mask) {
  if (!IsCreated()) return;
  // A blit needs a context as its source, so the bitmap is selected into a temporary one. It must
  // not be selected elsewhere at that time, as GDI allows a bitmap in one context only.
  const HDC temp = CreateCompatibleDC(dc_);
  const HGDIOBJ old = SelectObject(temp, bitmap);
  // With a mask colour the raster operation is not used; TransparentCopy has its own fixed steps.
  if (mask == kNone) {
    gdi::BitBlt(dc_, x, y, w, h, temp, sx, sy, rop);
  } else {
    TransparentCopy(dc_, x, y, w, h, temp, sx, sy, static_cast<std::uint32_t>(TranslateColor(mask)),
                    palette_);
  }
  // The bitmap is released from the temporary context but not deleted: it stays the caller's.
  if (old) SelectObject(temp, old);
  DeleteDC(temp);
}

namespace {}  // namespace

HICON cMemDC::PictureIcon(const ctlhost::StdPicture& picture) {
  const QImage argb = picture.Image().convertToFormat(QImage::Format_ARGB32);
  QImage color(argb.size(), QImage::Format_RGB32);
  QImage mask(argb.size(), QImage::Format_RGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = argb.pixel(x, y);
      // An icon mask knows only clear or opaque, so alpha is cut in the middle: 127 is clear, 128
      // is opaque and loses its partial transparency.
      const bool clear = qAlpha(p) < 128;
      // Clear pixels must be black because an icon's colours are combined with the background
      // after masking; any other value would show through.
      color.setPixel(x, y, clear ? 0xFF000000u : (p | 0xFF000000u));
      mask.setPixel(x, y, clear ? 0xFFFFFFFFu : 0xFF000000u);
    }
  const HBITMAP c = CreateBitmapFromImage(color);
  const HBITMAP m = CreateMonoBitmap(mask.width(), mask.height());
  if (QImage* mi = BitmapImage(m)) *mi = mask;
  IconInfo info;
  info.mask = m;
  info.color = c;
  const HICON icon = CreateIconIndirect(info);
  // The icon holds its own copies of both bitmaps, so they are freed here. The icon itself passes
  // to the caller, who must destroy it.
  DeleteObject(c);
  DeleteObject(m);
  return icon;
}

namespace {

// Picture sizes come in hundredths of a millimetre, 2540 to the inch, and an inch has 1440 twips.
// With 15 twips per pixel, 1270 becomes 720 twips and then 48 pixels.
int PicturePixels(long himetric) {
  // value x 1440 / 2540 / twips per pixel, rounded half to even.
  return static_cast<int>(std::nearbyint(himetric * 1440.0 / 2540.0 / kTwipsPerPixel));
}

}  // namespace

void cMemDC::PaintPicture(const ctlhost::Picture& picture, int x, int y, int w, int h, int sx,
                          int sy, std::uint32_t rop, std::int64_t mask) {
  if (!picture) return;
  // Without a context a memory surface of the picture's own size is made, so a picture can be
  // loaded with no Init before it.
  if (!IsCreated()) Init(PicturePixels(picture->Width()), PicturePixels(picture->Height()));
  if (!w) w = PicturePixels(picture->Width());
  if (!h) h = PicturePixels(picture->Height());
  // -1 comes through unchanged, which lets PaintBitmap still tell a plain copy from a masked one.
  mask = TranslateColor(mask);
  switch (picture->type()) {
    case ctlhost::StdPicture::kBitmap:
      PaintBitmap(picture->Handle(), x, y, w, h, sx, sy, rop, mask);
      break;
    // The icon carries its transparency in its own mask, so the mask colour, source offset and
    // raster operation apply to bitmaps only.
    case ctlhost::StdPicture::kIcon: {
      const HICON icon = PictureIcon(*picture);
      DrawIconEx(dc_, x, y, icon, w, h, 0, 0, kDiNormal);
      DestroyIcon(icon);
      break;
    }
    case ctlhost::StdPicture::kMetafile:
    case ctlhost::StdPicture::kEnhMetafile:
      PlayEnhMetaFile(dc_, 0, {x, y, x + w, y + h});  // metafiles hold no drawing here
      break;
    default:
      break;
  }
}

void cMemDC::PaintDisabledPicture(const ctlhost::Picture& picture, int x, int y, int w, int h,
                                  int sx, int sy, std::int64_t mask, std::int64_t highlight,
                                  std::int64_t shadow) {
  if (!picture) return;
  if (!IsCreated()) Init(PicturePixels(picture->Width()), PicturePixels(picture->Height()));
  if (!w) w = PicturePixels(picture->Width());
  if (!h) h = PicturePixels(picture->Height());
  // The picture is painted over a ground of the mask colour, so the clear parts of an icon take
  // that colour and DisabledCopy leaves them out. The temporary surface frees itself on return.
  cMemDC temp;
  temp.Init(w, h);
  temp.Cls(mask);
  temp.PaintPicture(picture, 0, 0, w, h, sx, sy, kSrcCopy, kNone);
  DisabledCopy(dc_, x, y, w, h, temp.hDC(), 0, 0, static_cast<std::uint32_t>(TranslateColor(mask)),
               static_cast<std::uint32_t>(TranslateColor(highlight)),
               static_cast<std::uint32_t>(TranslateColor(shadow)), 0);
}

// Hands the drawn bitmap to the caller, who then owns it; the result is 0 when there was none. A
// new bitmap is selected in its place and belongs to this object, so Destroy deletes it. width_
// and height_ stay as they were.
HBITMAP cMemDC::DetachBitmap(HBITMAP newBitmap) {
  HBITMAP result = 0;
  if (bitmap_) {
    // Selecting the first bitmap returns the one that was selected, and also frees it from the
    // context so that the caller can select it elsewhere.
    result = SelectObject(dc_, prevBitmap_);
    prevBitmap_ = 0;
  }
  if (newBitmap) prevBitmap_ = SelectObject(dc_, newBitmap);
  bitmap_ = newBitmap;
  // A handed bitmap's size is not known here: it is not used again at another size.
  bitmapWidth_ = 0;
  bitmapHeight_ = 0;
  return result;
}

// Takes a copy of the area in use, so later drawing does not alter the picture, and after Reuse
// the unused rest of the bitmap is left out.
ctlhost::Picture cMemDC::Image() const {
  if (!IsCreated()) return nullptr;
  const HBITMAP copy = CreateCompatibleBitmap(dc_, width_, height_);
  const HDC temp = CreateCompatibleDC(dc_);
  const HGDIOBJ old = SelectObject(temp, copy);
  gdi::BitBlt(temp, 0, 0, width_, height_, dc_, 0, 0, kSrcCopy);
  SelectObject(temp, old);
  DeleteDC(temp);
  return BitmapToPicture(copy, 0);
}

ctlhost::Picture cMemDC::ExtractIcon(std::uint32_t maskColor) const {
  if (!IsCreated()) return nullptr;
  const HDC screen = GetScreenDC();
  const HDC maskDC = CreateCompatibleDC(screen);
  const HDC imageDC = CreateCompatibleDC(dc_);
  const HBITMAP maskBitmap = CreateMonoBitmap(width_, height_);
  const HBITMAP imageBitmap = CreateCompatibleBitmap(dc_, width_, height_);
  const HGDIOBJ oldMask = SelectObject(maskDC, maskBitmap);
  const HGDIOBJ oldImage = SelectObject(imageDC, imageBitmap);
  gdi::BitBlt(imageDC, 0, 0, width_, height_, dc_, 0, 0, kSrcCopy);
  // An RGB value as given, not an OLE colour.
  SetBkColor(imageDC, maskColor);
  SetTextColor(imageDC, 0xFFFFFF);
  // Copying colour to one bit sets the bits whose pixel equals the source's background colour, so
  // maskColor pixels become 1, which means clear in an icon mask.
  gdi::BitBlt(maskDC, 0, 0, width_, height_, imageDC, 0, 0, kSrcCopy);
  // Set mask bits take the background colour, black: the clear pixels go black.
  SetBkColor(imageDC, 0);
  // The bits now expand to black for 1 and to the white text colour for 0. ANDing keeps an opaque
  // 0x3366CC as it is and turns a clear pixel into 0.
  gdi::BitBlt(imageDC, 0, 0, width_, height_, maskDC, 0, 0, kSrcAnd);
  SelectObject(maskDC, oldMask);
  SelectObject(imageDC, oldImage);
  IconInfo info;
  info.mask = maskBitmap;
  info.color = imageBitmap;
  const HICON icon = CreateIconIndirect(info);
  DeleteObject(maskBitmap);
  DeleteObject(imageBitmap);
  DeleteDC(maskDC);
  DeleteDC(imageDC);
  ReleaseDC(screen);
  // IconToPicture builds an image of its own, so the icon can be destroyed right after it.
  auto picture = IconToPicture(icon);
  DestroyIcon(icon);
  return picture;
}

ctlhost::Picture cMemDC::BitmapToPicture(HBITMAP bitmap, HPALETTE palette) {
  if (!bitmap) return nullptr;
  return ctlhost::StdPicture::FromBitmap(bitmap, palette);
}

ctlhost::Picture cMemDC::IconToPicture(HICON icon) {
  IconInfo info;
  if (!icon || !GetIconInfo(icon, &info)) return nullptr;
  // Works on a converted copy, since clear pixels need an alpha channel: those set in the mask
  // become fully transparent below.
  QImage color = BitmapImage(info.color)->convertToFormat(QImage::Format_ARGB32);
  const QImage* mask = BitmapImage(info.mask);
  for (int y = 0; y < color.height(); ++y)
    for (int x = 0; x < color.width(); ++x)
      if (mask && (mask->pixel(x, y) & 0xFFFFFF)) color.setPixel(x, y, 0);
  // GetIconInfo makes new bitmaps for its caller, so they must be deleted here; the icon stays the
  // caller's.
  DeleteObject(info.color);
  DeleteObject(info.mask);
  return ctlhost::StdPicture::FromImage(color, ctlhost::StdPicture::kIcon);
}

// The caller owns the new pen until it is passed to SetPen, which takes it over. The same goes for
// CreateBrush and SetBrush.
HPEN cMemDC::CreatePen(std::int64_t color, int style, int width) const {
  return gdi::CreatePen(style, width, static_cast<ColorRef>(TranslateColor(color)));
}

HBRUSH cMemDC::CreateBrush(std::int64_t color, int style, int hatch) const {
  return CreateBrushIndirect({style, static_cast<ColorRef>(TranslateColor(color)), hatch});
}

// Copies the source over the target except where it has the mask colour. The result is put
// together off screen and reaches the target in one blit, so no half-finished state is seen there.
void cMemDC::TransparentCopy(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy,
                             std::uint32_t maskColor, HPALETTE palette) {
  const HDC screen = GetScreenDC();
  const HPALETTE halftone = palette ? 0 : CreateHalftonePalette(screen);
  const HPALETTE pal = palette ? palette : halftone;
  // The halftone palette maps each colour to itself here.
  const ColorRef mask = maskColor & 0xFFFFFF;
  // Work copy of the target.
  const HDC work = CreateCompatibleDC(screen);
  const HBITMAP workBitmap = CreateCompatibleBitmap(screen, w, h);
  const HGDIOBJ oldWork = SelectObject(work, workBitmap);
  const HPALETTE oldWorkPal = SelectPalette(work, pal, true);
  RealizePalette(work);
  gdi::BitBlt(work, 0, 0, w, h, target, x, y, kSrcCopy);
  // Copy of the source.
  const HDC src = CreateCompatibleDC(screen);
  const HBITMAP srcBitmap = CreateCompatibleBitmap(screen, w, h);
  const HGDIOBJ oldSrc = SelectObject(src, srcBitmap);
  const HPALETTE oldSrcPal = SelectPalette(src, pal, true);
  RealizePalette(src);
  // A one-bit source expands into the destination's text and background colours. Taking them over
  // from the source lets DisabledCopy pass a monochrome shape and choose its colours through that
  // context.
  SetBkColor(src, GetBkColor(source));
  SetTextColor(src, GetTextColor(source));
  gdi::BitBlt(src, 0, 0, w, h, source, sx, sy, kSrcCopy);
  // Mask: the mask colour's pixels become 1.
  const HDC maskDC = CreateCompatibleDC(screen);
  const HBITMAP maskBitmap = CreateMonoBitmap(w, h);
  const HGDIOBJ oldMask = SelectObject(maskDC, maskBitmap);
  // The background colour decides which pixels become 1 in the one-bit copy, so it must be set
  // before the blit and after the source has been copied.
  SetBkColor(src, mask);
  SetTextColor(src, 0xFFFFFF);
  gdi::BitBlt(maskDC, 0, 0, w, h, src, 0, 0, kSrcCopy);
  // The source copy goes black where the mask is set.
  SetTextColor(src, 0);
  SetBkColor(src, 0xFFFFFF);
  gdi::BitBlt(src, 0, 0, w, h, maskDC, 0, 0, kDSna);
  // The work copy goes black where the source is opaque.
  gdi::BitBlt(work, 0, 0, w, h, maskDC, 0, 0, kSrcAnd);
  // ORing joins the halves, since one side is always 0. At a clear pixel the work copy has the
  // target's T and the source copy 0, giving T; at an opaque one the work copy has 0 and the
  // source copy S, giving S.
  gdi::BitBlt(work, 0, 0, w, h, src, 0, 0, kSrcPaint);
  gdi::BitBlt(target, x, y, w, h, work, 0, 0, kSrcCopy);
  SelectObject(work, oldWork);
  SelectObject(src, oldSrc);
  SelectObject(maskDC, oldMask);
  DeleteObject(workBitmap);
  DeleteObject(srcBitmap);
  DeleteObject(maskBitmap);
  SelectPalette(work, oldWorkPal, true);
  RealizePalette(work);
  SelectPalette(src, oldSrcPal, true);
  RealizePalette(src);
  DeleteDC(work);
  DeleteDC(src);
  DeleteDC(maskDC);
  ReleaseDC(screen);
  // Only a palette made here is deleted; one that was passed in belongs to the caller.
  if (halftone) DeleteObject(halftone);
}

// Reduces the source to a one-bit shape, then draws that shape twice with TransparentCopy, once in
// each colour, to get the embossed look. The source's own colours do not reach the target.
void cMemDC::DisabledCopy(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy,
                          std::uint32_t maskColor, std::uint32_t highlight, std::uint32_t shadow,
                          HPALETTE palette) {
  const HDC screen = GetScreenDC();
  const HPALETTE halftone = palette ? 0 : CreateHalftonePalette(screen);
  const HPALETTE pal = palette ? palette : halftone;
  shadow &= 0xFFFFFF;
  highlight &= 0xFFFFFF;
  // The shape as one bit a pixel: black (0) for the image, white (1) for the rest.
  const ColorRef table[2] = {0x000000, 0xFFFFFF};
  // The negative height makes the rows run from the top down, as in the DIB format.
  const HBITMAP dib = CreateDIBSection1(w, -h, table);
  const HDC dibDC = CreateCompatibleDC(screen);
  const HGDIOBJ oldDib = SelectObject(dibDC, dib);
  const ColorRef white = 0xFFFFFF;
  const ColorRef mask = maskColor & 0xFFFFFF;
  // With a white mask the clear pixels are already white, as the shape needs them. For another
  // mask colour the source is first laid over a white ground, so that its clear pixels become
  // white too.
  if (mask == white) {
    gdi::BitBlt(dibDC, 0, 0, w, h, source, sx, sy, kSrcCopy);
  } else {
    const HDC work = CreateCompatibleDC(screen);
    const HBITMAP workBitmap = CreateCompatibleBitmap(screen, w, h);
    const HGDIOBJ oldWork = SelectObject(work, workBitmap);
    const HPALETTE oldPal = SelectPalette(work, pal, true);
    RealizePalette(work);
    const HBRUSH whiteBrush = CreateSolidBrush(white);
    gdi::FillRect(work, {0, 0, w, h}, whiteBrush);
    DeleteObject(whiteBrush);
    TransparentCopy(work, 0, 0, w, h, source, sx, sy, mask, pal);
    gdi::BitBlt(dibDC, 0, 0, w, h, work, 0, 0, kSrcCopy);
    SelectPalette(work, oldPal, true);
    RealizePalette(work);
    SelectObject(work, oldWork);
    DeleteObject(workBitmap);
    DeleteDC(work);
  }
  // The result starts as the target's pixels.
  const HDC result = CreateCompatibleDC(screen);
  const HBITMAP resultBitmap = CreateCompatibleBitmap(screen, w, h);
  const HGDIOBJ oldResult = SelectObject(result, resultBitmap);
  const HPALETTE oldResultPal = SelectPalette(result, pal, true);
  RealizePalette(result);
  gdi::BitBlt(result, 0, 0, w, h, target, x, y, kSrcCopy);
  // A key colour that is neither of the two drawing colours.
  ColorRef key = 0x000000;
  // Three candidates against two colours leave at least one free. White and 0x808080 give key
  // 0x000000; highlight 0x000000 with shadow 0x0000FF gives 0xFF0000. A key equal to a drawing
  // colour would make that drawing vanish.
  for (ColorRef c : {0x000000u, 0x0000FFu, 0xFF0000u}) {
    if (c != highlight && c != shadow) {
      key = c;
      break;
    }
  }
  // Turned round: the shape reads white now, the rest black.
  const ColorRef swapped[2] = {0xFFFFFF, 0x000000};
  SetDIBColorTable(dibDC, 0, 2, swapped);
  const HDC mono = CreateCompatibleDC(screen);
  const HBITMAP monoBitmap = CreateMonoBitmap(w, h);
  const HGDIOBJ oldMono = SelectObject(mono, monoBitmap);
  // TransparentCopy reads these two colours from its source: the shape's 1 bits come out in the
  // highlight colour and the 0 bits in the key colour, which is then left out.
  SetBkColor(mono, highlight);
  SetTextColor(mono, key);
  const HPALETTE oldMonoPal = SelectPalette(mono, pal, true);
  RealizePalette(mono);
  gdi::BitBlt(mono, 0, 0, w, h, dibDC, 0, 0, kSrcCopy);
  // The shape in the highlight colour one pixel right and down, then in the shadow colour.
  TransparentCopy(result, 1, 1, w, h, mono, 0, 0, key, pal);
  SetBkColor(mono, shadow);
  gdi::BitBlt(mono, 0, 0, w, h, dibDC, 0, 0, kSrcCopy);
  // The shadow goes on last and covers the highlight where they overlap. A shape pixel at (4, 4)
  // puts highlight at (5, 5) and shadow at (4, 4), so the highlight stays visible only along right
  // and lower edges.
  TransparentCopy(result, 0, 0, w, h, mono, 0, 0, key, pal);
  gdi::BitBlt(target, x, y, w, h, result, 0, 0, kSrcCopy);
  SelectPalette(result, oldResultPal, true);
  RealizePalette(result);
  SelectPalette(mono, oldMonoPal, true);
  RealizePalette(mono);
  SelectObject(dibDC, oldDib);
  SelectObject(result, oldResult);
  SelectObject(mono, oldMono);
  DeleteObject(dib);
  DeleteObject(resultBitmap);
  DeleteObject(monoBitmap);
  DeleteDC(dibDC);
  DeleteDC(result);
  DeleteDC(mono);
  ReleaseDC(screen);
  if (halftone) DeleteObject(halftone);
}

}  // namespace zv
