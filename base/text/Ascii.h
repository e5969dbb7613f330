#pragma once
// Case and blank rules of protocols, file formats and system names: ASCII only, whatever the
// locale, so that a byte of a UTF-8 sequence is never changed.

#include <string>
#include <string_view>

namespace text {

inline std::string AsciiUpper(std::string_view v) {
  std::string s(v);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

inline std::string AsciiLower(std::string_view v) {
  std::string s(v);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// s without the leading and trailing characters of the set.
inline std::string_view TrimSet(std::string_view s, std::string_view set = " \t\r\n") {
  const std::size_t b = s.find_first_not_of(set);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(set) - b + 1);
}

}  // namespace text
