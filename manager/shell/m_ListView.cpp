#include "manager/shell/m_ListView.h"

#include <QHeaderView>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"

namespace manager {
namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::size_t CharCount(const std::string& s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

text::Locale RunningLocale() {
  return strings::CurrentLanguage() == strings::Language::kNorwegian ? text::Locale::kNbNo
                                                                     : text::Locale::kEnUs;
}

constexpr int kCellMargin = 12;

}  // namespace

std::string SortKeyText(const std::string& kind, const std::string& text, text::Locale locale,
                        std::size_t numberWidth) {
  if (kind == "date") {
    text::VbDate date = 0;
    // An unreadable date sorts before every date.
    if (!text::ParseDate(text, locale, &date)) return std::string(14, '0');
    const text::DateParts p = text::PartsFromDate(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return buf;
  }
  if (kind == "ip") {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (true) {
      const std::size_t dot = text.find('.', pos);
      parts.push_back(text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
      if (dot == std::string::npos) break;
      pos = dot + 1;
    }
    if (parts.size() != 4) return text;
    std::string key;
    for (const std::string& part : parts) {
      if (part.size() < 3) key.append(3 - part.size(), '0');
      key += part;
    }
    return key;
  }
  if (kind == "number") {
    // Padded to the column's longest text, so long numbers keep their order.
    const std::size_t n = CharCount(text);
    return n >= numberWidth ? text : std::string(numberWidth - n, '0') + text;
  }
  return text;
}

std::string KindFromHeader(const std::string& header) {
  static constexpr struct {
    int id;
    const char* kind;
  } kHeaders[] = {{251, "date"}, {305, "date"}, {246, "ip"}, {209, "number"}, {211, "number"}};
  for (const auto& h : kHeaders)
    if (strings::HasResString(strings::kManager, h.id) &&
        header == strings::LoadResString(strings::kManager, h.id))
      return h.kind;
  if (header.find("dato") != std::string::npos) return "date";
  return "";
}

void SortListView(ReportList& list, int column, std::string kind) {
  if (column < 0 || column >= list.ColumnCount()) return;
  kind = kind.empty() ? KindFromHeader(list.HeaderText(column)) : Lower(kind);
  const bool keyed = kind == "date" || kind == "ip" || kind == "number";
  list.LockUpdate();
  const int rows = list.RowCount();
  if (keyed) {
    std::size_t width = 10;
    std::vector<std::string> shown(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      shown[r] = list.CellText(r, column);
      width = std::max(width, CharCount(shown[r]));
    }
    const text::Locale locale = RunningLocale();
    for (int r = 0; r < rows; ++r) {
      list.SetCellTag(r, column, shown[r]);
      list.SetCellText(r, column, SortKeyText(kind, shown[r], locale, width));
    }
  }
  list.SetSortKey(column);
  list.SetSorted(true);
  list.SetOrder(list.Order() == SortOrder::kAscending ? SortOrder::kDescending
                                                      : SortOrder::kAscending);
  if (keyed) {
    // Rows have moved; each cell carries its shown text in its tag.
    for (int r = 0; r < rows; ++r) list.SetCellText(r, column, list.CellTag(r, column));
  }
  AutoSizeColumns(list);
  list.UnlockUpdate();
}

void AutoSizeColumns(ReportList& list) {
  for (int c = 0; c < list.ColumnCount(); ++c) list.AutoSizeColumnUseHeader(c);
}

int TreeWidgetList::ColumnCount() const {
  return tree_.columnCount();
}

std::string TreeWidgetList::HeaderText(int column) const {
  return tree_.headerItem()->text(column).toStdString();
}

int TreeWidgetList::RowCount() const {
  return tree_.topLevelItemCount();
}

std::string TreeWidgetList::CellText(int row, int column) const {
  FlushSort();
  return tree_.topLevelItem(row)->text(column).toStdString();
}

void TreeWidgetList::SetCellText(int row, int column, const std::string& text) {
  FlushSort();
  tree_.topLevelItem(row)->setText(column, QString::fromStdString(text));
}

std::string TreeWidgetList::CellTag(int row, int column) const {
  FlushSort();
  return tree_.topLevelItem(row)->data(column, Qt::UserRole).toString().toStdString();
}

void TreeWidgetList::SetCellTag(int row, int column, const std::string& tag) {
  FlushSort();
  tree_.topLevelItem(row)->setData(column, Qt::UserRole, QString::fromStdString(tag));
}

void TreeWidgetList::SetSortKey(int column) {
  sortKey_ = column;
  Resort();
}

void TreeWidgetList::SetSorted(bool on) {
  sorted_ = on;
  Resort();
}

void TreeWidgetList::SetOrder(SortOrder order) {
  order_ = order;
  Resort();
}

// Under the lock a sort waits for the next look at the cells, so that setting key, switch and
// order in a row sorts once.
void TreeWidgetList::FlushSort() const {
  if (!resortPending_) return;
  auto* self = const_cast<TreeWidgetList*>(this);
  self->resortPending_ = false;
  self->SortNow();
}

void TreeWidgetList::Resort() {
  if (!sorted_) return;
  if (locks_ > 0) {
    resortPending_ = true;
    return;
  }
  SortNow();
}

void TreeWidgetList::SortNow() {
  QList<QTreeWidgetItem*> items = tree_.invisibleRootItem()->takeChildren();
  const int key = sortKey_;
  std::vector<std::pair<QString, QTreeWidgetItem*>> keyed;
  keyed.reserve(static_cast<std::size_t>(items.size()));
  for (QTreeWidgetItem* item : items) keyed.emplace_back(item->text(key), item);
  const bool descending = order_ == SortOrder::kDescending;
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first, Qt::CaseInsensitive);
    return descending ? c > 0 : c < 0;
  });
  for (qsizetype i = 0; i < items.size(); ++i) items[i] = keyed[static_cast<std::size_t>(i)].second;
  tree_.invisibleRootItem()->addChildren(items);
}

int TreeWidgetList::ContentWidth(int column) const {
  FlushSort();
  const QFontMetrics body = tree_.fontMetrics();
  int width = tree_.header()->fontMetrics().horizontalAdvance(tree_.headerItem()->text(column));
  for (int r = 0; r < tree_.topLevelItemCount(); ++r)
    width = std::max(width, body.horizontalAdvance(tree_.topLevelItem(r)->text(column)));
  return width + kCellMargin;
}

void TreeWidgetList::AutoSizeColumnUseHeader(int column) {
  tree_.setColumnWidth(column, ContentWidth(column));
}

void TreeWidgetList::LockUpdate() {
  if (locks_++ == 0) tree_.setUpdatesEnabled(false);
}

void TreeWidgetList::UnlockUpdate() {
  if (locks_ == 0 || --locks_ > 0) return;
  FlushSort();
  tree_.setUpdatesEnabled(true);
}

}  // namespace manager
