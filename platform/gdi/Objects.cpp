// The handle table, contexts and objects.
#include <QImage>

#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/System.h"

namespace gdi {

namespace detail {

// Every pen, brush, font, bitmap, region, icon, palette and context lives in this one table as an
// owned object, and callers hold only numbers that are looked up again on each call. A number
// joins a cell index with the cell's generation, so a number kept after its object is gone stops
// matching. Contexts refer to what is selected into them by number too, and each object's count of
// selections decides whether it may be deleted. Drawing reaches pixels through the context's
// selected bitmap, which either owns its image or borrows one. Stock objects are made together on
// first demand.
constinit HandleTable gHandles;

namespace {

using Table = HandleTable;

Table& T() {
  return gHandles;
}

// Add counts the object as live, so the count is taken back here: stock objects must not show up
// in LiveObjectCount.
Handle AddStock(std::unique_ptr<Object> o) {
  o->stock = true;
  Handle h = Add(std::move(o));
  --T().live;
  return h;
}

void MakeStock() {
  Table& t = T();
  // The black pen's slot stands for the whole set, since everything below is made in one go.
  if (t.stock[kBlackPen]) return;
  auto brush = [](ColorRef c, bool null) {
    auto b = std::make_unique<Brush>();
    b->color = c;
    b->null = null;
    return b;
  };
  auto pen = [](ColorRef c, int style) {
    auto p = std::make_unique<Pen>();
    p->color = c;
    p->style = style;
    return p;
  };
  t.stock[kWhiteBrush] = AddStock(brush(0xFFFFFF, false));
  t.stock[kBlackBrush] = AddStock(brush(0, false));
  t.stock[kDkGrayBrush] = AddStock(brush(0x404040, false));
  t.stock[kNullBrush] = AddStock(brush(0, true));
  t.stock[kWhitePen] = AddStock(pen(0xFFFFFF, kPsSolid));
  t.stock[kBlackPen] = AddStock(pen(0, kPsSolid));
  t.stock[kNullPen] = AddStock(pen(0, kPsNull));
  auto font = std::make_unique<Font>();
  font->font = MakeFont("MS Sans Serif", 8);
  t.stock[kSystemFont] = AddStock(std::move(font));
  auto gui = std::make_unique<Font>();
  gui->font = MakeFont("Tahoma", 8);
  t.stock[kDefaultGuiFont] = AddStock(std::move(gui));
  // The 1 x 1 bitmap that new memory contexts start with. It has no stock index, so it is kept in
  // a field of its own.
  auto mono = std::make_unique<Bitmap>();
  mono->own = QImage(1, 1, QImage::Format_RGB32);
  mono->own.fill(0xFF000000u);
  mono->mono = true;
  t.monoStock = AddStock(std::move(mono));
}

}  // namespace

// Takes ownership and returns the new number, reusing the most recently freed cell before growing
// the table. Returns 0, and the object is destroyed, when the index no longer fits its bits.
Handle Add(std::unique_ptr<Object> object) {
  Table& t = T();
  Handle index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    // Cell 0 is a placeholder that is never handed out, which leaves the number 0 free to mean "no
    // object".
    if (t.cells.empty()) t.cells.emplace_back();
    index = static_cast<Handle>(t.cells.size());
    if (index > kIndexMask) return 0;
    t.cells.emplace_back();
  }
  Table::Cell& cell = t.cells[index];
  cell.object = std::move(object);
  ++t.live;
  // The generation sits above the index bits. The object itself stays at its address when the
  // table grows, because the cell holds only a pointer to it.
  return cell.generation << kIndexBits | index;
}

// Frees the object whatever its selection count; the checks on stock and selected objects are in
// DeleteObject. A stale or unknown number is ignored, so removing twice does nothing.
void Remove(Handle h) {
  if (!Find(h)) return;
  Table& t = T();
  const Handle index = h & kIndexMask;
  Table::Cell& cell = t.cells[index];
  std::unique_ptr<Object> gone = std::move(cell.object);
  // Changing the generation before the cell is offered for reuse makes old numbers for it fail in
  // Find, even once another object has moved in.
  cell.generation = (cell.generation + 1) & kGenerationMask;
  t.free.push_back(index);
  --t.live;
  gone.reset();  // with the table in order, in case freeing it frees others
}

std::size_t Live() {
  return T().live;
}

Handle Stock(int index) {
  MakeStock();
  // The highest stock index is 17, the default GUI font, hence 18 slots.
  if (index < 0 || index >= 18) return 0;
  return T().stock[index];
}

Handle MonoStock() {
  MakeStock();
  return T().monoStock;
}

// Null when there is no context, no bitmap, or a bitmap whose image is null, so callers need just
// this one test before drawing.
QImage* Surface(DC* dc) {
  auto* bitmap = dc ? As<Bitmap>(dc->bitmap, Kind::kBitmap) : nullptr;
  if (!bitmap) return nullptr;
  QImage& image = bitmap->image();
  return image.isNull() ? nullptr : &image;
}

bool IsMono(DC* dc) {
  auto* bitmap = dc ? As<Bitmap>(dc->bitmap, Kind::kBitmap) : nullptr;
  return bitmap && bitmap->mono;
}

Bitmap* SelectedBitmap(DC* dc) {
  return dc ? As<Bitmap>(dc->bitmap, Kind::kBitmap) : nullptr;
}

// Clips by repair: drawing inside the scope may paint anywhere, and the destructor then puts back
// the pixels outside the clip region. The surface must stay in place until the scope ends, since a
// pointer to it is kept.
ClipScope::ClipScope(DC* dc) {
  if (!dc || !dc->clipped) return;
  image_ = Surface(dc);
  if (!image_) return;
  // What must be restored is the surface minus the clip. If nothing is left, the clip covers the
  // whole surface and the copy is saved by clearing image_, which also turns the destructor into a
  // no-op.
  keep_ = QRegion(image_->rect()).subtracted(dc->clip);
  if (keep_.isEmpty()) {
    image_ = nullptr;
    return;
  }
  saved_ = image_->copy();
}

ClipScope::~ClipScope() {
  if (!image_) return;
  for (const QRect& r : keep_) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(saved_.constScanLine(y));
      auto* to = reinterpret_cast<std::uint32_t*>(image_->scanLine(y));
      // QRect's right() is the last column inside, so the end needs + 1: left 2 with width 3 has
      // right() 4 and copies columns 2, 3 and 4. Rows run to bottom() inclusive for the same
      // reason.
      std::copy(from + r.left(), from + r.right() + 1, to + r.left());
    }
  }
}

