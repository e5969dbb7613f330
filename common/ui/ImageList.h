#pragma once
// A keyed image list of 16 × 16 images: every pixel of the mask colour (#C0C0C0 unless given)
// turns transparent when an image is added, as the platform's masked image lists draw them.

#include <QIcon>
#include <QImage>

#include <map>
#include <string>
#include <vector>

namespace ui {

class ImageList {
 public:
  static constexpr QRgb kMaskColor = 0xFFC0C0C0;
  static constexpr int kSize = 16;
  explicit ImageList(QRgb maskColor = kMaskColor) : mask_(maskColor | 0xFF000000u) {}
  QRgb MaskColor() const { return mask_; }

  // 0, kErrKeyNotUnique for a key that is there, or kErrInvalidPicture for a null image.
  int Add(const std::string& key, const QImage& image);
  bool Has(const std::string& key) const { return images_.count(key) != 0; }
  // The masked image; a null image for a missing key.
  QImage Image(const std::string& key) const;
  // The icon of the key: its image, and its sharp image where one was given, which the icon
  // draws on screens of more than one device pixel a pixel instead of the image scaled up.
  QIcon Icon(const std::string& key) const;
  // Gives the key's picture drawn at a larger size for its icon; false for a key not there or
  // a null image.
  bool AddSharp(const std::string& key, const QImage& image);
  // The key's sharp picture; a null image when it has none.
  QImage Sharp(const std::string& key) const;
  // The picture for a drawer that keys out a colour of its own: opaque, the clear pixels in
  // clear, the partly clear ones (a drawn picture's smooth edges) laid over ground. A null
  // image for a missing key.
  QImage Picture(const std::string& key, QRgb clear, QRgb ground = 0xFFFFFFFF) const;
  std::size_t size() const { return images_.size(); }
  // The keys in the order they were added.
  const std::vector<std::string>& Keys() const { return keys_; }
  // Adds under key the picture of first with second drawn over it (both already masked);
  // kErrInvalidPicture when either is missing.
  int Overlay(const std::string& key, const std::string& first, const std::string& second);

 private:
  QRgb mask_;
  std::map<std::string, QImage> images_;
  std::map<std::string, QImage> sharp_;
  // One icon per key, made at its first use: a key's image never changes once added.
  mutable std::map<std::string, QIcon, std::less<>> icons_;
  std::vector<std::string> keys_;
};

constexpr int kErrInvalidPicture = 481;

}  // namespace ui
