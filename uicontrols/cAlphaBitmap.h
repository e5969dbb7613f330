#pragma once
// A 32-bit pixel buffer with per-pixel alpha selected into its own memory device context:
// filled from a context, a bitmap or a picture, painted plainly or alpha-blended, resampled,
// filled with random premultiplied pixels, and saved as a 32-bit bitmap file. Rows lie top
// first in memory (DIBSectionBitsPtr); the header and the saved file keep the platform's
// bottom-up order, so the file holds the bytes a bottom-up section would.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/Value.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/gdi/Gdi.h"

namespace zv {

class cAlphaBitmap {
 public:
  cAlphaBitmap() = default;
  ~cAlphaBitmap();
  cAlphaBitmap(const cAlphaBitmap&) = delete;
  cAlphaBitmap& operator=(const cAlphaBitmap&) = delete;

  // DrawDib does not exist here: the flag is kept and painting is a plain copy.
  bool UseDrawDib() const { return drawDib_; }
  void SetUseDrawDib(bool value) { drawDib_ = value; }

  bool CreateDIB(gdi::HDC dc, long width, long height, gdi::HBITMAP* dib,
                 com::Error* error = nullptr);
  void CreateFromPicture(const ctlhost::Picture& picture);
  void CreateFromHBitmap(gdi::HBITMAP bitmap);
  bool Create(long width, long height);

  long BytesPerScanLine(com::Error* error = nullptr) const;
  long Width() const { return width_; }
  long Height() const { return height_; }

  // Negative width or height mean the section's.
  void LoadPictureBlt(gdi::HDC source, long left, long top, long width, long height,
                      std::uint32_t rop);
  // Writes the file through a temporary name. Error 17 (source "zvControl1.cDIBSection", the
  // system's text) when it cannot be made; false when a write failed.
  bool SavePicture(const std::filesystem::path& file, com::Error* error = nullptr);
  void PaintPicture(gdi::HDC dest, long left, long top, long width, long height, long sourceLeft,
                    long sourceTop, std::uint32_t rop);
  void AlphaPaintPicture(gdi::HDC dest, long left, long top, long width, long height,
                         long sourceLeft, long sourceTop, std::uint8_t constantAlpha);

  gdi::HDC hDC() const { return dc_; }
  gdi::HBITMAP hDib() const { return dib_; }
  std::uint8_t* DIBSectionBitsPtr() const { return bits_; }

  void RandomiseBits(bool grey);
  void ClearUp();
  // A resized copy, or null when the new section cannot be made. Past the last row or column
  // the interpolation takes the last one.
  std::unique_ptr<cAlphaBitmap> Resample(long newHeight, long newWidth) const;

 private:
  std::string InfoBytes() const;
  std::uint8_t* Row(long bufferRow) const;  // rows counted bottom-up, as in the file
  gdi::HBITMAP dib_ = 0;
  gdi::HGDIOBJ previous_ = 0;
  gdi::HDC dc_ = 0;
  bool drawDib_ = false;
  std::uint8_t* bits_ = nullptr;
  long width_ = 0;
  long height_ = 0;
};

}  // namespace zv
