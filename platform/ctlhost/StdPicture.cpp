/*
 * Keeps a picture as an image and derives the other forms from it when they are asked for. Icon()
 * and Handle() are const but store their result in mutable fields, so later calls return the same
 * icon and handle. The picture owns its handles, taken over or made here, and callers must not
 * delete them.
 */
#include "platform/ctlhost/StdPicture.h"

#include <cmath>

namespace ctlhost {

StdPicture::~StdPicture() {
  if (handle_) gdi::DeleteObject(handle_);
  if (palette_) gdi::DeleteObject(palette_);
}

std::shared_ptr<StdPicture> StdPicture::FromImage(const QImage& image, Type type,
                                                  const QImage& sharp) {
  auto p = std::make_shared<StdPicture>();
  // A null image gives an empty picture of type kNone, not a null pointer.
  if (image.isNull()) return p;
  p->type_ = type;
  p->image_ = image.convertToFormat(type == kIcon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // Kept with its clear pixels whatever the type: it is drawn over the ground, not keyed.
  if (!sharp.isNull()) p->sharp_ = sharp.convertToFormat(QImage::Format_ARGB32);
  return p;
}

QIcon StdPicture::Icon() const {
  if (icon_.isNull() && !image_.isNull()) icon_ = SharpIcon(image_, sharp_);
  return icon_;
}

QIcon SharpIcon(const QImage& image, const QImage& sharp) {
  if (image.isNull()) return QIcon();
  QIcon icon(QPixmap::fromImage(image));
  if (!sharp.isNull()) {
    QImage large = sharp;
    large.setDevicePixelRatio(1);
    icon.addPixmap(QPixmap::fromImage(large));
  }
  return icon;
}

std::shared_ptr<StdPicture> StdPicture::FromBitmap(gdi::HBITMAP bitmap, gdi::HPALETTE palette) {
  auto p = std::make_shared<StdPicture>();
  QImage* image = gdi::BitmapImage(bitmap);
  // On this return the handles are not stored yet, so they stay with the caller.
  if (!image) return nullptr;
  p->type_ = kBitmap;
  p->image_ = image->convertToFormat(QImage::Format_RGB32);
  p->handle_ = bitmap;
  p->palette_ = palette;
  return p;
}

gdi::HBITMAP StdPicture::Handle() const {
  if (!handle_ && type_ != kNone && !image_.isNull()) {
    handle_ = gdi::CreateBitmapFromImage(image_, type_ == kIcon);
  }
  return handle_;
}

// 32 pixels give 846.67, rounded to 847, and ToPixels(847) gives 32.01, back to 32.
long StdPicture::ToHimetric(int pixels) { return std::lround(pixels * 2540.0 / 96.0); }
int StdPicture::ToPixels(long himetric) {
  return static_cast<int>(std::lround(himetric * 96.0 / 2540.0));
}

}  // namespace ctlhost
