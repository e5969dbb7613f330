/*
 * Sorts a report list by one column and fits column widths to their contents. SortListView turns
 * date, IP and number texts into keys whose plain text order is the wanted order, hands them to
 * the list, sets sort column, switch and order under an update lock, then drops the keys.
 * ReportList supplies slow cell-by-cell defaults, and TreeWidgetList overrides them with
 * whole-column edits, keys kept beside the items, a postponed sort and cached widths. Its cell
 * access runs any postponed sort first, so row numbers refer to the sorted order.
 */
#include "manager/shell/m_ListView.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/text/Ascii.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "manager/shell/m_Common.h"

namespace manager {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
// once and padding widths agree with what is shown.
std::size_t CharCount(const std::string& s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

constexpr int kCellMargin = 12;

}  // namespace

std::string SortKeyText(const std::string& kind, const std::string& text, text::Locale locale,
                        std::size_t numberWidth) {
  if (kind == "date") {
    text::VbDate date = 0;
    // An unreadable date sorts before every date.
    if (!text::ParseDate(text, locale, &date)) return std::string(14, '0');
    // Year first and fixed widths make text order equal time order: 5 March 2024 14:07:09 becomes
    // 20240305140709. The unreadable case above gives 14 zeros, the same length.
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
    // With a width of 10, "42" becomes "0000000042" and sorts before "0000000100"; unpadded, "100"
    // would come before "42".
    return n >= numberWidth ? text : std::string(numberWidth - n, '0') + text;
  }
  return text;
}

std::string KindFromHeader(const std::string& header) {
  static constexpr struct {
    int id;
    const char* kind;
  } kHeaders[] = {{251, "date"}, {305, "date"}, {246, "ip"}, {209, "number"}, {211, "number"}};
  // An id without a string in the table is passed over, so it cannot match a header by accident.
  // Headers must match whole and in the same case; only the "dato" test below accepts a part of
  // the header.
  for (const auto& h : kHeaders)
    if (strings::HasResString(strings::kManager, h.id) &&
        header == strings::LoadResString(strings::kManager, h.id))
      return h.kind;
  if (header.find("dato") != std::string::npos) return "date";
  return "";
}

// Each call reverses the list's current order, whichever column is given, so a list still at the
// ascending default is sorted descending by the first call. A column out of range changes nothing,
// not even the order.
void SortListView(ReportList& list, int column, std::string kind) {
  if (column < 0 || column >= list.ColumnCount()) return;
  kind = kind.empty() ? KindFromHeader(list.HeaderText(column)) : text::AsciiLower(kind);
  const bool keyed = kind == "date" || kind == "ip" || kind == "number";
  list.LockUpdate();
  if (keyed) {
    const std::vector<std::string> shown = list.ColumnTexts(column);
    // Ten is the least padding; a longer text in the column widens it for all rows.
    std::size_t width = 10;
    for (const std::string& t : shown) width = std::max(width, CharCount(t));
    const text::Locale locale = ManagerLocale();
    std::vector<std::string> keys;
    keys.reserve(shown.size());
    for (const std::string& t : shown) keys.push_back(SortKeyText(kind, t, locale, width));
    // Tags go in before the keys: the default SetSortKeys overwrites the shown texts, and
    // ClearSortKeys can restore them only from the tags. Tags also travel with their rows through
    // the sort.
    list.SetColumnTags(column, shown);
    list.SetSortKeys(column, keys);
  }
  list.SetSortKey(column);
  list.SetSorted(true);
  list.SetOrder(list.Order() == SortOrder::kAscending ? SortOrder::kDescending
                                                      : SortOrder::kAscending);
  if (keyed) {
    // Rows have moved; each cell carries its shown text in its tag.
    list.ClearSortKeys(column);
  }
  AutoSizeColumns(list);
  list.UnlockUpdate();
}

void AutoSizeColumns(ReportList& list) {
  for (int c = 0; c < list.ColumnCount(); ++c) list.AutoSizeColumnUseHeader(c);
}

std::vector<std::string> ReportList::ColumnTexts(int column) const {
  std::vector<std::string> out;
  for (int r = 0; r < RowCount(); ++r) out.push_back(CellText(r, column));
  return out;
}

void ReportList::SetColumnTexts(int column, const std::vector<std::string>& texts) {
  // The shorter of rows and texts sets the limit, so surplus texts are ignored and surplus rows
  // keep what they had.
  for (int r = 0; r < RowCount() && r < static_cast<int>(texts.size()); ++r)
    SetCellText(r, column, texts[r]);
}

void ReportList::SetColumnTags(int column, const std::vector<std::string>& tags) {
  for (int r = 0; r < RowCount() && r < static_cast<int>(tags.size()); ++r)
    SetCellTag(r, column, tags[r]);
}

void ReportList::ShowColumnTags(int column) {
  for (int r = 0; r < RowCount(); ++r) SetCellText(r, column, CellTag(r, column));
}

void ReportList::SetSortKeys(int column, const std::vector<std::string>& keys) {
  SetColumnTexts(column, keys);
}

void ReportList::ClearSortKeys(int column) {
  ShowColumnTags(column);
}

TreeWidgetList::TreeWidgetList(QTreeWidget& tree) : tree_(tree) {
  QAbstractItemModel* model = tree_.model();
  // SortNow takes all items out and puts them back, which the model reports as rows removed and
  // inserted. The flag keeps the measured widths through that, since reordering leaves the widest
  // text unchanged.
  const auto all = [this] {
    if (!reordering_) widths_.clear();
  };
  connections_ = {
      QObject::connect(model, &QAbstractItemModel::dataChanged,
                       [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                         // A tag is no shown text.
                         if (roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                             roles.contains(Qt::DecorationRole))
                           ForgetWidths(a.column(), b.column());
                       }),
      QObject::connect(model, &QAbstractItemModel::rowsInserted, all),
      QObject::connect(model, &QAbstractItemModel::rowsRemoved, all),
      QObject::connect(model, &QAbstractItemModel::modelReset, all),
      QObject::connect(model, &QAbstractItemModel::layoutChanged, all),
      QObject::connect(model, &QAbstractItemModel::columnsInserted, all),
      QObject::connect(model, &QAbstractItemModel::columnsRemoved, all),
      QObject::connect(model, &QAbstractItemModel::headerDataChanged, all),
  };
}

TreeWidgetList::~TreeWidgetList() {
  // The handlers capture this and are not tied to a receiver object, so they would outlive the
  // list and run on a dead pointer if the tree went on emitting.
  for (const auto& c : connections_) QObject::disconnect(c);
}

void TreeWidgetList::ForgetWidths(int first, int last) {
  // Both ends are clipped to the cache, which is empty until the first measurement or after a full
  // reset.
  for (int c = std::max(first, 0); c <= last && c < static_cast<int>(widths_.size()); ++c)
    widths_[c] = -1;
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

std::vector<std::string> TreeWidgetList::ColumnTexts(int column) const {
  FlushSort();
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(tree_.topLevelItemCount()));
  for (int r = 0; r < tree_.topLevelItemCount(); ++r)
    out.push_back(tree_.topLevelItem(r)->text(column).toStdString());
  return out;
}

// The postponed sort runs first, so that row r of the values meets the row the caller counted.
// Rows beyond the given number stay as they are, and value receives the item and its row.
void TreeWidgetList::EditColumn(int column, int role, int rows,
                                const std::function<QVariant(QTreeWidgetItem&, int)>& value) {
  FlushSort();
  rows = std::min(rows, tree_.topLevelItemCount());
  if (rows <= 0) return;
  QAbstractItemModel* model = tree_.model();
  {
    // The blocker's scope ends before the emit below; inside it that notice would be swallowed
    // too, and views and the width cache would miss the change.
    const QSignalBlocker quiet(model);
    for (int r = 0; r < rows; ++r) {
      QTreeWidgetItem* item = tree_.topLevelItem(r);
      item->setData(column, role, value(*item, r));
    }
  }
  // The role goes along so that the width cache can tell a tag edit, which keeps the widths, from
  // a text edit, which forgets them.
  emit model->dataChanged(model->index(0, column), model->index(rows - 1, column), {role});
}

void TreeWidgetList::SetColumnRole(int column, int role, const std::vector<std::string>& values) {
  EditColumn(column, role, static_cast<int>(values.size()), [&values](QTreeWidgetItem&, int r) {
    return QVariant(QString::fromStdString(values[static_cast<std::size_t>(r)]));
  });
}

void TreeWidgetList::SetColumnTexts(int column, const std::vector<std::string>& texts) {
  SetColumnRole(column, Qt::DisplayRole, texts);
}

void TreeWidgetList::SetColumnTags(int column, const std::vector<std::string>& tags) {
  SetColumnRole(column, Qt::UserRole, tags);
}

void TreeWidgetList::ShowColumnTags(int column) {
  EditColumn(column, Qt::DisplayRole, tree_.topLevelItemCount(),
             [column](QTreeWidgetItem& item, int) { return item.data(column, Qt::UserRole); });
}

void TreeWidgetList::SetSortKeys(int column, const std::vector<std::string>& keys) {
  // A sort still waiting belongs to the earlier keys and has to run before they are replaced.
  FlushSort();
  sortKeys_.clear();
  sortKeysColumn_ = column;
  const int rows = std::min(tree_.topLevelItemCount(), static_cast<int>(keys.size()));
  // Keys are filed by item pointer rather than by row, so they still fit after the rows move.
  for (int r = 0; r < rows; ++r)
    sortKeys_.emplace(tree_.topLevelItem(r), QString::fromStdString(keys[r]));
}

void TreeWidgetList::ClearSortKeys(int) {
  // SortListView relies on this: under its lock the sort is still waiting here, and clearing the
  // keys first would sort by the shown texts instead.
  FlushSort();
  sortKeys_.clear();
  sortKeysColumn_ = -1;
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
  // Cleared before sorting, so that a cell read made by a signal handler during the reorder does
  // not start a second sort.
  self->resortPending_ = false;
  self->SortNow();
}

void TreeWidgetList::Resort() {
  if (!sorted_) return;
  if (locks_ > 0) {
    // Several requests under the lock fold into this one flag; FlushSort later uses whatever key
    // and order are set by then.
    resortPending_ = true;
    return;
  }
  SortNow();
}

void TreeWidgetList::SortNow() {
  reordering_ = true;
  QList<QTreeWidgetItem*> items = tree_.invisibleRootItem()->takeChildren();
  reordering_ = false;
  const int key = sortKey_;
  std::vector<std::pair<QString, QTreeWidgetItem*>> keyed;
  keyed.reserve(static_cast<std::size_t>(items.size()));
  // Stored keys count only for the column they were made for; sorting by another column uses its
  // cell texts, as does an item that has no key.
  const bool ownKeys = key == sortKeysColumn_ && !sortKeys_.empty();
  for (QTreeWidgetItem* item : items) {
    if (ownKeys) {
      const auto found = sortKeys_.find(item);
      if (found != sortKeys_.end()) {
        keyed.emplace_back(found->second, item);
        continue;
      }
    }
    keyed.emplace_back(item->text(key), item);
  }
  const bool descending = order_ == SortOrder::kDescending;
  // Equal keys keep their present order in both directions, because descending tests for greater
  // instead of reversing the result. An earlier sort by another column therefore survives within
  // equal rows.
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first, Qt::CaseInsensitive);
    return descending ? c > 0 : c < 0;
  });
  for (qsizetype i = 0; i < items.size(); ++i) items[i] = keyed[static_cast<std::size_t>(i)].second;
  reordering_ = true;
  tree_.invisibleRootItem()->addChildren(items);
  reordering_ = false;
}

