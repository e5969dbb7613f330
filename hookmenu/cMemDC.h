#pragma once
// The library's drawing class: one device context, either a memory context with a bitmap of
// its own (draw off screen, then copy in one blit) or a context it is handed and only draws
// into. Colours are OLE colours (-1: none, use the handle argument beside it), rectangles
// reach to the surface's edge when right < left or bottom < top, and the objects it creates
// or is handed are put back and freed in one place. Carries the colour-key copy, the
// embossed disabled copy and the two-colour gradient.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctlhost/StdFont.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/gdi/Gdi.h"

namespace zv {

class cMemDC {
 public:
  cMemDC() = default;
  ~cMemDC();
  cMemDC(const cMemDC&) = delete;
  cMemDC& operator=(const cMemDC&) = delete;

  gdi::HDC Init(int width, int height, gdi::HDC parentDC = 0, gdi::HDC existingDC = 0);
  // A memory context used again at another size: true when its bitmap is at least that big,
  // which then is the size drawn and copied; the pixels are what was drawn before.
  bool Reuse(int width, int height);
  bool IsCreated() const { return dc_ != 0; }
  bool IsMemoryDC() const { return bitmap_ != 0; }
  void Destroy();
  gdi::HDC hDC() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  std::uint32_t BackColor() const;
  void SetBackColor(std::int64_t color);
  std::uint32_t ForeColor() const;
  void SetForeColor(std::int64_t color);
  int BackStyle() const;
  void SetBackStyle(int mode);
  int DrawMode() const;
  void SetDrawMode(int mode);
  gdi::HBRUSH Brush() const { return brush_; }
  void SetBrush(gdi::HBRUSH brush);
  gdi::HPEN Pen() const { return pen_; }
  void SetPen(gdi::HPEN pen);
  gdi::HBRUSH DotBrush();
  // Null when not created.
  std::shared_ptr<ctlhost::StdFont> Font() const;
  void SetFont(const ctlhost::StdFont* font);
  int FontHeight() const;
  static std::shared_ptr<ctlhost::StdFont> SystemMenuFont();
  static std::shared_ptr<ctlhost::StdFont> SystemIconFont();
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;

  // -1 stays -1; system colours resolve; the low 24 bits.
  std::int64_t TranslateColor(std::int64_t color) const;
  static void NormalizeRect(int& left, int& top, int& right, int& bottom);

  void Cls(std::int64_t color = -1, gdi::HBRUSH brush = 0);
  void FillRect(int left, int top, int right, int bottom, std::int64_t color = -1,
                gdi::HBRUSH brush = 0);
  void FrameRect(int left, int top, int right, int bottom, std::int64_t color = -1,
                 gdi::HBRUSH brush = 0);
  void Rectangle(int left, int top, int right, int bottom, std::int64_t fillColor = -1,
                 gdi::HBRUSH fillBrush = 0, std::int64_t outlineColor = -1,
                 gdi::HPEN outlinePen = 0);
  void DrawEllipse(int left, int top, int right, int bottom, std::int64_t color = -1,
                   gdi::HPEN pen = 0);
  void DrawLine(int x1, int y1, int x2, int y2, std::int64_t color = -1, gdi::HPEN pen = 0);
  void DrawEdge(int left, int top, int right, int bottom, unsigned edge, unsigned flags);
  void DrawFrameControl(int left, int top, int right, int bottom, unsigned type, unsigned state);
  void DrawText(const std::string& text, int& left, int& top, int& right, int& bottom,
                unsigned format);
  void ExtTextOut(const std::string& text, int left, int top, int right, int bottom, int x, int y,
                  unsigned options);
  void SetClipRect(int left, int top, int right, int bottom);
  void FillGradient(int left, int top, int right, int bottom, std::int64_t first,
                    std::int64_t second, bool vertical);
  void SetPixel(int x, int y, std::int64_t color);
  std::uint32_t GetPixel(int x, int y) const;
  void SetDIBits(int x, int y, int width, int height, const std::vector<std::uint8_t>& bits,
                 std::uint32_t rop = gdi::kSrcCopy);