// Takes the colour in image order (0xRRGGBB), not as a ColorRef. Points outside the image are
// dropped.
void Put(QImage& image, int x, int y, std::uint32_t rgb) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
  // On a surface with alpha the pixel's alpha becomes 0; on others the top byte is kept at 0xFF,
  // as Format_RGB32 expects.
  line[x] = (rgb & 0xFFFFFF) | (image.hasAlphaChannel() ? 0u : 0xFF000000u);
}

}  // namespace detail

using namespace detail;

HGDIOBJ GetStockObject(int index) {
  return Stock(index);
}

namespace {

HDC NewDC(HBITMAP bitmap) {
  auto dc = std::make_unique<DC>();
  dc->pen = Stock(kBlackPen);
  dc->brush = Stock(kWhiteBrush);
  dc->font = Stock(kSystemFont);
  dc->bitmap = bitmap;
  // The bitmap counts as selected from the start, which balances the decrement in DeleteDC or in
  // the first SelectObject.
  if (Object* o = Find(bitmap)) ++o->selected;
  return Add(std::move(dc));
}

}  // namespace

// Wraps the caller's image in a bitmap object that borrows it, so drawing code sees a selected
// bitmap as in any other context. Wrapper and context each count as one live object.
HDC CreateImageDC(QImage* image) {
  auto bitmap = std::make_unique<Bitmap>();
  bitmap->external = image;
  HBITMAP b = Add(std::move(bitmap));
  HDC h = NewDC(b);
  AsDC(h)->ownBitmap = b;
  return h;
}

void SetDCImage(HDC h, QImage* image) {
  DC* dc = AsDC(h);
  if (!dc) return;
  // Changes the context's own wrapper, even if another bitmap is selected at the moment; the new
  // image then shows once the wrapper is selected again.
  if (auto* bitmap = As<Bitmap>(dc->ownBitmap, Kind::kBitmap)) bitmap->external = image;
}