// Returns the cached width when there is one. Otherwise it measures header and texts without
// regard to the icon, then adds icon space and kCellMargin. A column out of range gets the margin
// alone.
int TreeWidgetList::ContentWidth(int column) const {
  FlushSort();
  // A changed column count makes the whole cache void, and this also fills it on first use.
  if (widths_.size() != static_cast<std::size_t>(tree_.columnCount()))
    widths_.assign(static_cast<std::size_t>(tree_.columnCount()), -1);
  if (column < 0 || column >= tree_.columnCount()) return kCellMargin;
  if (widths_[column] >= 0) return widths_[column];
  const QFontMetrics body = tree_.fontMetrics();
  int width = tree_.header()->fontMetrics().horizontalAdvance(tree_.headerItem()->text(column));
  // A cell with an icon needs the icon and its margins beside its text.
  int icon = 0;
  // The first icon found sets the allowance for the whole column, as the size comes from the tree
  // and not from the icon. A 16 pixel icon with a focus margin of 2 takes 16 + 2 * 3 = 22.
  for (int r = 0; r < tree_.topLevelItemCount() && icon == 0; ++r) {
    if (tree_.topLevelItem(r)->icon(column).isNull()) continue;
    const int side = tree_.iconSize().isValid()
                         ? tree_.iconSize().width()
                         : tree_.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree_);
    icon =
        side + 2 * (tree_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree_) + 1);
  }
  // With a header of 80 and an icon of 22, texts must exceed 58 to matter; if none does, the
  // result is 58 + 22 + 12 = 92, the header plus its margin.
  width -= icon;  // the header has none: texts and header compare with the icon added below
  // Shaping every text is slow: the sum of the characters' advances ranks the texts (kerning
  // only narrows them), and texts are shaped from the widest down until none can be wider.
  constexpr int kCached = 0x800;
  if (advances_.empty()) advances_.assign(kCached, -1);
  std::vector<std::pair<int, QString>> ranked;
  ranked.reserve(static_cast<std::size_t>(tree_.topLevelItemCount()));
  for (int r = 0; r < tree_.topLevelItemCount(); ++r) {
    QString t = tree_.topLevelItem(r)->text(column);
    int estimate = 0;
    bool simple = true;
    for (QChar c : t) {
      const char16_t u = c.unicode();
      // Characters from U+0800 up, surrogate halves included, have no slot in the table, so the
      // whole text is measured at once instead.
      if (u >= kCached) {
        simple = false;
        break;
      }
      if (advances_[u] < 0) advances_[u] = body.horizontalAdvance(c);
      estimate += advances_[u];
    }
    if (!simple) estimate = body.horizontalAdvance(t);
    // Texts estimated no wider than the header cannot change the result and are left out before
    // the sort.
    if (estimate > width) ranked.emplace_back(estimate, std::move(t));
  }
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [estimate, t] : ranked) {
    // Say width is 58 and the estimates are 90, 75 and 70. If the first measures 74, the second is
    // still measured because 75 exceeds 74, and the third ends the loop without being shaped.
    if (estimate <= width) break;
    width = std::max(width, body.horizontalAdvance(t));
  }
  widths_[column] = width + icon + kCellMargin;
  return widths_[column];
}

void TreeWidgetList::AutoSizeColumnUseHeader(int column) {
  tree_.setColumnWidth(column, ContentWidth(column));
}

void TreeWidgetList::LockUpdate() {
  // Locks nest: only the outermost one switches painting off, and only its release switches it on
  // again.
  if (locks_++ == 0) tree_.setUpdatesEnabled(false);
}

void TreeWidgetList::UnlockUpdate() {
  // A release without a lock does nothing, so the count cannot go below zero.
  if (locks_ == 0 || --locks_ > 0) return;
  // Sorting before updates are switched on again means the tree is painted once, in its final
  // order.
  FlushSort();
  tree_.setUpdatesEnabled(true);
}

}  // namespace manager
