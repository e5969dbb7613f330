#pragma once
// Small procedures of the agent's main module that the collectors use.

#include <cstdint>
#include <string>
#include <string_view>

namespace agent {

struct WindowsVersion {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t platformId = 0;  // 1 the Windows 9x family, 2 the NT family, else this system's own
};

// The version of the running system, from the platform's version record.
WindowsVersion GetWindowsVersion();

// A 64-bit count as the fixed-point currency value (a 64-bit count of ten-thousandths) of the
// same whole number. False (overflow) when the number is above (2^63 - 1) / 10000.
bool LargeIntToCurrency(std::uint64_t value, std::int64_t* tenThousandths);

// Removes the second blank of the first pair of blanks, again and again, at most 1001 times.
std::string CollapseDoubleSpaces(std::string_view text);

}  // namespace agent