HDC CreateCompatibleDC(HDC) {
  return NewDC(MonoStock());
}

// Selected objects are only released, not deleted; they remain the caller's. The exception is the
// wrapper bitmap made by CreateImageDC, which goes with its context.
bool DeleteDC(HDC h) {
  DC* dc = AsDC(h);
  if (!dc) return false;
  for (Handle held : {dc->bitmap, dc->pen, dc->brush, dc->font, dc->palette}) {
    if (Object* o = Find(held)) --o->selected;
  }
  // Read before Remove, which destroys the context that dc points to.
  Handle own = dc->ownBitmap;
  Remove(h);
  if (own) Remove(own);
  return true;
}

QImage* DCImage(HDC h) {
  return Surface(AsDC(h));
}

namespace {

// The desktop's image: one for the process, as the screen is, made on first use. Contexts of
// the screen borrow it, so taking one costs no copy of the display.
QImage* ScreenImage() {
  // Size and background colour are those of the first call; later changes to the metrics or system
  // colours do not reach this image. It is never freed, so contexts can borrow it until the
  // process ends.
  static QImage* const image = [] {
    auto* i = new QImage(GetSystemMetrics(kSmCxScreen), GetSystemMetrics(kSmCyScreen),
                         QImage::Format_RGB32);
    i->fill(0xFF000000u | ToPixel(GetSysColor(kColorBackground)));
    return i;
  }();
  return image;
}

}  // namespace

HDC GetScreenDC() {
  HDC h = CreateImageDC(ScreenImage());
  AsDC(h)->screen = true;
  return h;
}

int ReleaseDC(HDC h) {
  return DeleteDC(h) ? 1 : 0;
}

int GetDeviceCaps(HDC, int index) {
  // The answers depend on the display setting alone, not on the context: at 8 bits or fewer it
  // reports a palette device with 256 entries, above that none.
  const int bits = DisplayBitsPerPixel();
  switch (index) {
    case kBitsPixel:
      return bits;
    case kPlanes:
      return 1;
    case kRasterCaps:
      return bits <= 8 ? kRcPalette : 0;
    case kSizePalette:
      return bits <= 8 ? 256 : 0;
    case kLogPixelsX:
    case kLogPixelsY:
      return kDpi;
    default:
      return 0;
  }
}

HPEN CreatePen(int style, int width, ColorRef color) {
  auto p = std::make_unique<Pen>();
  p->style = style;
  p->width = width < 1 ? 1 : width;
  p->color = color & 0xFFFFFF;
  return Add(std::move(p));
}

HBRUSH CreateSolidBrush(ColorRef color) {
  auto b = std::make_unique<Brush>();
  b->color = color & 0xFFFFFF;
  return Add(std::move(b));
}

HBRUSH CreateBrushIndirect(const LogBrush& brush) {
  if (brush.style == kBsNull) {
    auto b = std::make_unique<Brush>();
    b->null = true;
    return Add(std::move(b));
  }
  if (brush.style != kBsSolid && brush.style != kBsHatched) return 0;
  return CreateSolidBrush(brush.color);
}

HBRUSH CreatePatternBrush(HBITMAP h) {
  auto* bitmap = As<Bitmap>(h, Kind::kBitmap);
  if (!bitmap || bitmap->image().isNull()) return 0;
  auto b = std::make_unique<Brush>();
  // The brush keeps its own copy, so the bitmap may be deleted afterwards. Where the bitmap is
  // smaller than 8 x 8, QImage::copy fills the rest with zero pixels, which are black here.
  b->pattern = bitmap->image().copy(0, 0, 8, 8).convertToFormat(QImage::Format_RGB32);
  b->monoPattern = bitmap->mono;
  return Add(std::move(b));
}

HBITMAP CreateMonoBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  auto b = std::make_unique<Bitmap>();
  b->mono = true;
  // Monochrome is a flag, not a storage format: the pixels are 32-bit like the others, so the same
  // drawing loops can address them.
  b->own = QImage(width, height, QImage::Format_RGB32);
  b->own.fill(0xFF000000u);
  return Add(std::move(b));
}