  void BitBlt(gdi::HDC target, int x, int y, int width = 0, int height = 0, int sx = 0, int sy = 0,
              std::uint32_t rop = gdi::kSrcCopy);
  void LoadBlt(gdi::HDC source, int sx, int sy, int x = 0, int y = 0, int width = 0, int height = 0,
               std::uint32_t rop = gdi::kSrcCopy);
  void StretchBlt(gdi::HDC target, int x, int y, int width, int height, int sx, int sy, int sw,
                  int sh, std::uint32_t rop = gdi::kSrcCopy);
  void TransBlt(gdi::HDC target, int x, int y, int width, int height, int sx, int sy,
                std::int64_t maskColor);
  void DisabledBlt(gdi::HDC target, int x, int y, int width, int height, int sx, int sy,
                   std::int64_t maskColor, std::int64_t highlight, std::int64_t shadow);
  void PaintBitmap(gdi::HBITMAP bitmap, int x, int y, int width, int height, int sx, int sy,
                   std::uint32_t rop, std::int64_t maskColor);
  void PaintPicture(const ctlhost::Picture& picture, int x = 0, int y = 0, int width = 0,
                    int height = 0, int sx = 0, int sy = 0, std::uint32_t rop = gdi::kSrcCopy,
                    std::int64_t maskColor = -1);
  void PaintDisabledPicture(const ctlhost::Picture& picture, int x, int y, int width, int height,
                            int sx, int sy, std::int64_t maskColor, std::int64_t highlight,
                            std::int64_t shadow);
  gdi::HBITMAP DetachBitmap(gdi::HBITMAP newBitmap);
  ctlhost::Picture Image() const;
  ctlhost::Picture ExtractIcon(std::uint32_t maskColor) const;
  static ctlhost::Picture BitmapToPicture(gdi::HBITMAP bitmap, gdi::HPALETTE palette);
  static ctlhost::Picture IconToPicture(gdi::HICON icon);
  // A drawing icon of a picture: its clear pixels are the mask, black in the colours.
  static gdi::HICON PictureIcon(const ctlhost::StdPicture& picture);
  gdi::HPEN CreatePen(std::int64_t color, int style, int width) const;
  gdi::HBRUSH CreateBrush(std::int64_t color, int style, int hatch) const;

  // The raster steps of the two copies, as static helpers of the class.
  static void TransparentCopy(gdi::HDC target, int x, int y, int width, int height, gdi::HDC source,
                              int sx, int sy, std::uint32_t maskColor, gdi::HPALETTE palette);
  static void DisabledCopy(gdi::HDC target, int x, int y, int width, int height, gdi::HDC source,
                           int sx, int sy, std::uint32_t maskColor, std::uint32_t highlight,
                           std::uint32_t shadow, gdi::HPALETTE palette);

 private:
  gdi::HDC dc_ = 0;
  int width_ = 0;
  int height_ = 0;
  int bitmapWidth_ = 0;  // the bitmap's own size, at least width_ x height_
  int bitmapHeight_ = 0;
  gdi::HBITMAP bitmap_ = 0;
  gdi::HBITMAP prevBitmap_ = 0;
  gdi::HPALETTE palette_ = 0;
  gdi::HPALETTE prevPalette_ = 0;
  gdi::HFONT font_ = 0;
  gdi::HFONT prevFont_ = 0;
  gdi::HDC parentDC_ = 0;
  gdi::HBRUSH brush_ = 0;
  gdi::HBRUSH prevBrush_ = 0;
  gdi::HPEN pen_ = 0;
  gdi::HPEN prevPen_ = 0;
  gdi::HBRUSH dotBrush_ = 0;
  gdi::HBITMAP dotBitmap_ = 0;
  bool ownDC_ = false;  // Init made the context
};

}  // namespace zv
