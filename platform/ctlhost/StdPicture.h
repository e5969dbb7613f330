#pragma once
// The standard picture object: a bitmap or an icon (with its transparent mask) kept as an
// image, its size in HIMETRIC units (pixels x 2540 / 96) and the bitmap handle that drawing
// code selects into a context. Metafile types are known by number but hold no drawing.

#include <QIcon>
#include <QImage>

#include <memory>

#include "platform/gdi/Gdi.h"

namespace ctlhost {

class StdPicture {
 public:
  enum Type { kNone = 0, kBitmap = 1, kMetafile = 2, kIcon = 3, kEnhMetafile = 4 };

  // The empty picture (type 0).
  StdPicture() = default;
  ~StdPicture();
  StdPicture(const StdPicture&) = delete;
  StdPicture& operator=(const StdPicture&) = delete;

  // sharp: the same picture drawn at a larger size (an image of twice the pixels), which a
  // screen of more device pixels a pixel draws instead of the image scaled up.
  static std::shared_ptr<StdPicture> FromImage(const QImage& image, Type type = kBitmap,
                                               const QImage& sharp = QImage());
  // Takes the bitmap's pixels and owns the handles from then on (deleting them with itself).
  static std::shared_ptr<StdPicture> FromBitmap(gdi::HBITMAP bitmap, gdi::HPALETTE palette);

  Type type() const { return type_; }
  int PixelWidth() const { return image_.width(); }
  int PixelHeight() const { return image_.height(); }
  long Width() const { return ToHimetric(PixelWidth()); }
  long Height() const { return ToHimetric(PixelHeight()); }
  const QImage& Image() const { return image_; }
  bool HasSharp() const { return !sharp_.isNull(); }
  // The picture as an icon: its image, and its sharp image where it has one (SharpIcon).
  QIcon Icon() const;
  // The bitmap handle (the picture's default property); 0 for an empty picture.
  gdi::HBITMAP Handle() const;
  gdi::HPALETTE hPal() const { return palette_; }

  static long ToHimetric(int pixels);
  static int ToPixels(long himetric);

 private:
  Type type_ = kNone;
  QImage image_;
  QImage sharp_;
  mutable QIcon icon_;
  mutable gdi::HBITMAP handle_ = 0;
  gdi::HPALETTE palette_ = 0;
};

using Picture = std::shared_ptr<StdPicture>;

// The icon of a picture and its drawing at a larger size (none when sharp is null). The larger
// one is added as a size of its own, not as a picture of a device pixel ratio: then the icon
// draws from it (scaled down) at every ratio above one, 1.25 and 1.5 as well as 2, and the
// picture as it is at one.
QIcon SharpIcon(const QImage& image, const QImage& sharp);

}  // namespace ctlhost