HBITMAP CreateDIBSection1(int width, int height, const ColorRef table[2]) {
  if (width <= 0 || height == 0) return 0;
  auto b = std::make_unique<Bitmap>();
  b->dib1 = true;
  b->own = QImage(width, height < 0 ? -height : height, QImage::Format_RGB32);
  b->own.fill(0xFF000000u);
  if (table) {
    // Entries are held in image order without the top byte, not as the ColorRef passed in. Without
    // a table the bitmap's defaults stay.
    b->table[0] = ToPixel(table[0]) & 0xFFFFFF;
    b->table[1] = ToPixel(table[1]) & 0xFFFFFF;
  }
  return Add(std::move(b));
}

int SetDIBColorTable(HDC h, int start, int count, const ColorRef* colors) {
  Bitmap* b = SelectedBitmap(AsDC(h));
  if (!b || !b->dib1 || !colors || start < 0) return 0;
  int n = 0;
  // Entries past the second are ignored: start 1 with count 5 changes entry 1 alone and returns 1.
  for (int i = start; i < 2 && i - start < count; ++i, ++n)
    b->table[i] = ToPixel(colors[i - start]) & 0xFFFFFF;
  return n;
}

namespace {

QImage ImageOfBitmap(HBITMAP h) {
  auto* b = As<Bitmap>(h, Kind::kBitmap);
  return b ? b->image().convertToFormat(QImage::Format_RGB32) : QImage();
}

}  // namespace

// The icon holds its own images, so the caller still owns both bitmaps in info. A mask is
// required; the colour bitmap may be 0.
HICON CreateIconIndirect(const IconInfo& info) {
  QImage mask = ImageOfBitmap(info.mask);
  if (mask.isNull()) return 0;
  auto icon = std::make_unique<Icon>();
  QImage color = ImageOfBitmap(info.color);
  if (color.isNull()) {
    // A monochrome icon: the mask's lower half is the image.
    const int h = mask.height() / 2;
    // A 32 x 64 mask gives h = 32: rows 32 to 63 become the image and rows 0 to 31 the mask. The
    // image must be taken first, because the next line cuts the mask down.
    color = mask.copy(0, h, mask.width(), h);
    mask = mask.copy(0, 0, mask.width(), h);
  }
  icon->color = color;
  icon->mask = mask;
  icon->hotX = info.xHotspot;
  icon->hotY = info.yHotspot;
  return Add(std::move(icon));
}

bool GetIconInfo(HICON h, IconInfo* info) {
  auto* icon = As<Icon>(h, Kind::kIcon);
  if (!icon || !info) return false;
  info->fIcon = true;
  info->xHotspot = icon->hotX;
  info->yHotspot = icon->hotY;
  info->color = CreateBitmapFromImage(icon->color);
  info->mask = CreateMonoBitmap(icon->mask.width(), icon->mask.height());
  // The bitmap is created first to get its monochrome flag, then its black pixels are replaced
  // with a copy of the mask.
  if (QImage* m = BitmapImage(info->mask)) *m = icon->mask.copy();
  return true;
}

bool DestroyIcon(HICON h) {
  if (!As<Icon>(h, Kind::kIcon)) return false;
  Remove(h);
  return true;
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  auto b = std::make_unique<Bitmap>();
  // The kind follows the bitmap selected right now. An invalid context gives a colour bitmap.
  b->mono = IsMono(AsDC(h));
  b->own = QImage(width, height, QImage::Format_RGB32);
  b->own.fill(0xFF000000u);
  return Add(std::move(b));
}

