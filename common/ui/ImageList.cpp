/*
 * Keeps small images by key and hands them out as masked images, flat opaque pictures or icons.
 * Add and Overlay fill images_ and keys_ together and refuse a key that exists. Icons are built
 * from images_ and sharp_ at first use and cached, so AddSharp, which changes what an icon is made
 * of, has to drop the cached one.
 */
#include "common/ui/ImageList.h"

#include <QPainter>
#include <QPixmap>

#include "common/ui/KeyedTree.h"
#include "platform/ctlhost/StdPicture.h"

namespace ui {

int ImageList::Add(const std::string& key, const QImage& image) {
  if (images_.count(key)) return kErrKeyNotUnique;
  if (image.isNull()) return kErrInvalidPicture;
  QImage masked = image.convertToFormat(QImage::Format_ARGB32);
  if (masked.size() != QSize(kSize, kSize)) {
    // Scaled before masking and without smoothing: blended edge colours would no longer equal the
    // mask colour and would stay visible.
    masked = masked.scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    for (int x = 0; x < masked.width(); ++x) {
      // The pixel's own alpha is left out of the comparison; mask_ is stored opaque to match.
      if ((line[x] | 0xFF000000u) == mask_) line[x] = 0;
    }
  }
  images_.emplace(key, std::move(masked));
  keys_.push_back(key);
  return 0;
}

QImage ImageList::Picture(const std::string& key, QRgb clear, QRgb ground) const {
  QImage out = Image(key);
  if (out.isNull()) return out;
  out = out.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int a = qAlpha(line[x]);
      if (a == 0) {
        line[x] = clear | 0xFF000000u;
      } else if (a < 255) {
        // Weighs each channel by alpha: black at alpha 128 over white gives 255 * 127 / 255 = 127.
        const auto mix = [a](int over, int under) { return (over * a + under * (255 - a)) / 255; };
        line[x] = qRgb(mix(qRed(line[x]), qRed(ground)), mix(qGreen(line[x]), qGreen(ground)),
                       mix(qBlue(line[x]), qBlue(ground)));
      }
    }
  }
  return out.convertToFormat(QImage::Format_RGB32);
}

int ImageList::Overlay(const std::string& key, const std::string& first,
                       const std::string& second) {
  if (images_.count(key)) return kErrKeyNotUnique;
  const QImage a = Image(first);
  const QImage b = Image(second);
  if (a.isNull() || b.isNull()) return kErrInvalidPicture;
  QImage combined = a;
  {
    // The block ends the painter before combined is moved into the map. Painting detaches combined
    // from a, so the stored first image stays as it was.
    QPainter painter(&combined);
    painter.drawImage(0, 0, b);
  }
  images_.emplace(key, std::move(combined));
  keys_.push_back(key);
  return 0;
}

QImage ImageList::Image(const std::string& key) const {
  auto it = images_.find(key);
  return it == images_.end() ? QImage() : it->second;
}

QIcon ImageList::Icon(const std::string& key) const {
  if (auto cached = icons_.find(key); cached != icons_.end()) return cached->second;
  auto it = images_.find(key);
  // A missing key is not cached, so its icon can still be made once the key is added.
  if (it == images_.end()) return QIcon();
  auto sharp = sharp_.find(key);
  const QIcon icon = ctlhost::SharpIcon(it->second, sharp == sharp_.end() ? QImage() : sharp->second);
  return icons_.emplace(key, icon).first->second;
}

QImage ImageList::Sharp(const std::string& key) const {
  auto it = sharp_.find(key);
  return it == sharp_.end() ? QImage() : it->second;
}

bool ImageList::AddSharp(const std::string& key, const QImage& image) {
  if (!images_.count(key) || image.isNull()) return false;
  sharp_[key] = image;
  icons_.erase(key);
  return true;
}

}  // namespace ui
