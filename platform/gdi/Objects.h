#pragma once
// The objects behind the handles, shared by the files of the layer (not for its users).

#include <QFont>
#include <QImage>
#include <QRegion>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi::detail {

enum class Kind { kPen, kBrush, kBitmap, kRegion, kFont, kPalette, kDC, kIcon };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int selected = 0;  // contexts holding it
};

struct Pen : Object {
  Pen() : Object(Kind::kPen) {}
  int style = kPsSolid;
  int width = 1;
  ColorRef color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::kBrush) {}
  ColorRef color = 0;
  bool null = false;
  QImage pattern;  // 8 x 8; null for a solid brush
  bool monoPattern = false;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::kBitmap) {}
  QImage own;
  QImage* external = nullptr;  // an image context's borrowed image
  bool mono = false;
  bool icon = false;
  // A 1-bit section: the image holds each bit as black or white, the table its colours.
  bool dib1 = false;
  std::uint32_t table[2] = {0, 0xFFFFFF};
  QImage& image() { return external ? *external : own; }
};

struct Region : Object {
  Region() : Object(Kind::kRegion) {}
  QRegion region;
};

struct Font : Object {
  Font() : Object(Kind::kFont) {}
  QFont font;
  int escapement = 0;
  std::string face;  // the name asked for, when made from a LOGFONT
};

struct Palette : Object {
  Palette() : Object(Kind::kPalette) {}
  std::vector<std::uint32_t> entries;
};

struct Icon : Object {
  Icon() : Object(Kind::kIcon) {}
  QImage color;  // RGB32
  QImage mask;   // white where the destination shows through
  int hotX = 0;
  int hotY = 0;
};

struct DC : Object {
  DC() : Object(Kind::kDC) {}
  HBITMAP bitmap = 0;
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HPALETTE palette = 0;
  HBITMAP ownBitmap = 0;  // an image context's own bitmap object, freed with it
  Point pos;
  ColorRef text = 0;
  ColorRef bk = 0xFFFFFF;
  int bkMode = kOpaque;
  int rop2 = kR2CopyPen;
  Point org;  // viewport origin
  bool clipped = false;
  QRegion clip;  // device units
  bool screen = false;
};

// Keeps the pixels outside a context's clip region as they were before one drawing call.
class ClipScope {
 public:
  explicit ClipScope(DC* dc);
  ~ClipScope();
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  QImage* image_ = nullptr;
  QImage saved_;
  QRegion keep_;
};

// A colour in a 1-bit section's table: the nearer entry (the first on a tie).
inline int NearerEntry(const std::uint32_t table[2], std::uint32_t rgb) {
  auto dist = [](std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) {
      const int x = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
      d += x * x;
    }
    return d;
  };
  return dist(rgb, table[1]) < dist(rgb, table[0]) ? 1 : 0;
}
Bitmap* SelectedBitmap(DC* dc);

// StretchBlt with its row-at-a-time paths on or off (off: every pixel through the loop, which
// the tests hold the fast paths to).
bool StretchBltAs(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh,
                  std::uint32_t rop, bool fast);
// DrawTextEx with its path for plain one-line text on or off (off: every text laid out by
// QPainter, which the tests hold the fast path to).
int DrawTextExAs(HDC h, const std::string& text, Rect* rect, unsigned format,
                 const DrawTextParams* params, bool fast);

// Objects sit in cells; a handle is the cell's number with the cell's generation above it,
// so a handle of a deleted object finds nothing even after its cell holds another object
// (until the generation wraps, after 2048 reuses of one cell, as the platform reuses handles).
constexpr Handle kIndexBits = 20;
constexpr Handle kIndexMask = (1u << kIndexBits) - 1;
constexpr Handle kGenerationMask = 0x7FF;

struct HandleTable {
  struct Cell {
    std::unique_ptr<Object> object;
    Handle generation = 0;
  };
  std::vector<Cell> cells;  // cell 0 stays empty: no handle is 0
  std::vector<Handle> free;
  std::size_t live = 0;
  Handle stock[18] = {};
  Handle monoStock = 0;
};
// Constant-initialised, so it is there before any other object's constructor runs.
extern constinit HandleTable gHandles;

// Every drawing call looks its handles up: kept inline.
inline Object* Find(Handle h) {
  const Handle index = h & kIndexMask;
  if (index == 0 || index >= gHandles.cells.size()) return nullptr;
  const HandleTable::Cell& cell = gHandles.cells[index];
  return cell.generation == (h >> kIndexBits) ? cell.object.get() : nullptr;
}
template <class T>
T* As(Handle h, Kind k) {
  Object* o = Find(h);
  return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
inline DC* AsDC(HDC h) {
  return As<DC>(h, Kind::kDC);
}
Handle Add(std::unique_ptr<Object> object);

// The surface of a context: the image of its selected bitmap, or null.
QImage* Surface(DC* dc);
bool IsMono(DC* dc);

// Pixels as colour values; alpha kept as the image holds it.
inline std::uint32_t ToPixel(ColorRef c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline ColorRef FromPixel(std::uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
// Stores the colour bits of a pixel: an opaque image keeps alpha 0xFF, an image with alpha
// gets 0 as the platform's drawing writes into a 32-bit section.
void Put(QImage& image, int x, int y, std::uint32_t rgb);

// The same for many pixels of one image: the image is asked for its layout once.
class PixelWriter {
 public:
  explicit PixelWriter(QImage& image)
      : bits_(image.bits()),
        stride_(image.bytesPerLine()),
        width_(image.width()),
        height_(image.height()),
        opaque_(image.hasAlphaChannel() ? 0u : 0xFF000000u) {}
  void Put(int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    reinterpret_cast<std::uint32_t*>(bits_ + y * stride_)[x] = (rgb & 0xFFFFFF) | opaque_;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // A pixel inside the image.
  std::uint32_t At(int x, int y) const {
    return reinterpret_cast<const std::uint32_t*>(bits_ + y * stride_)[x];
  }
  // Pixels x0 .. x1 - 1 of row y.
  void Span(int x0, int x1, int y, std::uint32_t rgb) {
    if (y < 0 || y >= height_) return;
    x0 = x0 < 0 ? 0 : x0;
    x1 = x1 > width_ ? width_ : x1;
    auto* line = reinterpret_cast<std::uint32_t*>(bits_ + y * stride_);
    const std::uint32_t v = (rgb & 0xFFFFFF) | opaque_;
    int x = x0;
#ifdef __SSE2__
    // Rows are the bulk of every face: four pixels a store.
    const __m128i four = _mm_set1_epi32(static_cast<int>(v));
    for (; x + 4 <= x1; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), four);
#endif
    for (; x < x1; ++x) line[x] = v;
  }

 private:
  uchar* bits_;
  qsizetype stride_;
  int width_;
  int height_;
  std::uint32_t opaque_;
};

}  // namespace gdi::detail
