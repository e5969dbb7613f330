#pragma once
// Settings files in the profile (INI) format, read and written with the rules of the Windows
// profile functions: Windows-1252 bytes on disk, UTF-8 in this API; CR LF line ends; sections
// and keys found without regard to case (every letter of the code page); blanks around names
// and values dropped; a value wrapped whole in matching quotes loses them; ";" starts a comment
// line; the first of repeated sections or keys counts.
//
// A file name that does not exist is also looked for without regard to case in its folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ini {

// The profile functions' usual buffer: a value read is at most 254 bytes once encoded.
constexpr std::size_t kDefaultBufferSize = 255;

// The value of key in section, cut to bufferSize - 1 encoded bytes, or the default (with its
// trailing blanks dropped, cut the same way) when the file, the section or the key is missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file,
                                    std::size_t bufferSize = kDefaultBufferSize);

// The same lookup in the bytes of a profile file that the caller has read itself.
std::string GetProfileStringOfText(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, const std::string& bytes,
                                   std::size_t bufferSize = kDefaultBufferSize);

// Creates or replaces key=value in section; creates the section (at the end of the file) and
// the file when missing. The rest of the file stays as it was, byte for byte. The file is
// replaced whole through a temporary file in the same folder, so a reader never sees half a
// file. False when the file cannot be written, or when a name or the value holds a line break
// or NUL (or the key an "=", or the section a "]"), which the format cannot hold.
[[nodiscard]] bool WritePrivateProfileString(std::string_view section, std::string_view key,
                                             std::string_view value,
                                             const std::filesystem::path& file);

}  // namespace ini
