#pragma once
// Device contexts and drawing objects in the shape of the platform's GDI, over QImage.
// A device context is a surface: a memory context draws on the bitmap selected into it, an
// image context on an image that someone else owns (a window's back image). Objects are
// numbered handles counted while they live; stock objects are never counted nor deleted.
// Everything runs on the user-interface thread. Pixels are drawn by our own loops so that
// results are exact: lines leave out their end point, rectangles are half-open.

#include <cstddef>
#include <cstdint>
#include <string>

class QFont;
class QImage;
class QRegion;

namespace gdi {

// Colour values as the platform lays them out: 0x00BBGGRR.
using ColorRef = std::uint32_t;
using Handle = std::uint32_t;
using HDC = Handle;
using HGDIOBJ = Handle;
using HPEN = Handle;
using HBRUSH = Handle;
using HBITMAP = Handle;
using HRGN = Handle;
using HFONT = Handle;
using HPALETTE = Handle;

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RValue(ColorRef c) { return c & 0xFF; }
constexpr int GValue(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr int BValue(ColorRef c) { return (c >> 16) & 0xFF; }
// #RRGGBB as written in documents, to a colour value.
constexpr ColorRef FromHex(std::uint32_t rrggbb) {
  return Rgb((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0;
  int y = 0;
};

// Pen styles, background modes, stock objects.
constexpr int kPsSolid = 0;
constexpr int kPsDot = 2;
constexpr int kPsNull = 5;
constexpr int kTransparent = 1;
constexpr int kOpaque = 2;
constexpr int kWhiteBrush = 0;
constexpr int kBlackBrush = 4;
constexpr int kNullBrush = 5;
constexpr int kWhitePen = 6;
constexpr int kBlackPen = 7;
constexpr int kNullPen = 8;
constexpr int kSystemFont = 13;
constexpr int kDefaultGuiFont = 17;
HGDIOBJ GetStockObject(int index);

// Raster operations (the high word's byte is the truth table over pattern, source, dest).
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kSrcPaint = 0x00EE0086;
constexpr std::uint32_t kSrcAnd = 0x008800C6;
constexpr std::uint32_t kSrcInvert = 0x00660046;
constexpr std::uint32_t kSrcErase = 0x00440328;
constexpr std::uint32_t kNotSrcCopy = 0x00330008;
constexpr std::uint32_t kMergePaint = 0x00BB0226;
constexpr std::uint32_t kPatCopy = 0x00F00021;
constexpr std::uint32_t kPatInvert = 0x005A0049;
constexpr std::uint32_t kDstInvert = 0x00550009;
constexpr std::uint32_t kBlackness = 0x00000042;
constexpr std::uint32_t kWhiteness = 0x00FF0062;
constexpr std::uint32_t kDSna = 0x00220326;
constexpr std::uint32_t kDPa = 0x00A000C9;

// One ternary raster operation on 32-bit words (each bit by the truth table).
std::uint32_t Rop3(std::uint32_t rop, std::uint32_t pattern, std::uint32_t source,
                   std::uint32_t dest);

// --- Device contexts ---
// A context over an image owned by the caller; the image must outlive it or be replaced with
// SetDCImage first.
HDC CreateImageDC(QImage* image);
void SetDCImage(HDC dc, QImage* image);
// A memory context with the 1 x 1 monochrome stock bitmap selected, as the platform makes it.
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
// The image the context draws on now, or null.
QImage* DCImage(HDC dc);
// A context standing for the screen (the desktop window's): it draws on the one image of the
// display that every screen context shares. Released with ReleaseDC.
HDC GetScreenDC();
int ReleaseDC(HDC dc);

// GetDeviceCaps indices.
constexpr int kBitsPixel = 12;
constexpr int kPlanes = 14;
constexpr int kRasterCaps = 38;
constexpr int kLogPixelsX = 88;
constexpr int kLogPixelsY = 90;
constexpr int kSizePalette = 104;
constexpr int kRcPalette = 0x100;
int GetDeviceCaps(HDC dc, int index);

// --- Objects ---
HPEN CreatePen(int style, int width, ColorRef color);
HBRUSH CreateSolidBrush(ColorRef color);
// A bitmap of the context's kind: colour, or monochrome when the context holds a monochrome
// bitmap (the 1 x 1 stock bitmap of a new memory context, as on the platform).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap (or, with icon, an image drawn with its transparency kept) from an image.
HBITMAP CreateBitmapFromImage(const QImage& image, bool icon = false);
// A 32-bit top-down pixel buffer with alpha; *bits gets its first byte (rows width x 4 bytes,
// top row first). Zero for an empty size.
HBITMAP CreateDIBSection32(int width, int height, void** bits);
struct BitmapDesc {
  int width = 0;
  int height = 0;
  int widthBytes = 0;
  int planes = 1;
  int bitsPixel = 32;
  bool mono = false;
  bool icon = false;
};
bool GetBitmapDesc(HBITMAP bitmap, BitmapDesc* desc);
QImage* BitmapImage(HBITMAP bitmap);
HFONT CreateFontFromQFont(const QFont& font, int escapement = 0);
// The font's face (for text drawing); null for other handles.
const QFont* FontOf(HFONT font);
HPALETTE CreateHalftonePalette256();

// Selecting a bitmap that is selected elsewhere fails (0), as on the platform.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, int kind);
constexpr int kObjPen = 1;
constexpr int kObjBrush = 2;
constexpr int kObjFont = 6;
constexpr int kObjBitmap = 7;
// Fails for stock objects and for objects selected into a context.
bool DeleteObject(HGDIOBJ object);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
int RealizePalette(HDC dc);

// Objects and contexts alive now (stock objects not counted), for leak tests.
std::size_t LiveObjectCount();

// --- Regions ---
constexpr int kRgnAnd = 1;
constexpr int kRgnOr = 2;
constexpr int kRgnXor = 3;
constexpr int kRgnDiff = 4;
constexpr int kRgnCopy = 5;
constexpr int kRgnError = 0;
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
constexpr int kComplexRegion = 3;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
bool PtInRegion(HRGN region, int x, int y);
// The region's area, for a window mask; null for other handles.
const QRegion* RegionOf(HRGN region);

// --- State ---
ColorRef SetTextColor(HDC dc, ColorRef color);
ColorRef GetTextColor(HDC dc);
ColorRef SetBkColor(HDC dc, ColorRef color);
ColorRef GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);

// --- Drawing ---
bool MoveToEx(HDC dc, int x, int y, Point* previous = nullptr);
// From the current position to (x, y) with the selected pen; (x, y) itself is not painted and
// becomes the current position.
bool LineTo(HDC dc, int x, int y);
// Half-open: left..right-1, top..bottom-1.
int FillRect(HDC dc, const Rect& rect, HBRUSH brush);
// A one-pixel border inside the rectangle.
int FrameRect(HDC dc, const Rect& rect, HBRUSH brush);
// The dotted focus rectangle, inverting every other pixel of the border.
bool DrawFocusRect(HDC dc, const Rect& rect);
ColorRef SetPixel(HDC dc, int x, int y, ColorRef color);
// 0xFFFFFFFF outside the surface.
ColorRef GetPixel(HDC dc, int x, int y);
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
            std::uint32_t rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sw, int sh, std::uint32_t rop);

struct BlendFunction {
  std::uint8_t op = 0;
  std::uint8_t flags = 0;
  std::uint8_t constantAlpha = 255;
  std::uint8_t alphaFormat = 0;  // 1: the source has per-pixel premultiplied alpha
};
// Fails (false, nothing drawn) when the source rectangle leaves the source bitmap.
bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sw, int sh, BlendFunction blend);
// Pixel i of n across the rectangle: c1 + (c2 - c1) * i / n per channel.
bool GradientFillRect(HDC dc, const Rect& rect, ColorRef c1, ColorRef c2, bool vertical);

// DrawState: image kinds and effects.
constexpr unsigned kDstIcon = 3;
constexpr unsigned kDstBitmap = 4;
constexpr unsigned kDssDisabled = 0x20;
constexpr unsigned kDssMono = 0x80;
// Draws the bitmap or icon at (x, y), its own size when cx or cy is 0. Mono paints the
// non-white pixels with the brush; disabled embosses them in the 3-D highlight and shadow.
bool DrawState(HDC dc, HBRUSH brush, Handle image, int x, int y, int cx, int cy,
               unsigned flags);

// --- Text ---
constexpr unsigned kDtCenter = 0x1;
constexpr unsigned kDtRight = 0x2;
constexpr unsigned kDtVCenter = 0x4;
constexpr unsigned kDtBottom = 0x8;
constexpr unsigned kDtWordBreak = 0x10;
constexpr unsigned kDtSingleLine = 0x20;
constexpr unsigned kDtCalcRect = 0x400;
constexpr unsigned kDtNoPrefix = 0x800;
constexpr unsigned kDtHidePrefix = 0x100000;
struct DrawTextParams {
  int tabLength = 0;
  int leftMargin = 0;
  int rightMargin = 0;
};
// Draws (or with kDtCalcRect measures into *rect) UTF-8 text in the selected font and text
// colour; "&" marks the next character (underlined), "&&" is one "&". The text height.
int DrawTextEx(HDC dc, const std::string& text, Rect* rect, unsigned format,
               const DrawTextParams* params = nullptr);
// One line at (x, y), turned by the font's escapement (tenths of a degree, anticlockwise).
bool TextOut(HDC dc, int x, int y, const std::string& text);

}  // namespace gdi
