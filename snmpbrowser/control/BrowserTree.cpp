/*
 * Keeps one set of nodes in three views: order_ owns them and gives the order of the text, byKey_
 * finds them by key, and the child lists, with top_ for nodes without a parent, give the shape. A
 * node enters through Insert alone, and removing, moving or clearing must keep the views in step.
 * The editing calls that can fail return 0 or an error code and refuse before they change
 * anything. The observer hears of a change once the model is complete; it has no call for a
 * removal or a move, so after those it is cleared and given every node again.
 */
#include "snmpbrowser/control/BrowserTree.h"

#include <algorithm>
#include <set>

#include "snmpbrowser/control/ImageKeys.h"

namespace snmpbrowser {

// Takes key names only: "card" passes, while "3" is not a key and is refused. Numbered images
// therefore reach Insert without this test.
bool IsImageKey(const std::string& image) {
  return image.empty() || ImageNumber(image) != 0;
}

// Expects the image to be checked by the caller and adds the two bounds: a parent at depth 31
// still takes a child, one at 32 does not.
int BrowserTree::Insert(const std::string& parentKey, const std::string& key,
                        const std::string& text, const std::string& image) {
  BrowserNode* parent = nullptr;
  if (!parentKey.empty()) {
    auto it = byKey_.find(parentKey);
    if (it == byKey_.end()) return ui::kErrElementNotFound;
    parent = it->second;
  }
  if (byKey_.count(key)) return ui::kErrKeyNotUnique;
  if ((parent && parent->depth >= kMaxTreeDepth) || order_.size() >= kMaxTreeNodes) {
    return ui::kErrElementNotFound;
  }
  auto node = std::make_unique<BrowserNode>();
  node->key = key;
  node->text = text;
  node->image = image;
  node->parent = parent;
  node->depth = parent ? parent->depth + 1 : 1;
  (parent ? parent->children : top_).push_back(node.get());
  byKey_.emplace(key, node.get());
  // order_ may move its pointers when it grows, but not the nodes, so those held in byKey_ and the
  // child lists stay valid.
  order_.push_back(std::move(node));
  if (observer_) observer_->NodeAdded(*order_.back());
  return 0;
}

int BrowserTree::AddNode(const std::string& parentKey, const std::string& key,
                         const std::string& text, const std::string& image) {
  if (!parentKey.empty() && !byKey_.count(parentKey)) return ui::kErrElementNotFound;
  if (byKey_.count(key)) return ui::kErrKeyNotUnique;
  if (!IsImageKey(image)) return ui::kErrElementNotFound;
  return Insert(parentKey, key, text, image);
}

int BrowserTree::AddNodeNumbered(const std::string& parentKey, const std::string& key,
                                 const std::string& text, int imageNumber) {
  // Tested before the number, so an unknown parent together with number 61 gives the element error
  // and not kErrIndexOutOfBounds.
  if (!parentKey.empty() && !byKey_.count(parentKey)) return ui::kErrElementNotFound;
  if (byKey_.count(key)) return ui::kErrKeyNotUnique;
  if (imageNumber < 1 || imageNumber > static_cast<int>(ImageKeys().size())) {
    return kErrIndexOutOfBounds;
  }
  return Insert(parentKey, key, text, std::to_string(imageNumber));
}

int BrowserTree::RemoveNode(const std::string& key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return ui::kErrElementNotFound;
  BrowserNode* const root = it->second;  // the map entry goes with the first erase below
  std::set<const BrowserNode*> gone;
  std::vector<BrowserNode*> stack{root};
  while (!stack.empty()) {
    BrowserNode* n = stack.back();
    stack.pop_back();
    gone.insert(n);
    byKey_.erase(n->key);
    for (BrowserNode* c : n->children) stack.push_back(c);
  }
  // root is still alive here; the erase from order_ below frees the whole branch and has to come
  // after the last use of root.
  auto& siblings = root->parent ? root->parent->children : top_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), root));
  std::erase_if(order_, [&](const auto& n) { return gone.count(n.get()) != 0; });
  if (observer_) {
    observer_->TreeCleared();
    for (const auto& n : order_) observer_->NodeAdded(*n);
  }
  return 0;
}

