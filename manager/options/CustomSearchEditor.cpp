#include "manager/options/CustomSearchEditor.h"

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

bool LoadSearchIntoBoxes(const CustomSearch& search, SearchBoxes& boxes) {
  const std::optional<text::SearchKind> kind = text::LeadingSearchKind(search.value);
  if (!kind) return false;
  if (*kind == text::SearchKind::kEnvironment) {
    boxes.variable = search.value.substr(text::kMarkerLength);
  } else {
    // A text without both separators fills what it has: the first part, then the second.
    text::SearchParts parts;
    if (auto split = text::SplitSearchValue(search.value)) {
      parts = *split;
    } else {
      const std::string rest = search.value.substr(text::kMarkerLength);
      const std::size_t a = rest.find(';');
      parts.first = rest.substr(0, a);
      if (a != std::string::npos) parts.second = rest.substr(a + 1);
    }
    if (*kind == text::SearchKind::kIni) {
      boxes.iniFile = parts.first;
      boxes.iniSection = parts.second;
      boxes.iniKey = parts.rest;
    } else {
      boxes.hive = parts.first;
      boxes.regKey = parts.second;
      boxes.regValue = parts.rest;
    }
  }
  boxes.kind = static_cast<int>(*kind);
  boxes.name = search.name;
  return true;
}

}  // namespace options
