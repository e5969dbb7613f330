/*
 * Converts the platform's version record to signed fields, scales whole counts to ten-thousandths
 * and squeezes runs of blanks, with no state shared between calls.
 */
#include "agent/collectors/LumitaxProcedures.h"

#include <limits>

#include "platform/sysinfo/SystemFacts.h"

namespace agent {

WindowsVersion GetWindowsVersion() {
  WindowsVersion v;
  sysinfo::VersionInfo info;
  if (!sysinfo::GetVersionEx(&info)) {
    v.platformId = static_cast<std::int32_t>(sysinfo::kVerPlatformLinux);
    return v;
  }
  v.major = static_cast<std::int32_t>(info.major);
  v.minor = static_cast<std::int32_t>(info.minor);
  v.platformId = static_cast<std::int32_t>(info.platformId);
  return v;
}

bool LargeIntToCurrency(std::uint64_t value, std::int64_t* tenThousandths) {
  constexpr std::uint64_t kMax =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 10000;
  // Tested before the multiplication, which therefore cannot overflow: 922337203685477 passes,
  // 922337203685478 returns false and leaves the output untouched.
  if (value > kMax) return false;
  *tenThousandths = static_cast<std::int64_t>(value) * 10000;
  return true;
}

std::string CollapseDoubleSpaces(std::string_view text) {
  std::string s(text);
  for (int pass = 0; pass < 1001; ++pass) {
    const auto pos = s.find("  ");
    if (pos == std::string::npos) break;
    // One blank goes per pass, so three in a row take two passes.
    s.erase(pos + 1, 1);
  }
  return s;
}

}  // namespace agent
