#pragma once
// Small text procedures several programs share: blank runs and dotted IPv4 addresses.

#include <string>

namespace text {

// Every run of blanks becomes one blank; the result is also written back.
std::string CollapseSpaces(std::string& text);

// A dotted quad: four non-empty decimal parts 0 to 255 (leading zeros allowed). The text is
// trimmed of blanks in place.
bool IsValidIPv4(std::string& text);

}  // namespace text
