#pragma once
// The facts a file search reports about one entry: attribute bits, size and times.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace fsys {

// Attribute bits in the platform's numbering.
inline constexpr std::uint32_t kAttrReadOnly = 1;    // the owner may not write it
inline constexpr std::uint32_t kAttrHidden = 2;      // its name begins with "."
inline constexpr std::uint32_t kAttrDirectory = 16;  // a folder
inline constexpr std::uint32_t kAttrArchive = 32;    // anything that is not a folder

struct FileFacts {
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;  // 0 for a folder
  // Seconds since 1970 (UTC). The creation time is the birth time when the file system keeps
  // one, else the last write.
  std::int64_t created = 0;
  std::int64_t accessed = 0;
  std::int64_t written = 0;
};

// The attribute bits of an entry: its own type (a link is not followed), write bit and name.
std::uint32_t AttributesOf(const std::filesystem::path& path);

// The facts of the entry itself (a link is not followed); nothing when it does not exist.
std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& path);

// As a find-first-file call answers: the entry named by the path, else the first entry of its
// folder whose name matches the last component without regard to case ("*" and "?" work).
// The entry's path goes to *found when asked.
std::optional<FileFacts> FindFirstFileFacts(const std::filesystem::path& path,
                                            std::filesystem::path* found = nullptr);

}  // namespace fsys
