#include "manager/unitviews/AddMultiValueRows.h"

#include <vector>

#include "base/text/VbStrings.h"

namespace unitviews {

int AddMultiValueRows(const std::string& caption, const std::string& value,
                      const std::string& iconKey, std::string separator, ui::KeyedList* list,
                      bool onlyWithData) {
  if (separator.empty()) separator = ";";
  if (list == nullptr) return 0;
  // Empty, or the separator alone: a caption row without value.
  if (value.empty() || value == separator) {
    if (onlyWithData) return 0;
    return list->AddRow(ui::ListRow{caption, " " + caption, iconKey, {""}});
  }
  std::string listText = value;
  if (listText.compare(0, separator.size(), separator) == 0) listText.erase(0, separator.size());
  listText = text::Trim(listText);
  // Nothing but blanks leaves no entry to show: no row, and the caller goes on.
  if (listText.empty()) return kErrNoEntries;
  std::vector<std::string> entries = text::Split(listText, separator);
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
