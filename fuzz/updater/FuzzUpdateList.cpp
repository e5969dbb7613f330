// Fuzzes what the updater reads from outside: the ELF version note reader (input taken as a
// whole file) and the update list's signature check and field split (input taken as a reply).

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/fs/FileVersion.h"
#include "updater/core/ListFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fsys::ParseElfVersionNote(size, [&](std::uint64_t off, void* dst, std::size_t n) {
    if (off > size || n > size - off) return false;
    std::memcpy(dst, data + off, n);
    return true;
  });
  updater::VerifiedListBytes(input, "");
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = input.find("<BR>", start);
    updater::SplitFields(input.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 4;
  }
  return 0;
}
