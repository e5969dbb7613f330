// Fuzzes the PE version reader. An input that starts with "MZ" is a whole file; any other input
// becomes the resource section of a small valid image (its first byte picks PE32 or PE32+), so
// the fuzzer reaches the resource walk without having to learn the headers.

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fs/FileVersion.h"

namespace {

void Put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

std::string Image(const std::uint8_t* data, std::size_t size) {
  const bool wide = size > 0 && (data[0] & 1);
  const std::uint16_t optionalSize = wide ? 240 : 224;
  const std::size_t pe = 0x80, opt = pe + 24, sections = opt + optionalSize, raw = 0x200;
  std::string s(raw, '\0');
  Put16(s, 0, 0x5A4D);
  Put32(s, 0x3C, pe);
  Put32(s, pe, 0x00004550);
  Put16(s, pe + 6, 1);
  Put16(s, pe + 20, optionalSize);
  Put16(s, opt, wide ? 0x20B : 0x10B);
  const std::size_t dirs = opt + (wide ? 112 : 96);
  Put32(s, opt + (wide ? 108 : 92), 16);
  Put32(s, dirs + 16, 0x1000);
  Put32(s, dirs + 20, static_cast<std::uint32_t>(size));
  Put32(s, sections + 8, static_cast<std::uint32_t>(size));
  Put32(s, sections + 12, 0x1000);
  Put32(s, sections + 16, static_cast<std::uint32_t>(size));
  Put32(s, sections + 20, raw);
  s.append(reinterpret_cast<const char*>(data), size);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 'M' && data[1] == 'Z') {
    (void)fsys::ParseFileVersion(std::string_view(reinterpret_cast<const char*>(data), size));
  } else {
    (void)fsys::ParseFileVersion(Image(data, size));
  }
  return 0;
}
