// Any dpkg status text (and apt's record of automatic installs) through the installed-programs
// reader. The input is the status text, or the two texts split at the first form feed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sysinfo/InstalledPrograms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = all.find('\f');
  const std::string_view status = all.substr(0, cut);
  const std::string_view extended =
      cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
  const auto programs = sysinfo::ParseInstalledPrograms(status, extended);
  // A program comes from a stanza of its own, each at least "Package:" long.
  if (programs.size() > status.size() / 8 + 1) __builtin_trap();
  // Texts taken from the status's bytes: at most three bytes of UTF-8 for each, and the
  // architecture after the name.
  const std::size_t most = 3 * status.size() + 1;
  for (const auto& p : programs) {
    if (p.name.size() > 2 * most || p.version.size() > most || p.publisher.size() > most)
      __builtin_trap();
  }
  return 0;
}
