#include "manager/options/CustomSearchEditor.h"

#include <array>
#include <string_view>

namespace options {

std::optional<std::string> ValueOfBoxes(const SearchBoxes& b) {
  if (b.name.empty()) return std::nullopt;
  switch (b.kind) {
    case 0:
      if (b.iniFile.empty() || b.iniSection.empty() || b.iniKey.empty()) return std::nullopt;
      return text::JoinSearchValue(text::SearchKind::kIni, b.iniFile, b.iniSection, b.iniKey);
    case 1:
      if (b.hive.empty() || b.regKey.empty() || b.regValue.empty()) return std::nullopt;
      return text::JoinSearchValue(text::SearchKind::kRegistry, b.hive, b.regKey, b.regValue);
    case 2:
      if (b.variable.empty()) return std::nullopt;
      return text::EnvironmentSearchValue(b.variable);
    default:
      return std::nullopt;
  }
}

AddRefusal AddSearch(std::vector<CustomSearch>& list, const SearchBoxes& boxes) {
  if (list.size() > kMaxSearches - 1) return AddRefusal::kListFull;
  const std::optional<std::string> value = ValueOfBoxes(boxes);
  if (!value) return AddRefusal::kEmptyBox;
  for (const CustomSearch& s : list)
    if (s.value == *value) return AddRefusal::kDuplicate;
  list.push_back({boxes.name, *value});
  return AddRefusal::kNone;
}

namespace {

// The three parts read from the sixth character on: up to the first ";", up to the next, the
// rest. A text short of separators fills what it has (only a hand-edited file holds one).
text::SearchParts PartsFromSixth(const std::string& value) {
  text::SearchParts parts;
  const std::string rest = value.size() > text::kMarkerLength
                               ? value.substr(text::kMarkerLength)
                               : std::string();
  const std::size_t p1 = rest.find(';');
  parts.first = rest.substr(0, p1);
  if (p1 == std::string::npos) return parts;
  const std::size_t p2 = rest.find(';', p1 + 1);
  parts.second = rest.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1);
  if (p2 != std::string::npos) parts.rest = rest.substr(p2 + 1);
  return parts;
}

}  // namespace

bool LoadSearchIntoBoxes(const CustomSearch& search, SearchBoxes& boxes) {
  const std::string& v = search.value;
  bool loaded = false;
  // Three tests, each on its own and in this order: a later kind that matches anywhere in the
  // text splits it again and its kind is the one selected.
  const auto split = [&](std::string_view marker, text::SearchKind kind,
                         std::array<std::string*, 3> into) {
    if (v.find(marker) == std::string::npos) return;
    const text::SearchParts parts = PartsFromSixth(v);
    *into[0] = parts.first;
    *into[1] = parts.second;
    *into[2] = parts.rest;
    boxes.kind = static_cast<int>(kind);
    loaded = true;
  };
  split(";INI", text::SearchKind::kIni, {&boxes.iniFile, &boxes.iniSection, &boxes.iniKey});
  split(";REG", text::SearchKind::kRegistry, {&boxes.hive, &boxes.regKey, &boxes.regValue});
  if (v.find(";ENV") != std::string::npos) {
    boxes.variable = v.size() > text::kMarkerLength ? v.substr(text::kMarkerLength) : "";
    boxes.kind = static_cast<int>(text::SearchKind::kEnvironment);
    loaded = true;
  }
  boxes.name = search.name;
  return loaded;
}

}  // namespace options
