#pragma once
// The control's tree as a keyed model without a widget: nodes in the order they were added
// (the order the tree text is written in), each with key, text, image and an expanded mark.
// Images are keys of the control's image list or image numbers; an unknown key is refused
// with the element-not-found error, as a missing parent is. A widget follows through the
// observer.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ui/KeyedTree.h"

namespace snmpbrowser {

constexpr int kErrIndexOutOfBounds = 35600;

// What the tree holds at most, the text it reads coming from devices on the network. The view
// indents every level by some 20 pixels, so a node deeper than this would begin beyond the
// pane on any screen (and the view's items are made and freed level by level on the stack);
// the answers of a walk go four levels deep. A node beyond either bound is refused as one
// without a parent, so a text cuts the tree there.
constexpr int kMaxTreeDepth = 32;
// A walk of a chassis switch of some thousand ports files about 50 000 values.
constexpr std::size_t kMaxTreeNodes = 250000;

struct BrowserNode {
  std::string key, text, image;
  BrowserNode* parent = nullptr;
  std::vector<BrowserNode*> children;
  int depth = 1;  // a top node is 1
  bool expanded = false;
};

class TreeObserver {
 public:
  virtual ~TreeObserver() = default;
  virtual void NodeAdded(const BrowserNode& node) = 0;
  virtual void NodeChanged(const BrowserNode& node) = 0;  // text, image or expanded mark
  virtual void TreeCleared() = 0;
};

class BrowserTree : public ui::KeyedTree {
 public:
  int AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
              const std::string& image) override;
  // The image given as a number of the image list (1 to 60); kErrIndexOutOfBounds otherwise.
  int AddNodeNumbered(const std::string& parentKey, const std::string& key, const std::string& text,
                      int imageNumber);
  int RemoveNode(const std::string& key) override;
  int MoveNode(const std::string& key, const std::string& newParentKey) override;
  int SetNodeImage(const std::string& key, const std::string& image) override;
  bool HasNode(const std::string& key) const override { return byKey_.count(key) != 0; }
  std::string ParentKey(const std::string& key) const override;
  long ChildCount(const std::string& key) const override;
  void Clear() override;
  void SetTopLevelSorted(bool) override {}

  const BrowserNode* Find(const std::string& key) const;
  int SetNodeText(const std::string& key, const std::string& text);
  int Expand(const std::string& key);
  // Every node, parents before children, in the order added.
  const std::vector<std::unique_ptr<BrowserNode>>& Nodes() const { return order_; }
  std::size_t size() const { return order_.size(); }

  void SetObserver(TreeObserver* observer) { observer_ = observer; }

 private:
  int Insert(const std::string& parentKey, const std::string& key, const std::string& text,
             const std::string& image);
  void Changed(const BrowserNode& node) {
    if (observer_) observer_->NodeChanged(node);
  }
  std::vector<std::unique_ptr<BrowserNode>> order_;
  std::unordered_map<std::string, BrowserNode*> byKey_;
  std::vector<BrowserNode*> top_;
  TreeObserver* observer_ = nullptr;
};

// True when the tree's image list has the key (or it is empty: no image).
bool IsImageKey(const std::string& image);

}  // namespace snmpbrowser
