#pragma once
// The keyed tree and list that the procedures fill without knowing the widget: nodes and rows
// are found by their string keys. The manager's and the agent's forms implement these over
// their Qt views; MemoryTree and MemoryList serve window-less runs and tests.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// The errors of the platform's tree and list controls, as callers test them.
constexpr int kErrElementNotFound = 35601;  // missing parent or key
constexpr int kErrKeyNotUnique = 35602;     // a node or row with that key exists

struct TreeNode {
  std::string key;
  std::string parentKey;  // empty for a top node
  std::string text;
  std::string image;
};

class KeyedTree {
 public:
  virtual ~KeyedTree() = default;
  // Adds a node as the last child of parentKey (or at the end of the top level when it is
  // empty). Returns 0, kErrKeyNotUnique or kErrElementNotFound; a refused node is not added.
  virtual int AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
                      const std::string& image) = 0;
  // Removes the node and everything under it; kErrElementNotFound when it is not there.
  virtual int RemoveNode(const std::string& key) = 0;
  // Moves a node (with its children) to be the last child of newParentKey.
  virtual int MoveNode(const std::string& key, const std::string& newParentKey) = 0;
  virtual int SetNodeImage(const std::string& key, const std::string& image) = 0;
  virtual bool HasNode(const std::string& key) const = 0;
  // The key of a node's parent: "" for a top node or a missing node.
  virtual std::string ParentKey(const std::string& key) const = 0;
  // The number of a node's children (0 for a missing node).
  virtual long ChildCount(const std::string& key) const = 0;
  virtual void Clear() = 0;
  // Keeps the top level in alphabetical order of the node texts.
  virtual void SetTopLevelSorted(bool sorted) = 0;
  // The image key a node shows; "" for a missing node.
  virtual std::string NodeImage(const std::string& key) const {
    (void)key;
    return {};
  }
  // The node is there and shows another image than this one.
  virtual bool NodeImageDiffers(const std::string& key, const std::string& image) const {
    return HasNode(key) && NodeImage(key) != image;
  }
};

// A report-view column: its header and width in twips.
struct ListColumn {
  std::string caption;
  int widthTwips = 0;
};

struct ListRow {
  std::string key;
  std::string text;
  std::string smallIcon;
  std::vector<std::string> subItems;
};

class KeyedList {
 public:
  virtual ~KeyedList() = default;
  virtual int AddRow(const ListRow& row) = 0;         // 0 or kErrKeyNotUnique
  virtual int RemoveRow(const std::string& key) = 0;  // 0 or kErrElementNotFound
  virtual bool HasRow(const std::string& key) const = 0;
  virtual int SetSmallIcon(const std::string& key, const std::string& icon) = 0;  // 0 or 35601
  virtual void Clear() = 0;
  // The small icon's image key of a row; "" for a missing row.
  virtual std::string SmallIcon(const std::string& key) const {
    (void)key;
    return {};
  }

  // The rows in display order, rows without a key included.
  virtual std::vector<ListRow> Rows() const { return {}; }
  virtual long RowCount() const { return static_cast<long>(Rows().size()); }
  // Sub-item index (1 the second column) of a row: 0 or kErrElementNotFound.
  virtual int SetSubItem(const std::string& key, int index, const std::string& text) {
    (void)key, (void)index, (void)text;
    return kErrElementNotFound;
  }
  // The selected row (SelectedItem); nullopt when none is selected.
  virtual std::optional<ListRow> Selected() const { return std::nullopt; }
  virtual int Select(const std::string& key) {
    (void)key;
    return kErrElementNotFound;
  }
  // Report view with these columns, replacing those it had.
  virtual void SetColumns(const std::vector<ListColumn>& columns) { (void)columns; }
};

// An in-memory tree that keeps the order the platform's control shows.
class MemoryTree : public KeyedTree {
 public:
  int AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
              const std::string& image) override;
  int RemoveNode(const std::string& key) override;
  int MoveNode(const std::string& key, const std::string& newParentKey) override;
  int SetNodeImage(const std::string& key, const std::string& image) override;
  bool HasNode(const std::string& key) const override { return nodes_.count(key) != 0; }
  std::string ParentKey(const std::string& key) const override;
  long ChildCount(const std::string& key) const override;
  void Clear() override;
  void SetTopLevelSorted(bool sorted) override { sorted_ = sorted; }
  std::string NodeImage(const std::string& key) const override {
    const TreeNode* n = Find(key);
    return n != nullptr ? n->image : std::string();
  }

  const TreeNode* Find(const std::string& key) const;
  // Keys of the children of parentKey (empty: the top level) in display order.
  std::vector<std::string> Children(const std::string& parentKey) const;
  std::size_t size() const { return nodes_.size(); }
  bool topLevelSorted() const { return sorted_; }

 private:
  std::map<std::string, TreeNode> nodes_;
  std::map<std::string, std::vector<std::string>> children_;  // "" holds the top level
  bool sorted_ = false;
};

class MemoryList : public KeyedList {
 public:
  int AddRow(const ListRow& row) override;
  int RemoveRow(const std::string& key) override;
  bool HasRow(const std::string& key) const override;
  int SetSmallIcon(const std::string& key, const std::string& icon) override;
  void Clear() override {
    rows_.clear();
    selected_ = -1;
  }
  std::string SmallIcon(const std::string& key) const override {
    const ListRow* r = Find(key);
    return r != nullptr ? r->smallIcon : std::string();
  }
  std::vector<ListRow> Rows() const override { return rows_; }
  long RowCount() const override { return static_cast<long>(rows_.size()); }
  int SetSubItem(const std::string& key, int index, const std::string& text) override;
  std::optional<ListRow> Selected() const override;
  int Select(const std::string& key) override;
  // Selects the row at a display position, keyed or not.
  void SelectIndex(long index) { selected_ = index; }
  void SetColumns(const std::vector<ListColumn>& columns) override { columns_ = columns; }

  // From now on a row or icon naming a small image outside these keys is refused (35601), as
  // the platform's list refuses a key its image list lacks.
  void SetImageKeys(std::set<std::string> keys) { imageKeys_ = std::move(keys); }

  const ListRow* Find(const std::string& key) const;
  const std::vector<ListRow>& rows() const { return rows_; }
  const std::vector<ListColumn>& columns() const { return columns_; }

 private:
  bool KnownImage(const std::string& key) const {
    return key.empty() || !imageKeys_ || imageKeys_->count(key) != 0;
  }
  std::vector<ListRow> rows_;
  std::vector<ListColumn> columns_;
  std::optional<std::set<std::string>> imageKeys_;
  long selected_ = -1;
};

}  // namespace ui
