/*
 * Builds bitmap files in memory and writes them to disk by way of fsys::WriteFileAtomic.
 * Bitmap24FileBytes turns an image into an information block and padded rows, and BitmapFileBytes
 * puts the file header in front. Numbers are stored byte by byte, so the result doesn't depend on
 * the host's byte order.
 */
#include "platform/gdi/BmpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/fs/Files.h"

namespace gdi {

namespace {

void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string BitmapFileBytes(std::string_view info, std::string_view pixels) {
  std::string out;
  out.reserve(14 + info.size() + pixels.size());
  // Stored low byte first, 0x4D42 becomes 0x42 0x4D, the letters "BM".
  Put16(out, 0x4D42);
  Put32(out, static_cast<std::uint32_t>(14 + info.size() + pixels.size()));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(14 + info.size()));
  out.append(info);
  out.append(pixels);
  return out;
}

std::string Bitmap24FileBytes(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const int w = image.width(), h = image.height();
  // Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives 16,
  // so one zero byte is added.
  const int stride = (w * 3 + 3) & ~3;
  std::string info;
  Put32(info, 40);
  Put32(info, static_cast<std::uint32_t>(w));
  Put32(info, static_cast<std::uint32_t>(h));
  Put16(info, 1);
  Put16(info, 24);
  Put32(info, 0);
  Put32(info, static_cast<std::uint32_t>(stride * h));
  for (int i = 0; i < 4; ++i) Put32(info, 0);
  std::string pixels;
  pixels.reserve(static_cast<std::size_t>(stride) * h);
  // A positive height in the header means the bottom row comes first.
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // Blue, green, red is the order a 24-bit bitmap stores.
      pixels.push_back(static_cast<char>(line[x] & 0xFF));
      pixels.push_back(static_cast<char>((line[x] >> 8) & 0xFF));
      pixels.push_back(static_cast<char>((line[x] >> 16) & 0xFF));
    }
    pixels.append(static_cast<std::size_t>(stride - w * 3), '\0');
  }
  return BitmapFileBytes(info, pixels);
}

long Win32ErrorFromErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return 5;
    case ENOENT:
    case ENOTDIR:
      return 3;
    case ENOSPC:
    case EDQUOT:
      return 112;
    case EEXIST:
      return 80;
    case EBUSY:
      return 32;
    // Any errno not listed becomes 31, the general failure, so an error is not mistaken for
    // success.
    default:
      return 31;
  }
}

long WriteFileReplacing(const std::filesystem::path& file, std::string_view bytes, bool* created) {
  const int failure = fsys::WriteFileAtomic(file, bytes, 0644, created);
  return failure == 0 ? 0 : Win32ErrorFromErrno(failure);
}

}  // namespace gdi
