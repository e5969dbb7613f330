#pragma once
// The value text of a custom search in LUMITAX.INI: a five-character kind marker (";INI;",
// ";REG;", ";ENV;") and its parts joined by ";" without escaping. The options dialog builds and
// splits it; the agent splits it to look the value up.

#include <optional>
#include <string>
#include <string_view>

namespace text {

inline constexpr std::string_view kIniMarker = ";INI;";
inline constexpr std::string_view kRegMarker = ";REG;";
inline constexpr std::string_view kEnvMarker = ";ENV;";
inline constexpr std::size_t kMarkerLength = 5;

enum class SearchKind { kIni = 0, kRegistry = 1, kEnvironment = 2 };

// The kind its leading marker names; nothing for any other text.
std::optional<SearchKind> LeadingSearchKind(std::string_view value);

// first ";" second ";" rest, read from the sixth character on; the rest may hold ";" itself.
// Nothing when the text has fewer ";" than that.
struct SearchParts {
  std::string first;
  std::string second;
  std::string rest;
};
std::optional<SearchParts> SplitSearchValue(std::string_view value);

// marker + first ";" second ";" rest (INI file, section, key; hive, key path, value name).
std::string JoinSearchValue(SearchKind kind, std::string_view first, std::string_view second,
                            std::string_view rest);
// ";ENV;" + variable.
std::string EnvironmentSearchValue(std::string_view variable);

}  // namespace text