HBITMAP CreateBitmapFromImage(const QImage& image, bool icon) {
  if (image.isNull()) return 0;
  auto b = std::make_unique<Bitmap>();
  b->icon = icon;
  b->own = image.convertToFormat(icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return Add(std::move(b));
}

HBITMAP CreateDIBSection32(int width, int height, void** bits) {
  if (bits) *bits = nullptr;
  if (width <= 0 || height <= 0) return 0;
  auto b = std::make_unique<Bitmap>();
  b->own = QImage(width, height, QImage::Format_ARGB32);
  if (b->own.isNull()) return 0;
  b->own.fill(0u);
  // The address holds only while this QImage keeps its buffer. Replacing the image, or writing to
  // it through QImage while a copy shares its pixels, moves the pixels elsewhere and leaves the
  // caller's pointer behind.
  if (bits) *bits = b->own.bits();
  return Add(std::move(b));
}

bool GetBitmapDesc(HBITMAP h, BitmapDesc* desc) {
  auto* b = As<Bitmap>(h, Kind::kBitmap);
  if (!b || !desc) return false;
  const QImage& image = b->image();
  desc->width = image.width();
  desc->height = image.height();
  desc->mono = b->mono;
  desc->icon = b->icon;
  desc->bitsPixel = b->mono ? 1 : 32;
  // Describes the 1-bit layout, not the stored one: rows are padded to 16 bits, so 16 pixels take
  // 2 bytes and 17 take 4.
  desc->widthBytes = b->mono ? ((image.width() + 15) / 16) * 2 : image.width() * 4;
  desc->planes = 1;
  return true;
}

QImage* BitmapImage(HBITMAP h) {
  auto* b = As<Bitmap>(h, Kind::kBitmap);
  return b ? &b->image() : nullptr;
}

HFONT CreateFontFromQFont(const QFont& font, int escapement) {
  auto f = std::make_unique<Font>();
  f->font = font;
  f->escapement = escapement;
  return Add(std::move(f));
}

const QFont* FontOf(HFONT h) {
  auto* f = As<Font>(h, Kind::kFont);
  return f ? &f->font : nullptr;
}

HPALETTE CreateHalftonePalette(HDC) {
  return CreateHalftonePalette256();
}

HPALETTE CreateHalftonePalette256() {
  auto p = std::make_unique<Palette>();
  // The 6 x 6 x 6 cube, then greys; the first and last entries black and white.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p->entries.push_back(Rgb(r * 51, g * 51, b * 51));
  while (p->entries.size() < 256) {
    // The cube fills entries 0 to 215, leaving 40 greys in 39 steps: entry 216 gives 0, entry 217
    // gives 6 and entry 255 gives 255.
    const int v = static_cast<int>((p->entries.size() - 216) * 255 / 39);
    p->entries.push_back(Rgb(v, v, v));
  }
  return Add(std::move(p));
}

// Returns the object replaced, which callers select back before deleting their own. The object's
// kind picks the slot.
HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
  DC* dc = AsDC(h);
  Object* o = Find(object);
  if (!dc || !o) return 0;
  Handle* slot = nullptr;
  switch (o->kind) {
    case Kind::kPen:
      slot = &dc->pen;
      break;
    case Kind::kBrush:
      slot = &dc->brush;
      break;
    case Kind::kFont:
      slot = &dc->font;
      break;
    case Kind::kBitmap:
      // The stock bitmap is exempt because all new memory contexts share it, and selecting the
      // bitmap this context already holds is allowed.
      if (o->selected > 0 && dc->bitmap != object && !o->stock) return 0;
      slot = &dc->bitmap;
      break;
    case Kind::kRegion:
      // A region is copied into the clip instead of being held, so this returns the kind of
      // region, not a previous handle.
      return SelectClipRgn(h, object);
    default:
      return 0;
  }
  Handle previous = *slot;
  // The old object is released before the new one is counted, so selecting the same object again
  // leaves its count unchanged.
  if (Object* old = Find(previous)) --old->selected;
  *slot = object;
  ++o->selected;
  return previous;
}

HGDIOBJ GetCurrentObject(HDC h, int kind) {
  DC* dc = AsDC(h);
  if (!dc) return 0;
  switch (kind) {
    case kObjPen:
      return dc->pen;
    case kObjBrush:
      return dc->brush;
    case kObjFont:
      return dc->font;
    case kObjBitmap:
      return dc->bitmap;
    default:
      return 0;
  }
}

bool DeleteObject(HGDIOBJ h) {
  Object* o = Find(h);
  // Contexts are refused because they must release their selections, which DeleteDC does.
  if (!o || o->stock || o->kind == Kind::kDC || o->selected > 0) return false;
  Remove(h);
  return true;
}

