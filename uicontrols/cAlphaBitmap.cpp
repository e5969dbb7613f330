/*
 * Keeps a 32-bit bitmap selected into its own memory device context, so it can be painted by blits
 * and also edited directly through its pixel memory. Creation first releases the previous bitmap,
 * then makes the context, the pixel section and the selection in that order; ClearUp undoes them
 * in reverse. The painting, saving and resampling code relies on the size, pixel pointer and
 * context set there. Colours are held multiplied by their alpha where random pixels are made,
 * which is the form alpha blending expects.
 */
#include "uicontrols/cAlphaBitmap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "platform/ctlhost/SystemMessage.h"
#include "platform/gdi/BmpFile.h"
#include "uicontrols/modCommon.h"

namespace zv {

namespace {

// Appends the low byte first, whatever the machine's own byte order: 40 becomes the bytes 40, 0,
// 0, 0.
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Tests against 32-bit limits because long can be wider on some platforms, so callers must widen
// to long long before multiplying.
bool Overflows(long long v) {
  return v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min();
}

}  // namespace

cAlphaBitmap::~cAlphaBitmap() { ClearUp(); }

bool cAlphaBitmap::CreateDIB(gdi::HDC, long width, long height, gdi::HBITMAP* dib,
                             com::Error* error) {
  bits_ = nullptr;
  if (dib) *dib = 0;
  if (error) *error = {};
  // The size check comes before the stored dimensions change: 30000 by 20000 needs 2,400,000,000
  // bytes, over the limit of 2,147,483,647, and is refused with an overflow error.
  if (Overflows(static_cast<long long>(width) * height * 4)) {
    if (error) *error = com::MakeError(com::kErrOverflow, "zvControl1.cDIBSection");
    return false;
  }
  width_ = width;
  height_ = height;
  void* bits = nullptr;
  const gdi::HBITMAP h = gdi::CreateDIBSection32(static_cast<int>(width), static_cast<int>(height),
                                                 &bits);
  bits_ = static_cast<std::uint8_t*>(bits);
  if (dib) *dib = h;
  return h != 0;
}

bool cAlphaBitmap::Create(long width, long height) {
  // ClearUp resets this flag, so it is saved here and put back only once the new bitmap exists.
  const bool drawDib = drawDib_;
  ClearUp();
  dc_ = gdi::CreateCompatibleDC(0);
  if (!dc_) return false;
  if (CreateDIB(dc_, width, height, &dib_)) {
    // The object displaced here must be kept, since ClearUp selects it back before deleting the
    // bitmap.
    previous_ = gdi::SelectObject(dc_, dib_);
    drawDib_ = drawDib;
    return true;
  }
  gdi::DeleteDC(dc_);
  dc_ = 0;
  // CreateDIB may already have stored the requested size, so a failure sets it back to zero to
  // match the absent bitmap.
  width_ = height_ = 0;
  return false;
}

void cAlphaBitmap::CreateFromPicture(const ctlhost::Picture& picture) {
  if (picture) CreateFromHBitmap(picture->Handle());
}

void cAlphaBitmap::CreateFromHBitmap(gdi::HBITMAP bitmap) {
  gdi::BitmapDesc desc;
  if (!gdi::GetBitmapDesc(bitmap, &desc)) return;
  // A bitmap that cannot be described leaves the present contents alone, but from here on they are
  // gone, even if a later step fails.
  if (!Create(desc.width, desc.height)) return;
  const gdi::HDC screen = gdi::GetScreenDC();
  if (!screen) return;
  const gdi::HDC memory = gdi::CreateCompatibleDC(screen);
  gdi::ReleaseDC(screen);
  if (!memory) return;
  const gdi::HGDIOBJ old = gdi::SelectObject(memory, bitmap);
  LoadPictureBlt(memory, 0, 0, -1, -1, gdi::kSrcCopy);
  // The caller still owns the source bitmap; it is deselected before the context goes and is not
  // deleted.
  gdi::SelectObject(memory, old);
  gdi::DeleteDC(memory);
}

// Four bytes a pixel already end on a 32-bit boundary, so rows need no padding: 5 pixels take 20
// bytes. Overflow returns 0 and sets the error.
long cAlphaBitmap::BytesPerScanLine(com::Error* error) const {
  if (Overflows(static_cast<long long>(width_) * 4)) {
    if (error) *error = com::MakeError(com::kErrOverflow, "zvControl1.cDIBSection");
    return 0;
  }
  if (error) *error = {};
  return width_ * 4;
}

void cAlphaBitmap::LoadPictureBlt(gdi::HDC source, long left, long top, long width, long height,
                                  std::uint32_t rop) {
  // A negative width or height stands for the bitmap's own size, which is how the full copies in
  // this class pass -1.
  if (width < 0) width = width_;
  if (height < 0) height = height_;
  gdi::BitBlt(dc_, 0, 0, static_cast<int>(width), static_cast<int>(height), source,
              static_cast<int>(left), static_cast<int>(top), rop);
}

std::string cAlphaBitmap::InfoBytes() const {
  std::string info;
  Put32(info, 40);
  Put32(info, static_cast<std::uint32_t>(width_));
  // The positive height declares rows stored from the bottom up, so SavePicture must supply them
  // in that order.
  Put32(info, static_cast<std::uint32_t>(height_));
  info.push_back(1);
  info.push_back(0);
  info.push_back(32);
  info.push_back(0);
  Put32(info, 0);
  Put32(info, static_cast<std::uint32_t>(width_ * height_ * 4));
  info.append(16, '\0');
  info.append(4, '\0');  // the one colour-table entry
  return info;
}

// Counts rows from the bottom of the picture while memory starts at the top. With width 2 and
// height 3, row 0 begins at byte 16 and row 2 at byte 0. Needs bits_ to be set.
std::uint8_t* cAlphaBitmap::Row(long bufferRow) const {
  return bits_ + (height_ - 1 - bufferRow) * width_ * 4;
}

bool cAlphaBitmap::SavePicture(const std::filesystem::path& file, com::Error* error) {
  if (error) *error = {};
  std::string pixels;
  if (bits_) {
    pixels.reserve(static_cast<std::size_t>(width_ * height_ * 4));
    for (long y = 0; y < height_; ++y) {
      pixels.append(reinterpret_cast<const char*>(Row(y)), static_cast<std::size_t>(width_ * 4));
    }
  }
  bool created = false;
  const long status = gdi::WriteFileReplacing(file, gdi::BitmapFileBytes(InfoBytes(), pixels),
                                              &created);
  // The error is filled only when the file was not created; a failure after that is told by the
  // false result alone, so callers must check both.
  if (!created) {
    if (error) {
      *error = com::MakeError(com::kErrCantPerform, "zvControl1.cDIBSection",
                              ctlhost::SystemMessage(status));
    }
    return false;
  }
  return status == 0;
}

void cAlphaBitmap::PaintPicture(gdi::HDC dest, long left, long top, long width, long height,
                                long sourceLeft, long sourceTop, std::uint32_t rop) {
  if (width < 0) width = width_;
  if (height < 0) height = height_;
  // DrawDib would draw without the raster operation: a plain copy.
  gdi::BitBlt(dest, static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
              static_cast<int>(height), dc_, static_cast<int>(sourceLeft),
              static_cast<int>(sourceTop), drawDib_ ? gdi::kSrcCopy : rop);
}

void cAlphaBitmap::AlphaPaintPicture(gdi::HDC dest, long left, long top, long width,
                                     long height, long sourceLeft, long sourceTop,
                                     std::uint8_t constantAlpha) {
  if (width < 0) width = width_;
  if (height < 0) height = height_;
  // Source and destination sizes are the same, so nothing is stretched. The last two blend values
  // combine constantAlpha with each pixel's own alpha; 255 leaves the pixel alpha as it is.
  gdi::AlphaBlend(dest, static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                  static_cast<int>(height), dc_, static_cast<int>(sourceLeft),
                  static_cast<int>(sourceTop), static_cast<int>(width), static_cast<int>(height),
                  gdi::BlendFunction{0, 0, constantAlpha, 1});
}

void cAlphaBitmap::RandomiseBits(bool grey) {
  if (!bits_) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Seeding from the clock gives a new pattern from one call to the next.
  std::mt19937 gen(static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
  std::uniform_real_distribution<double> rnd(0.0, 1.0);
  for (long y = 0; y < height_; ++y) {
    std::uint8_t* row = Row(y);
    for (long x = 0; x < width_ * 4; x += 4) {
      if (grey) {
        const long g = RoundEven(rnd(gen) * 255);
        const long a = RoundEven(rnd(gen) * 255);
        // Scaling by alpha keeps the colour no larger than it: alpha 128 and grey 200 store 100.
        const auto v = static_cast<std::uint8_t>(RoundEven(a * g / 255.0));
        row[x + 3] = static_cast<std::uint8_t>(a);
        row[x] = row[x + 1] = row[x + 2] = v;
      } else {
        const long a = RoundEven(rnd(gen) * 255);
        row[x + 3] = static_cast<std::uint8_t>(a);
        for (int k = 0; k < 3; ++k) {
          // Each channel draws its own random value but shares the pixel's alpha.
          row[x + k] = static_cast<std::uint8_t>(RoundEven(rnd(gen) * 255 * a / 255.0));
        }
      }
    }
  }
}

void cAlphaBitmap::ClearUp() {
  if (dc_) {
    if (dib_) {
      // The bitmap must leave the context before it is deleted, and the context goes last. The
      // zeroed handles let a repeated call do nothing.
      gdi::SelectObject(dc_, previous_);
      gdi::DeleteObject(dib_);
    }
    gdi::DeleteDC(dc_);
  }
  dc_ = 0;
  dib_ = 0;
  previous_ = 0;
  bits_ = nullptr;
  width_ = height_ = 0;
  drawDib_ = false;
}

// Bilinear scaling into a new bitmap owned by the caller; null when it cannot be created. The
// height comes first here, whereas Create takes the width first.
std::unique_ptr<cAlphaBitmap> cAlphaBitmap::Resample(long newHeight, long newWidth) const {
  auto out = std::make_unique<cAlphaBitmap>();
  if (!out->Create(newWidth, newHeight)) return nullptr;
  if (newWidth == width_ && newHeight == height_) {
    out->LoadPictureBlt(dc_, 0, 0, -1, -1, gdi::kSrcCopy);
    return out;
  }
  if (!bits_) return out;
  // Using width minus one keeps the right-hand neighbour inside the source: 5 columns scaled to 8
  // give 0.5, so the last output column samples 3.5, between columns 3 and 4.
  const double xScale = static_cast<double>(width_ - 1) / newWidth;
  const double yScale = static_cast<double>(height_ - 1) / newHeight;
  auto at = [this](long x, long y, int k) {
    // Clamping matters for a source one pixel wide or high, where the neighbour at index 1 falls
    // back to 0.
    x = std::clamp(x, 0L, width_ - 1);
    y = std::clamp(y, 0L, height_ - 1);
    return static_cast<double>(Row(y)[x * 4 + k]);
  };
  for (long y = 0; y < newHeight; ++y) {
    const double sy = yScale * y;
    const long y0 = static_cast<long>(std::floor(sy));
    const double fy = sy - y0;
    std::uint8_t* row = out->Row(y);
    for (long x = 0; x < newWidth; ++x) {
      const double sx = xScale * x;
      const long x0 = static_cast<long>(std::floor(sx));
      const double fx = sx - x0;
      for (int k = 0; k < 3; ++k) {
        // Blends vertically in both columns, then horizontally. Values 10 over 20 and 30 over 40
        // with fy 0.5 give 15 and 35, and fx 0.25 then gives 20.
        const long left = RoundEven((1 - fy) * at(x0, y0, k) + fy * at(x0, y0 + 1, k));
        const long right = RoundEven((1 - fy) * at(x0 + 1, y0, k) + fy * at(x0 + 1, y0 + 1, k));
        row[x * 4 + k] =
            static_cast<std::uint8_t>(std::clamp(RoundEven((1 - fx) * left + fx * right), 0L, 255L));
      }
    }
  }
  return out;
}

}  // namespace zv
