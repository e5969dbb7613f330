#pragma once
// The keyed tree and list over Qt's tree widget: items carry their string keys, a key → item
// map finds them, and the errors are the platform controls' (duplicate key, missing parent).
// Texts are shown as plain text; icons come from a keyed image list.

#include <QTreeWidget>

#include <memory>
#include <string>
#include <unordered_map>

#include "common/ui/ImageList.h"
#include "common/ui/KeyedTree.h"

namespace ui {

// The item data roles of the keyed views and of the trees built on them, in one list so that
// no two uses share a role.
inline constexpr int kKeyRole = Qt::UserRole + 1;       // the item's key
inline constexpr int kImageKeyRole = Qt::UserRole + 2;  // the item's image key
inline constexpr int kNodeTagRole = Qt::UserRole + 3;   // a navigation node's Tag
inline constexpr int kSortedRole = Qt::UserRole + 4;    // the children were sorted

// The texts of the image keys a view shows, one shared string per key, so that a node's image
// costs no conversion and no storage of its own.
class ImageKeyTexts {
 public:
  QString Text(const std::string& key);

 private:
  static constexpr std::size_t kMaxKeys = 512;  // beyond: converted each time
  std::unordered_map<std::string, QString> texts_;
};

class QtKeyedTree : public KeyedTree {
 public:
  QtKeyedTree(QTreeWidget* view, const ImageList* images) : view_(view), images_(images) {}
  int AddNode(const std::string& parentKey, const std::string& key, const std::string& text,
              const std::string& image) override;
  // The same under a parent already found (an item of this tree; null: the top level), for
  // builds that add many nodes under a few parents.
  int AddNodeUnder(QTreeWidgetItem* parent, const std::string& key, const std::string& text,
                   const std::string& image);
  // A node under this key that no parent holds yet, or null (and nothing added) when the key
  // is taken. The caller gives it to an item of this tree, or to DetachedTop, before anything
  // else reads the tree: many children then go to their parent at once.
  QTreeWidgetItem* NewNode(const std::string& key, const std::string& text,
                           const std::string& image);
  int RemoveNode(const std::string& key) override;
  int MoveNode(const std::string& key, const std::string& newParentKey) override;
  int SetNodeImage(const std::string& key, const std::string& image) override;
  bool HasNode(const std::string& key) const override { return items_.count(key) != 0; }
  std::string ParentKey(const std::string& key) const override;
  long ChildCount(const std::string& key) const override;
  void Clear() override;
  void SetTopLevelSorted(bool sorted) override;
  std::string NodeImage(const std::string& key) const override;
  bool NodeImageDiffers(const std::string& key, const std::string& image) const override;
  QTreeWidgetItem* Item(const std::string& key) const;
  // Room for this many nodes without rehashing the key index.
  void Reserve(std::size_t nodes) { items_.reserve(nodes); }

  // From Detach to Attach the top-level nodes wait outside the view, and the nodes under them
  // with them: adding, moving, removing and re-imaging a node then costs the view nothing, and
  // Attach gives it the whole level in one insertion. The view's own top level moves out too.
  void Detach();
  void Attach();
  // The holder of the waiting top-level nodes while detached, else null.
  QTreeWidgetItem* DetachedTop() const { return detached_.get(); }

 private:
  void Forget(QTreeWidgetItem* item);
  void AddTop(QTreeWidgetItem* item);
  void SortTop();
  QTreeWidget* view_;
  const ImageList* images_;
  ImageKeyTexts imageTexts_;
  std::unordered_map<std::string, QTreeWidgetItem*> items_;
  // The entry found last: a test of a node and the write after it look the key up once.
  mutable const std::pair<const std::string, QTreeWidgetItem*>* last_ = nullptr;
  std::unique_ptr<QTreeWidgetItem> detached_;
  bool sortedTop_ = false;  // top nodes kept in the order of their texts
};

// A list in report mode: the text in the first column, the sub-items in the next ones.
class QtKeyedList : public KeyedList {
 public:
  QtKeyedList(QTreeWidget* view, const ImageList* images);
  int AddRow(const ListRow& row) override;
  int RemoveRow(const std::string& key) override;
  bool HasRow(const std::string& key) const override { return !key.empty() && items_.count(key); }
  int SetSmallIcon(const std::string& key, const std::string& icon) override;
  void Clear() override;
  std::string SmallIcon(const std::string& key) const override;
  std::vector<ListRow> Rows() const override;
  long RowCount() const override { return view_->topLevelItemCount(); }
  int SetSubItem(const std::string& key, int index, const std::string& text) override;
  std::optional<ListRow> Selected() const override;
  int Select(const std::string& key) override;
  void SetColumns(const std::vector<ListColumn>& columns) override;
  QTreeWidgetItem* Item(const std::string& key) const;
  // Refuses (35601) a row or icon naming an image the image list lacks, as the platform's
  // list does; off by default.
  void SetRefuseUnknownImages(bool refuse) { refuseUnknown_ = refuse; }

 private:
  bool KnownImage(const std::string& key) const {
    return !refuseUnknown_ || key.empty() || (images_ != nullptr && images_->Has(key));
  }
  QTreeWidget* view_;
  const ImageList* images_;
  ImageKeyTexts imageTexts_;
  std::unordered_map<std::string, QTreeWidgetItem*> items_;
  bool refuseUnknown_ = false;
};

}  // namespace ui