// Palette 0 is accepted and deselects. A result of 0 can therefore mean failure or that no palette
// was selected before.
HPALETTE SelectPalette(HDC h, HPALETTE palette, bool) {
  DC* dc = AsDC(h);
  if (!dc || (palette && !As<Palette>(palette, Kind::kPalette))) return 0;
  HPALETTE previous = dc->palette;
  if (Object* old = Find(previous)) --old->selected;
  dc->palette = palette;
  if (Object* o = Find(palette)) ++o->selected;
  return previous;
}

int RealizePalette(HDC h) {
  DC* dc = AsDC(h);
  auto* p = dc ? As<Palette>(dc->palette, Kind::kPalette) : nullptr;
  // No colours are mapped; the result is just the number of entries, 256 for a halftone palette.
  return p ? static_cast<int>(p->entries.size()) : 0;
}

std::size_t LiveObjectCount() {
  return Live();
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_unique<Region>();
  // An empty or inverted rectangle still yields a valid handle, to an empty region, so it can
  // serve as a destination for CombineRgn.
  if (right > left && bottom > top) r->region = QRegion(left, top, right - left, bottom - top);
  return Add(std::move(r));
}

// The destination may be one of the sources, as each result is complete before it is assigned.
// Copy mode ignores b, and on an error the destination keeps its area.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto* d = As<Region>(dest, Kind::kRegion);
  auto* ra = As<Region>(a, Kind::kRegion);
  auto* rb = As<Region>(b, Kind::kRegion);
  if (!d || !ra || (mode != kRgnCopy && !rb)) return kRgnError;
  switch (mode) {
    case kRgnAnd:
      d->region = ra->region.intersected(rb->region);
      break;
    case kRgnOr:
      d->region = ra->region.united(rb->region);
      break;
    case kRgnXor:
      d->region = ra->region.xored(rb->region);
      break;
    case kRgnDiff:
      d->region = ra->region.subtracted(rb->region);
      break;
    case kRgnCopy:
      d->region = ra->region;
      break;
    default:
      return kRgnError;
  }
  if (d->region.isEmpty()) return kNullRegion;
  return d->region.rectCount() == 1 ? kSimpleRegion : kComplexRegion;
}

bool PtInRegion(HRGN h, int x, int y) {
  auto* r = As<Region>(h, Kind::kRegion);
  return r && r->region.contains(QPoint(x, y));
}

const QRegion* RegionOf(HRGN h) {
  auto* r = As<Region>(h, Kind::kRegion);
  return r ? &r->region : nullptr;
}

ColorRef SetTextColor(HDC h, ColorRef color) {
  DC* dc = AsDC(h);
  // Cannot be confused with a stored colour, since those are masked to 24 bits.
  if (!dc) return 0xFFFFFFFF;
  ColorRef old = dc->text;
  dc->text = color & 0xFFFFFF;
  return old;
}

ColorRef GetTextColor(HDC h) {
  DC* dc = AsDC(h);
  return dc ? dc->text : 0xFFFFFFFF;
}

ColorRef SetBkColor(HDC h, ColorRef color) {
  DC* dc = AsDC(h);
  if (!dc) return 0xFFFFFFFF;
  ColorRef old = dc->bk;
  dc->bk = color & 0xFFFFFF;
  return old;
}

ColorRef GetBkColor(HDC h) {
  DC* dc = AsDC(h);
  return dc ? dc->bk : 0xFFFFFFFF;
}

int SetBkMode(HDC h, int mode) {
  DC* dc = AsDC(h);
  if (!dc) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  return old;
}

int GetBkMode(HDC h) {
  DC* dc = AsDC(h);
  return dc ? dc->bkMode : 0;
}

int SetROP2(HDC h, int mode) {
  DC* dc = AsDC(h);
  // The range keeps mode - 1 within the four bits that Rop2 reads, and 0 is free to signal
  // failure.
  if (!dc || mode < 1 || mode > 16) return 0;
  const int old = dc->rop2;
  dc->rop2 = mode;
  return old;
}

int GetROP2(HDC h) {
  DC* dc = AsDC(h);
  return dc ? dc->rop2 : 0;
}

