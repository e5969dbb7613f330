/*
 * Tidies blanks and checks IPv4 addresses, working directly on the caller's string. The address
 * check leaves the trimmed text behind even when it fails.
 */
#include "common/text/TextChecks.h"

#include <string_view>

namespace text {

std::string CollapseSpaces(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  text = out;
  return out;
}

bool IsValidIPv4(std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return false;
  }
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  int parts = 0;
  std::size_t pos = 0;
  while (true) {
    const std::size_t dot = text.find('.', pos);
    const std::string_view part = std::string_view(text).substr(
        pos, dot == std::string::npos ? std::string::npos : dot - pos);
    // A leading, doubled or trailing dot makes an empty part: "1.2.3." fails on its fourth.
    if (part.empty()) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      // Testing after each digit keeps value from overflowing, however long the part is.
      if (value > 255) return false;
    }
    ++parts;
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  return parts == 4;
}

}  // namespace text
