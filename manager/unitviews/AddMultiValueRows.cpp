#include "manager/unitviews/AddMultiValueRows.h"

#include <vector>

namespace unitviews {
namespace {

std::string TrimBlanks(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Split(const std::string& s, const std::string& sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size()) {
    parts.push_back(s.substr(start, at - start));
  }
  parts.push_back(s.substr(start));
  return parts;
}

}  // namespace

int AddMultiValueRows(const std::string& caption, const std::string& value,
                      const std::string& iconKey, std::string separator, ui::KeyedList* list,
                      bool onlyWithData) {
  if (separator.empty()) separator = ";";
  if (list == nullptr) return 0;
  std::string text = value;
  if (text.compare(0, separator.size(), separator) == 0) text.erase(0, separator.size());
  text = TrimBlanks(text);
  // A value of blanks counts as empty, like the separator alone.
  if (text.empty()) {
    if (onlyWithData) return 0;
    return list->AddRow(ui::ListRow{caption, " " + caption, iconKey, {""}});
  }
  std::vector<std::string> entries = Split(text, separator);
  if (entries.size() > 1 && entries.back().empty()) entries.pop_back();
  if (const int err = list->AddRow(ui::ListRow{caption, " " + caption, iconKey, {entries[0]}}))
    return err;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const ui::ListRow row{caption + std::to_string(i - 1), "", "", {entries[i]}};
    if (const int err = list->AddRow(row)) return err;
  }
  return 0;
}

}  // namespace unitviews
