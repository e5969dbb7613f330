#pragma once
// Bitmap files: the file header in front of an information block and pixels, and a write that
// replaces a file through a temporary name so that a failed write leaves nothing half-written.

#include <filesystem>
#include <string>
#include <string_view>

class QImage;

namespace gdi {

// "BM", the file size, 0, the offset of the pixels (14 + the information block's size), then
// the block and the pixels as given.
std::string BitmapFileBytes(std::string_view info, std::string_view pixels);

// A 24-bit file of the image: a 40-byte header, rows bottom-up padded to 4 bytes.
std::string Bitmap24FileBytes(const QImage& image);

// Writes the bytes under a temporary name in the file's folder and renames it over the file.
// 0, or the platform's error number (5 access denied, 3 path not found, 112 disk full, ...);
// *created tells whether the temporary file could be made at all.
long WriteFileReplacing(const std::filesystem::path& file, std::string_view bytes, bool* created);

// The platform's error number for an errno value.
long Win32ErrorFromErrno(int err);

}  // namespace gdi
