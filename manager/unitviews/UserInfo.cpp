/*
 * Shows a unit's stored user information as rows under two freshly set columns, handing each
 * entry's caption and comma-separated value to AddMultiValueRows.
 */
#include "manager/unitviews/UserInfo.h"

#include "common/strings/StringTables.h"
#include "manager/unitviews/AddMultiValueRows.h"

namespace unitviews {

void FillUserInfo(ui::KeyedList& list, const UnitRow& row, bool onlyWithData) {
  list.SetColumns({{strings::LoadResString(strings::kManager, 300), 1800},
                   {strings::LoadResString(strings::kManager, 301), 4400}});
  list.Clear();
  const std::string text = Column(row, "UserInfo").ToText();
  if (text.empty()) return;
  if (text.find(';') == std::string::npos) {
    // Not a run of entries: the whole text, without a caption.
    list.AddRow({"", " ", "default", {text}});
    return;
  }
  // Each entry starts at its own semicolon, so text before the first one is not shown. For
  // ";Room|12,14;Note" the first pass has at = 0 and next = 11, giving caption "Room" and value
  // "12,14"; the second gives "Note" without a caption.
  for (std::size_t at = text.find(';'); at != std::string::npos;) {
    const std::size_t next = text.find(';', at + 1);
    const std::string entry =
        text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const std::size_t bar = entry.find('|');
    if (bar == std::string::npos) {
      AddMultiValueRows("", entry, "default", ",", &list, onlyWithData);
    } else {
      AddMultiValueRows(entry.substr(0, bar), entry.substr(bar + 1), "default", ",", &list,
                        onlyWithData);
    }
    at = next;
  }
}

}  // namespace unitviews
