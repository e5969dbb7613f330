#pragma once
// Sorting a report list by the clicked column, with date, IP-address and number columns keyed
// so that their text order is the wanted order, and sizing its columns to their contents.

#include <QTreeWidget>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/text/Locale.h"

namespace manager {

enum class SortOrder { kAscending = 0, kDescending = 1 };

// What the procedures need of a report list: column 0 is the item's own text, column n its
// sub-item n. Each cell has a shown text and a Tag.
class ReportList {
 public:
  virtual ~ReportList() = default;
  virtual int ColumnCount() const = 0;
  virtual std::string HeaderText(int column) const = 0;
  virtual int RowCount() const = 0;
  virtual std::string CellText(int row, int column) const = 0;
  virtual void SetCellText(int row, int column, const std::string& text) = 0;
  virtual std::string CellTag(int row, int column) const = 0;
  virtual void SetCellTag(int row, int column, const std::string& tag) = 0;
  // A whole column at a time, rows in their present order.
  virtual std::vector<std::string> ColumnTexts(int column) const;
  virtual void SetColumnTexts(int column, const std::vector<std::string>& texts);
  virtual void SetColumnTags(int column, const std::vector<std::string>& tags);
  // Each cell's Tag becomes its shown text.
  virtual void ShowColumnTags(int column);
  // The keys the column sorts by until cleared: written in place of the shown texts, which
  // the clearing takes back from the tags. A list may instead keep them beside the cells.
  virtual void SetSortKeys(int column, const std::vector<std::string>& keys);
  virtual void ClearSortKeys(int column);
  // Setting any of the three sorts the list again while Sorted is on (text, without case).
  virtual int SortKey() const = 0;
  virtual void SetSortKey(int column) = 0;
  virtual bool Sorted() const = 0;
  virtual void SetSorted(bool on) = 0;
  virtual SortOrder Order() const = 0;
  virtual void SetOrder(SortOrder order) = 0;
  // The column as wide as the wider of its header and its widest text.
  virtual void AutoSizeColumnUseHeader(int column) = 0;
  // The window-update lock: no redraw (and no re-sort) until released.
  virtual void LockUpdate() = 0;
  virtual void UnlockUpdate() = 0;
};

// The key of one text for the column kind ("date", "ip", "number", lower case); the text
// itself for any other kind. Numbers are padded with zeros to width characters.
std::string SortKeyText(const std::string& kind, const std::string& text, text::Locale locale,
                        std::size_t numberWidth = 10);

// The kind recognised from a header text in the language in use; "" for none.
std::string KindFromHeader(const std::string& header);

// column is the clicked column's index from 0. kind: "date", "ip", "number" in any case, or
// empty to recognise it from the header; any other word counts as empty.
void SortListView(ReportList& list, int column, std::string kind);
void AutoSizeColumns(ReportList& list);

// A report list over a QTreeWidget of top-level items; tags are kept in Qt::UserRole.
class TreeWidgetList : public ReportList {
 public:
  explicit TreeWidgetList(QTreeWidget& tree);
  ~TreeWidgetList() override;
  TreeWidgetList(const TreeWidgetList&) = delete;
  TreeWidgetList& operator=(const TreeWidgetList&) = delete;
  int ColumnCount() const override;
  std::string HeaderText(int column) const override;
  int RowCount() const override;
  std::string CellText(int row, int column) const override;
  void SetCellText(int row, int column, const std::string& text) override;
  std::string CellTag(int row, int column) const override;
  void SetCellTag(int row, int column, const std::string& tag) override;
  std::vector<std::string> ColumnTexts(int column) const override;
  void SetColumnTexts(int column, const std::vector<std::string>& texts) override;
  void SetColumnTags(int column, const std::vector<std::string>& tags) override;
  void ShowColumnTags(int column) override;
  // Kept beside the items, so the shown texts never change.
  void SetSortKeys(int column, const std::vector<std::string>& keys) override;
  void ClearSortKeys(int column) override;
  int SortKey() const override { return sortKey_; }
  void SetSortKey(int column) override;
  bool Sorted() const override { return sorted_; }
  void SetSorted(bool on) override;
  SortOrder Order() const override { return order_; }
  void SetOrder(SortOrder order) override;
  void AutoSizeColumnUseHeader(int column) override;
  void LockUpdate() override;
  void UnlockUpdate() override;

  // The width that AutoSizeColumnUseHeader gives: the widest text plus the cell's margins.
  int ContentWidth(int column) const;

 private:
  void Resort();
  void SortNow();
  void FlushSort() const;
  void SetColumnRole(int column, int role, const std::vector<std::string>& values);
  // Writes one role of a column's first rows without a notice per cell (finding a cell's row
  // for its notice is slow right after a sort), then one notice for the column.
  void EditColumn(int column, int role, int rows,
                  const std::function<QVariant(QTreeWidgetItem&, int)>& value);
  void ForgetWidths(int first, int last);
  mutable std::vector<int> advances_;
  // Measured widths by column (-1 not measured), forgotten when a column's texts change;
  // reordering rows keeps them.
  mutable std::vector<int> widths_;
  bool reordering_ = false;
  std::unordered_map<const QTreeWidgetItem*, QString> sortKeys_;
  int sortKeysColumn_ = -1;
  std::vector<QMetaObject::Connection> connections_;  // per character below U+0800, -1 not measured
  QTreeWidget& tree_;
  int sortKey_ = 0;
  bool sorted_ = false;
  SortOrder order_ = SortOrder::kAscending;
  int locks_ = 0;
  bool resortPending_ = false;
};

}  // namespace manager
