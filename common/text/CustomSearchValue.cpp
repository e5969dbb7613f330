/*
 * Builds and takes apart custom search values, which are a fixed-length marker followed by parts
 * joined with ";". Splitting skips the marker by length without checking which one it is, so the
 * kind has to be asked for separately.
 */
#include "common/text/CustomSearchValue.h"

namespace text {

std::optional<SearchKind> LeadingSearchKind(std::string_view value) {
  // substr stops at the end of a shorter text, which then matches no marker.
  const std::string_view marker = value.substr(0, kMarkerLength);
  if (marker == kIniMarker) return SearchKind::kIni;
  if (marker == kRegMarker) return SearchKind::kRegistry;
  if (marker == kEnvMarker) return SearchKind::kEnvironment;
  return std::nullopt;
}

std::optional<SearchParts> SplitSearchValue(std::string_view value) {
  if (value.size() < kMarkerLength) return std::nullopt;
  // In ";INI;a.ini;Main;Key" a is 10 and b is 15, giving "a.ini", "Main" and "Key".
  const std::size_t a = value.find(';', kMarkerLength);
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t b = value.find(';', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  return SearchParts{std::string(value.substr(kMarkerLength, a - kMarkerLength)),
                     std::string(value.substr(a + 1, b - a - 1)), std::string(value.substr(b + 1))};
}

std::string JoinSearchValue(SearchKind kind, std::string_view first, std::string_view second,
                            std::string_view rest) {
  const std::string_view marker = kind == SearchKind::kRegistry ? kRegMarker : kIniMarker;
  std::string out(marker);
  out.append(first).append(";").append(second).append(";").append(rest);
  return out;
}

std::string EnvironmentSearchValue(std::string_view variable) {
  return std::string(kEnvMarker) + std::string(variable);
}

}  // namespace text