std::uint32_t Rop2(int mode, std::uint32_t pen, std::uint32_t dest) {
  // Bit (pen * 2 + dest) of mode - 1 is the result for that pair, on every bit at once.
  const int table = mode - 1;
  // Mode 13 gives table 12 (binary 1100): pen & dest joined with pen & ~dest is the pen itself.
  // Mode 7 gives 6 (0110), which is exclusive or. The final mask drops the top byte that the
  // inversions set.
  std::uint32_t r = 0;
  if (table & 8) r |= pen & dest;
  if (table & 4) r |= pen & ~dest;
  if (table & 2) r |= ~pen & dest;
  if (table & 1) r |= ~pen & ~dest;
  return r & 0xFFFFFF;
}

bool SetViewportOrgEx(HDC h, int x, int y, Point* previous) {
  DC* dc = AsDC(h);
  if (!dc) return false;
  if (previous) *previous = dc->org;
  // The clip region stays where it is, being in device units; only later logical coordinates
  // shift.
  dc->org = {x, y};
  return true;
}

bool GetViewportOrgEx(HDC h, Point* origin) {
  DC* dc = AsDC(h);
  if (!dc || !origin) return false;
  *origin = dc->org;
  return true;
}

namespace {

int ClipKind(DC* dc) {
  if (!dc->clipped) return kSimpleRegion;
  if (dc->clip.isEmpty()) return kNullRegion;
  return dc->clip.rectCount() == 1 ? kSimpleRegion : kComplexRegion;
}

QRegion WholeSurface(DC* dc) {
  QImage* image = Surface(dc);
  // Without an image a square of 32768 pixels stands in, so clip rectangles still have something
  // to act on.
  return image ? QRegion(image->rect()) : QRegion(0, 0, 1 << 15, 1 << 15);
}

// Logical to device: with the origin at (10, 20), the rectangle 0, 0, 5, 5 covers 5 x 5 pixels
// from (10, 20). An empty or inverted one gives an empty region, which excludes nothing but, when
// intersected, clips everything away.
QRegion DeviceRect(DC* dc, int l, int t, int r, int b) {
  if (r <= l || b <= t) return QRegion();
  return QRegion(l + dc->org.x, t + dc->org.y, r - l, b - t);
}

}  // namespace

int SelectClipRgn(HDC h, HRGN region) {
  DC* dc = AsDC(h);
  if (!dc) return kRgnError;
  if (!region) {
    dc->clipped = false;
    dc->clip = QRegion();
    return kSimpleRegion;
  }
  auto* r = As<Region>(region, Kind::kRegion);
  if (!r) return kRgnError;
  dc->clipped = true;
  // Copied by value, so the region is not counted as selected and may be changed or deleted
  // without affecting the context.
  dc->clip = r->region;
  return ClipKind(dc);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
  DC* dc = AsDC(h);
  if (!dc) return kRgnError;
  // An unclipped context has no region to cut from, so it starts from the surface as it is now.
  // The clip does not grow if a larger image is set later.
  if (!dc->clipped) dc->clip = WholeSurface(dc);
  dc->clipped = true;
  dc->clip = dc->clip.subtracted(DeviceRect(dc, left, top, right, bottom));
  return ClipKind(dc);
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
  DC* dc = AsDC(h);
  if (!dc) return kRgnError;
  if (!dc->clipped) dc->clip = WholeSurface(dc);
  dc->clipped = true;
  dc->clip = dc->clip.intersected(DeviceRect(dc, left, top, right, bottom));
  return ClipKind(dc);
}

int GetClipBox(HDC h, Rect* box) {
  DC* dc = AsDC(h);
  if (!dc || !box) return kRgnError;
  // QRect's right() and bottom() are inclusive, hence the + 1 below: a clip over columns 10 to 29
  // with origin x 4 gives left 6 and right 26.
  const QRect r = (dc->clipped ? dc->clip : WholeSurface(dc)).boundingRect();
  *box = {r.left() - dc->org.x, r.top() - dc->org.y, r.right() + 1 - dc->org.x,
          r.bottom() + 1 - dc->org.y};
  // kNullRegion is also the answer for a clip that excludes everything; the box tells them apart,
  // being empty in that case.
  return dc->clipped ? ClipKind(dc) : kNullRegion;
}

}  // namespace gdi
