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
using HICON = Handle;

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RValue(ColorRef c) {
  return c & 0xFF;
}
constexpr int GValue(ColorRef c) {
  return (c >> 8) & 0xFF;
}
constexpr int BValue(ColorRef c) {
  return (c >> 16) & 0xFF;
}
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
// Brush styles; a hatched brush paints solid here.
constexpr int kBsSolid = 0;
constexpr int kBsNull = 1;
constexpr int kBsHatched = 2;
struct LogBrush {
  int style = kBsSolid;
  ColorRef color = 0;
  int hatch = 0;
};
HBRUSH CreateBrushIndirect(const LogBrush& brush);
// An 8 x 8 pattern from the bitmap's top-left corner: on a colour surface a monochrome
// pattern's white bits take the background colour and its black bits the text colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
constexpr int kDkGrayBrush = 3;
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
struct LogFont {
  int height = 0;  // negative: the character height in pixels; positive: the cell height
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 0;
  std::string faceName;
};
HFONT CreateFontIndirect(const LogFont& font);
HPALETTE CreateHalftonePalette256();
// The halftone palette of a context: every colour maps to itself on a 32-bit display.
HPALETTE CreateHalftonePalette(HDC dc);

// A 1-bit section with a colour table of two entries: drawing into it takes the nearer entry
// of each colour, reading it gives the entry of each bit. A negative height is top-down (the
// only order kept); *bits gets nothing (the bits are not addressable here).
HBITMAP CreateDIBSection1(int width, int height, const ColorRef table[2]);
// Changes the table of the 1-bit section selected into the context; the entries changed.
int SetDIBColorTable(HDC dc, int start, int count, const ColorRef* colors);
// A monochrome bitmap (CreateBitmap with 1 plane, 1 bit), all black.
HBITMAP CreateMonoBitmap(int width, int height);

// Icons from a colour bitmap and a mask (white: the destination shows through).
struct IconInfo {
  bool fIcon = true;
  int xHotspot = 0;
  int yHotspot = 0;
  HBITMAP mask = 0;
  HBITMAP color = 0;
};
HICON CreateIconIndirect(const IconInfo& info);
// Copies of the icon's two bitmaps, the caller's to delete.
bool GetIconInfo(HICON icon, IconInfo* info);
bool DestroyIcon(HICON icon);
constexpr unsigned kDiMask = 1;
constexpr unsigned kDiImage = 2;
constexpr unsigned kDiNormal = 3;
// The mask ANDed in, then the image XORed; 0 for cx or cy is the icon's size.
bool DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, unsigned step, HBRUSH flicker,
                unsigned flags);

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
int GetBkMode(HDC dc);

// Binary raster operations of pens (SetROP2): a truth table over pen and destination.
constexpr int kR2Black = 1;
constexpr int kR2Not = 6;
constexpr int kR2XorPen = 7;
constexpr int kR2MaskPen = 9;
constexpr int kR2Nop = 11;
constexpr int kR2CopyPen = 13;
constexpr int kR2MergePen = 15;
constexpr int kR2White = 16;
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
std::uint32_t Rop2(int mode, std::uint32_t pen, std::uint32_t dest);

// The viewport origin: logical (0, 0) lies at device (x, y). Clip regions are in device units.
bool SetViewportOrgEx(HDC dc, int x, int y, Point* previous = nullptr);
bool GetViewportOrgEx(HDC dc, Point* origin);

// Clipping: region 0 removes it; the context keeps its own copy of the region.
int SelectClipRgn(HDC dc, HRGN region);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// kNullRegion for no clipping (the box is then the surface).
int GetClipBox(HDC dc, Rect* box);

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
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
                int sh, std::uint32_t rop);

struct BlendFunction {
  std::uint8_t op = 0;
  std::uint8_t flags = 0;
  std::uint8_t constantAlpha = 255;
  std::uint8_t alphaFormat = 0;  // 1: the source has per-pixel premultiplied alpha
};
// Fails (false, nothing drawn) when the source rectangle leaves the source bitmap.
bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
                int sh, BlendFunction blend);
