#pragma once
// The suite's LZ77-family packer. The server service unpacks what the agent sends, so the
// packed text is a wire format: token count and flag-byte count (4 bytes each, most
// significant first), the flag bytes (bit k mod 8 of byte k div 8 set for a match), the first
// 4 input bytes, then the tokens: a literal byte, or a match of distance high byte, distance
// low byte and length (3 to 255, distance 1 to 65535). Which match is taken is part of the
// format: the longest the upward probe in steps of 3 finds, at its first occurrence in the
// window, with the quirks of the probe at the length cap.

#include <filesystem>
#include <string>
#include <string_view>

namespace dat {

// The packed text of the bytes; an input of 4 bytes or fewer is its own packed text.
std::string LzssPack(std::string_view input);

// The packed file's path: the input path with its last three characters replaced by "WNC".
std::filesystem::path PackedPath(const std::filesystem::path& path);

// Packs a file into its .WNC file: the packed text and "##wnc##", no line end. The file is
// created without following a link. Returns the .WNC path; on failure the input path, with the
// reason in *error; the empty path for an empty path.
std::filesystem::path PackFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace dat
