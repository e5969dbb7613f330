#pragma once
// The receiver's side of the packed text, written from the format alone: header, flags, head,
// tokens. Used by the tests to prove every packing.

#include <cstdint>
#include <string>
#include <vector>

namespace lzsstest {

inline std::uint32_t Be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

// The receiver's side, from the format alone: header, flags, head, tokens. Checks every rule a
// packed text must keep and returns false with the reason when one is broken.
struct Copy {
  std::size_t at;
  unsigned distance, length;
};

inline bool Unpack(const std::string& packed, std::size_t originalSize, std::string* out,
                   std::string* why, std::vector<Copy>* copies = nullptr) {
  if (originalSize <= 4) {
    *out = packed;
    return true;
  }
  if (packed.size() < 12) return *why = "too short", false;
  const std::uint32_t tokens = Be32(packed, 0);
  const std::uint32_t flagCount = Be32(packed, 4);
  if (flagCount != (tokens + 7) / 8) return *why = "flag count", false;
  std::size_t at = 8 + flagCount;
  if (packed.size() < at + 4) return *why = "no head", false;
  std::string text = packed.substr(at, 4);
  at += 4;
  for (std::uint32_t k = 0; k < tokens; ++k) {
    const bool match = (static_cast<unsigned char>(packed[8 + k / 8]) >> (k % 8)) & 1;
    if (!match) {
      if (at >= packed.size()) return *why = "literal past the end", false;
      text += packed[at++];
      continue;
    }
    if (at + 3 > packed.size()) return *why = "match past the end", false;
    const unsigned distance =
        static_cast<unsigned char>(packed[at]) << 8 | static_cast<unsigned char>(packed[at + 1]);
    const unsigned length = static_cast<unsigned char>(packed[at + 2]);
    at += 3;
    if (distance < 1 || length < 3)
      return *why = "bad match " + std::to_string(distance) + "/" + std::to_string(length), false;
    if (distance > text.size()) return *why = "distance before the start", false;
    if (length > distance) return *why = "copy overlaps the current position", false;
    if (copies) copies->push_back({text.size(), distance, length});
    const std::size_t from = text.size() - distance;
    text += text.substr(from, length);
  }
  if (at != packed.size()) return *why = "bytes after the last token", false;
  // Unused high bits of the last flag byte are zero.
  if (tokens % 8 != 0 &&
      (static_cast<unsigned char>(packed[8 + flagCount - 1]) >> (tokens % 8)) != 0)
    return *why = "stray flag bits", false;
  *out = text;
  return true;
}

}  // namespace lzsstest
