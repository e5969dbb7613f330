/*
 * Holds a tree and a list in memory behind the keyed interfaces. The tree is recorded from both
 * ends: nodes_ gives a key's data and parent, children_ gives a parent's child keys in order, and
 * a change to one must be matched in the other. The list is a vector in display order, with the
 * selection held as a position that RemoveRow has to adjust. Checks come before changes, so a
 * refused call leaves the data as it was.
 */
#include "common/ui/KeyedTree.h"

#include <algorithm>

namespace ui {

int MemoryTree::AddNode(const std::string& parentKey, const std::string& key,
                        const std::string& text, const std::string& image) {
  if (nodes_.count(key)) return kErrKeyNotUnique;
  if (!parentKey.empty() && !nodes_.count(parentKey)) return kErrElementNotFound;
  nodes_[key] = TreeNode{key, parentKey, text, image};
  children_[parentKey].push_back(key);
  return 0;
}

int MemoryTree::RemoveNode(const std::string& key) {
  auto it = nodes_.find(key);
  if (it == nodes_.end()) return kErrElementNotFound;
  auto& siblings = children_[it->second.parentKey];
  siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
  // Walks the subtree with an explicit stack. Each child list goes along with its node, so a node
  // added later under the same key starts without children.
  std::vector<std::string> pending{key};
  while (!pending.empty()) {
    std::string k = pending.back();
    pending.pop_back();
    auto c = children_.find(k);
    if (c != children_.end()) {
      pending.insert(pending.end(), c->second.begin(), c->second.end());
      children_.erase(c);
    }
    nodes_.erase(k);
  }
  return 0;
}

int MemoryTree::MoveNode(const std::string& key, const std::string& newParentKey) {
  auto it = nodes_.find(key);
  if (it == nodes_.end()) return kErrElementNotFound;
  if (!newParentKey.empty() && !nodes_.count(newParentKey)) return kErrElementNotFound;
  // A node cannot move under itself or one of its own descendants.
  for (std::string p = newParentKey; !p.empty(); p = nodes_[p].parentKey) {
    // Met while climbing from the new parent to the top: moving A under its grandchild C passes C
    // and B, then finds A. The refusal uses the same code as a missing node.
    if (p == key) return kErrElementNotFound;
  }
  auto& siblings = children_[it->second.parentKey];
  siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
  it->second.parentKey = newParentKey;
  children_[newParentKey].push_back(key);
  return 0;
}

int MemoryTree::SetNodeImage(const std::string& key, const std::string& image) {
  auto it = nodes_.find(key);
  if (it == nodes_.end()) return kErrElementNotFound;
  it->second.image = image;
  return 0;
}

std::string MemoryTree::ParentKey(const std::string& key) const {
  const TreeNode* n = Find(key);
  return n == nullptr ? std::string() : n->parentKey;
}

long MemoryTree::ChildCount(const std::string& key) const {
  if (!nodes_.count(key)) return 0;
  auto it = children_.find(key);
  return it == children_.end() ? 0 : static_cast<long>(it->second.size());
}

void MemoryTree::Clear() {
  nodes_.clear();
  children_.clear();
}

const TreeNode* MemoryTree::Find(const std::string& key) const {
  auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : &it->second;
}

std::vector<std::string> MemoryTree::Children(const std::string& parentKey) const {
  auto it = children_.find(parentKey);
  if (it == children_.end()) return {};
  // Sorts a copy, so children_ keeps the order of adding and returns to it when sorting is
  // switched off. Equal texts keep that order too; texts compare by bytes, capitals before small
  // letters.
  std::vector<std::string> keys = it->second;
  if (parentKey.empty() && sorted_) {
    std::stable_sort(keys.begin(), keys.end(), [this](const std::string& a, const std::string& b) {
      return nodes_.at(a).text < nodes_.at(b).text;
    });
  }
  return keys;
}

int MemoryList::AddRow(const ListRow& row) {
  // An empty key is never found, so any number of rows without a key can be added.
  if (HasRow(row.key)) return kErrKeyNotUnique;
  if (!KnownImage(row.smallIcon)) return kErrElementNotFound;
  rows_.push_back(row);
  return 0;
}

int MemoryList::RemoveRow(const std::string& key) {
  auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const ListRow& r) { return r.key == key; });
  if (it == rows_.end()) return kErrElementNotFound;
  const long at = it - rows_.begin();
  // The selection follows its row: with position 3 selected, removing row 1 makes it 2, and
  // removing row 3 itself clears it.
  if (selected_ == at) selected_ = -1;
  if (selected_ > at) --selected_;
  rows_.erase(it);
  return 0;
}

bool MemoryList::HasRow(const std::string& key) const {
  return Find(key) != nullptr;
}

const ListRow* MemoryList::Find(const std::string& key) const {
  if (key.empty()) return nullptr;
  auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const ListRow& r) { return r.key == key; });
  return it == rows_.end() ? nullptr : &*it;
}

int MemoryList::SetSmallIcon(const std::string& key, const std::string& icon) {
  // The cast is allowed because this method is not const, so the row found is a modifiable element
  // of rows_.
  ListRow* row = const_cast<ListRow*>(Find(key));
  if (row == nullptr || !KnownImage(icon)) return kErrElementNotFound;
  row->smallIcon = icon;
  return 0;
}

int MemoryList::SetSubItem(const std::string& key, int index, const std::string& text) {
  ListRow* row = const_cast<ListRow*>(Find(key));
  if (row == nullptr || index < 1) return kErrElementNotFound;
  // Fills skipped columns with empty texts: index 3 on a row with one sub-item makes three, the
  // second empty.
  if (row->subItems.size() < static_cast<std::size_t>(index)) row->subItems.resize(index);
  row->subItems[index - 1] = text;
  return 0;
}

std::optional<ListRow> MemoryList::Selected() const {
  // SelectIndex stores its position unchecked, so the range is tested here.
  if (selected_ < 0 || selected_ >= static_cast<long>(rows_.size())) return std::nullopt;
  return rows_[selected_];
}

int MemoryList::Select(const std::string& key) {
  const ListRow* row = Find(key);
  if (row == nullptr) return kErrElementNotFound;
  // Find returns a pointer into rows_, so the distance from its start is the display position.
  selected_ = row - rows_.data();
  return 0;
}

}  // namespace ui
