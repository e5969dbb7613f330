#pragma once
// The fixed file version of a PE file's version resource (PE32 and PE32+). Every read is
// checked against the file's size, so a damaged or hostile file gives no version, never a
// read outside it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fsys {

struct FileVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t build = 0;
  std::uint16_t revision = 0;
};

// The version of the file, or nothing when it is not a regular PE file with a version resource.
// The file is opened without following a link and without blocking (a FIFO answers nothing).
std::optional<FileVersion> ReadFileVersion(const std::filesystem::path& path);

// The same from the bytes of a whole file.
std::optional<FileVersion> ParseFileVersion(std::string_view image);

// The same through a reader of `size` bytes: read(offset, destination, count) fills the
// destination and answers true, or false when it cannot.
using ByteReader = std::function<bool(std::uint64_t, void*, std::size_t)>;
std::optional<FileVersion> ParseFileVersion(std::uint64_t size, const ByteReader& read);

// The version the build stamps into the suite's own ELF programs and libraries: the section
// kVersionNoteSection holding one note of owner "Zenvolta", type 1, whose description is the
// four numbers as little-endian unsigned 16-bit words. Nothing for any other file.
inline constexpr const char* kVersionNoteSection = ".note.zenvolta.version";
std::optional<FileVersion> ReadElfVersionNote(const std::filesystem::path& path);
std::optional<FileVersion> ParseElfVersionNote(std::uint64_t size, const ByteReader& read);

// The bytes of that note, as the build's stamp step adds them to a file.
std::string VersionNoteBytes(const FileVersion& version);

}  // namespace fsys
