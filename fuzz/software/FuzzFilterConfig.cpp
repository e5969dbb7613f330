// Feeds arbitrary bytes to the software filter file reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/software/FilterConfigReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<software::FilterEntry> entries;
  std::string error;
  const bool ok = software::ReadFilterConfig(
      std::string_view(reinterpret_cast<const char*>(data), size), &entries, &error);
  if (!ok && !entries.empty()) __builtin_trap();  // a refused document yields nothing
  return 0;
}