// Pixel i of n across the rectangle: c1 + (c2 - c1) * i / n per channel.
bool GradientFillRect(HDC dc, const Rect& rect, ColorRef c1, ColorRef c2, bool vertical);

// DrawState: image kinds and effects.
constexpr unsigned kDstIcon = 3;
constexpr unsigned kDstBitmap = 4;
constexpr unsigned kDssDisabled = 0x20;
constexpr unsigned kDssMono = 0x80;
// Draws the bitmap or icon at (x, y), its own size when cx or cy is 0. Mono paints the
// non-white pixels with the brush; disabled embosses them in the 3-D highlight and shadow.
bool DrawState(HDC dc, HBRUSH brush, Handle image, int x, int y, int cx, int cy, unsigned flags);

// Pen outline, brush inside; the outline's right and bottom edges are right - 1, bottom - 1.
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
// The ellipse's outline anticlockwise from the start point's angle to the end point's; equal
// points draw the whole ellipse.
bool Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
         int yEnd);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);

// The classic look's edges.
constexpr unsigned kBdrRaisedOuter = 0x1;
constexpr unsigned kBdrSunkenOuter = 0x2;
constexpr unsigned kBdrRaisedInner = 0x4;
constexpr unsigned kBdrSunkenInner = 0x8;
constexpr unsigned kEdgeRaised = 0x5;
constexpr unsigned kEdgeSunken = 0xA;
constexpr unsigned kEdgeEtched = 0x6;
constexpr unsigned kEdgeBump = 0x9;
constexpr unsigned kBfLeft = 0x1;
constexpr unsigned kBfTop = 0x2;
constexpr unsigned kBfRight = 0x4;
constexpr unsigned kBfBottom = 0x8;
constexpr unsigned kBfRect = 0xF;
constexpr unsigned kBfMiddle = 0x800;
constexpr unsigned kBfAdjust = 0x2000;
constexpr unsigned kBfFlat = 0x4000;
constexpr unsigned kBfMono = 0x8000;
bool DrawEdge(HDC dc, Rect* rect, unsigned edge, unsigned flags);

// Frame controls: the menu glyphs are black on white, centred in the rectangle.
constexpr unsigned kDfcMenu = 2;
constexpr unsigned kDfcButton = 4;
constexpr unsigned kDfcsMenuArrow = 0x0;
constexpr unsigned kDfcsMenuCheck = 0x1;
constexpr unsigned kDfcsMenuBullet = 0x2;
constexpr unsigned kDfcsMenuArrowRight = 0x4;
constexpr unsigned kDfcsButtonCheck = 0x0;
constexpr unsigned kDfcsButtonPush = 0x10;
constexpr unsigned kDfcsInactive = 0x100;
constexpr unsigned kDfcsPushed = 0x200;
constexpr unsigned kDfcsChecked = 0x400;
bool DrawFrameControl(HDC dc, Rect* rect, unsigned type, unsigned state);

// A bottom-up 24-bit image (rows padded to 4 bytes), stretched onto the context.
bool StretchDIBits24(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                     const std::uint8_t* bits, int bitsWidth, int bitsHeight, std::uint32_t rop);

// Metafiles are not kept: playing one draws nothing.
bool PlayEnhMetaFile(HDC dc, Handle metafile, const Rect& rect);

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
constexpr unsigned kEtoOpaque = 0x2;
constexpr unsigned kEtoClipped = 0x4;
// TextOut with the rectangle filled in the background colour (opaque) or clipping the text.
bool ExtTextOut(HDC dc, int x, int y, unsigned options, const Rect* rect, const std::string& text);
struct TextMetric {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmWeight = 400;
  int tmDigitizedAspectY = 96;
  bool tmItalic = false;
  bool tmUnderlined = false;
  bool tmStruckOut = false;
  int tmCharSet = 0;
};
bool GetTextMetrics(HDC dc, TextMetric* metric);
// The face name of the selected font.
std::string GetTextFace(HDC dc);
bool GetTextExtentPoint32(HDC dc, const std::string& text, int* cx, int* cy);

}  // namespace gdi