int BrowserTree::MoveNode(const std::string& key, const std::string& newParentKey) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return ui::kErrElementNotFound;
  BrowserNode* parent = nullptr;
  if (!newParentKey.empty()) {
    auto p = byKey_.find(newParentKey);
    if (p == byKey_.end()) return ui::kErrElementNotFound;
    parent = p->second;
    for (BrowserNode* a = parent; a; a = a->parent) {
      if (a == it->second) return ui::kErrElementNotFound;  // under itself
    }
  }
  BrowserNode* n = it->second;
  // The branch keeps its shape under the new parent: its deepest node must stay in bounds.
  std::vector<BrowserNode*> branch{n};
  int height = 0;
  for (std::size_t b = 0; b < branch.size(); ++b) {
    height = std::max(height, branch[b]->depth - n->depth);
    for (BrowserNode* c : branch[b]->children) branch.push_back(c);
  }
  const int newDepth = parent ? parent->depth + 1 : 1;
  // A node at depth 2 with grandchildren at 4 has height 2. Under a parent at depth 30 it would
  // stand at 31 and reach 33, so it is refused while nothing is changed yet.
  if (newDepth + height > kMaxTreeDepth) return ui::kErrElementNotFound;
  const int shift = newDepth - n->depth;
  for (BrowserNode* b : branch) b->depth += shift;
  auto& from = n->parent ? n->parent->children : top_;
  from.erase(std::find(from.begin(), from.end(), n));
  n->parent = parent;
  (parent ? parent->children : top_).push_back(n);
  // The text is written in this order and read back parents first: a branch moved under a
  // node added after it goes behind that node, the others keeping their order.
  auto at = [&](const BrowserNode* x) {
    return std::find_if(order_.begin(), order_.end(), [x](const auto& o) { return o.get() == x; });
  };
  const auto self = at(n);
  const auto newParent = parent ? at(parent) : order_.begin();
  if (parent && newParent > self) {
    std::set<const BrowserNode*> branch;
    std::vector<const BrowserNode*> stack{n};
    while (!stack.empty()) {
      const BrowserNode* b = stack.back();
      stack.pop_back();
      branch.insert(b);
      for (const BrowserNode* c : b->children) stack.push_back(c);
    }
    // With the order A, B, A1, C, moving A under C turns the range into B, C, A, A1. Branch nodes
    // already behind the new parent stay where they are.
    std::stable_partition(self, newParent + 1,
                          [&](const auto& o) { return branch.count(o.get()) == 0; });
  }
  if (observer_) {
    observer_->TreeCleared();
    for (const auto& o : order_) observer_->NodeAdded(*o);
  }
  return 0;
}

int BrowserTree::SetNodeImage(const std::string& key, const std::string& image) {
  auto it = byKey_.find(key);
  if (it == byKey_.end() || !IsImageKey(image)) return ui::kErrElementNotFound;
  it->second->image = image;
  Changed(*it->second);
  return 0;
}

int BrowserTree::SetNodeText(const std::string& key, const std::string& text) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return ui::kErrElementNotFound;
  it->second->text = text;
  Changed(*it->second);
  return 0;
}

int BrowserTree::Expand(const std::string& key) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) return ui::kErrElementNotFound;
  it->second->expanded = true;
  Changed(*it->second);
  return 0;
}

std::string BrowserTree::ParentKey(const std::string& key) const {
  const BrowserNode* n = Find(key);
  return n && n->parent ? n->parent->key : std::string();
}

// 0 stands for an unknown key as well as for a node without children; HasNode tells them apart.
long BrowserTree::ChildCount(const std::string& key) const {
  const BrowserNode* n = Find(key);
  return n ? static_cast<long>(n->children.size()) : 0;
}

// Emptying order_ frees the nodes, so the pointers in the other two must be dropped before the
// observer is called.
void BrowserTree::Clear() {
  order_.clear();
  byKey_.clear();
  top_.clear();
  if (observer_) observer_->TreeCleared();
}

// The pointer holds until the node is removed or the tree is cleared; adding and moving nodes
// leave it valid.
const BrowserNode* BrowserTree::Find(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

}  // namespace snmpbrowser
