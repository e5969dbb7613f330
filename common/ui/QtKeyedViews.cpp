/*
 * Keeps string-keyed trees and lists on top of QTreeWidget. Each item stores its key and image key
 * in data roles, while a map leads from key to item; the view or the detached holder owns the
 * items, so the map entry must go whenever an item is deleted. Tree nodes are entered in the map
 * by NewNode and then attached to a parent or, through AddTop, to the top level. Between Detach
 * and Attach the top level lives under a holder item outside the view, and the methods that touch
 * it allow for both places.
 */
#include "common/ui/QtKeyedViews.h"

#include <algorithm>

namespace ui {

namespace {

std::string KeyOf(const QTreeWidgetItem* item) {
  return item->data(0, kKeyRole).toString().toStdString();
}

// The key is stored beside the icon, so the image can be read back and compared even when there is
// no image list.
void SetImage(QTreeWidgetItem* item, const ImageList* images, ImageKeyTexts& texts,
              const std::string& key) {
  item->setIcon(0, images != nullptr ? images->Icon(key) : QIcon());
  item->setData(0, kImageKeyRole, texts.Text(key));
}

std::string ImageOf(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, kImageKeyRole).toString().toStdString() : std::string();
}

// The order of a sorted top level: by text, as the view's own sorting compares.
bool TextBefore(const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
  return a->text(0) < b->text(0);
}

}  // namespace

// QString shares its data between copies, so nodes with the same image key share one text. Once
// the table is full, new keys are still converted but not stored.
QString ImageKeyTexts::Text(const std::string& key) {
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  QString text = QString::fromStdString(key);
  if (texts_.size() < kMaxKeys) texts_.emplace(key, text);
  return text;
}

int QtKeyedTree::AddNode(const std::string& parentKey, const std::string& key,
                         const std::string& text, const std::string& image) {
  // Both checks come before anything is created, so a refused node leaves the tree unchanged. A
  // taken key is reported ahead of a missing parent.
  if (items_.count(key)) return kErrKeyNotUnique;
  QTreeWidgetItem* parent = nullptr;
  if (!parentKey.empty()) {
    parent = Item(parentKey);
    if (parent == nullptr) return kErrElementNotFound;
  }
  return AddNodeUnder(parent, key, text, image);
}

int QtKeyedTree::AddNodeUnder(QTreeWidgetItem* parent, const std::string& key,
                              const std::string& text, const std::string& image) {
  QTreeWidgetItem* item = NewNode(key, text, image);
  if (item == nullptr) return kErrKeyNotUnique;
  if (parent != nullptr) {
    parent->addChild(item);
  } else {
    AddTop(item);
  }
  return 0;
}

QTreeWidgetItem* QtKeyedTree::NewNode(const std::string& key, const std::string& text,
                                      const std::string& image) {
  // One lookup both tests the key and reserves its entry; the null placeholder is replaced once
  // the item is built.
  const auto [slot, added] = items_.try_emplace(key, nullptr);
  if (!added) return nullptr;
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(text));
  item->setData(0, kKeyRole, QString::fromStdString(key));
  SetImage(item, images_, imageTexts_, image);
  slot->second = item;
  return item;
}

void QtKeyedTree::AddTop(QTreeWidgetItem* item) {
  if (detached_ != nullptr) {
    detached_->addChild(item);
  } else if (sortedTop_) {
    // Walks back from the end past the nodes whose text sorts after the new one. Equal texts stop
    // the walk, so the new node lands behind them, and nodes arriving in order cost one comparison
    // each.
    int at = view_->topLevelItemCount();
    while (at > 0 && TextBefore(item, view_->topLevelItem(at - 1))) --at;
    view_->insertTopLevelItem(at, item);
  } else {
    view_->addTopLevelItem(item);
  }
}

// The view's own sorting would order every level; only the top nodes are ordered, the
// children keep the order in which they were added.
void QtKeyedTree::SortTop() {
  QList<QTreeWidgetItem*> top = view_->invisibleRootItem()->takeChildren();
  std::stable_sort(top.begin(), top.end(), TextBefore);
  view_->addTopLevelItems(top);
}

void QtKeyedTree::Detach() {
  if (detached_ != nullptr) return;
  detached_ = std::make_unique<QTreeWidgetItem>();
  // The holder is a real item, so waiting top-level nodes have a non-null parent().
  detached_->addChildren(view_->invisibleRootItem()->takeChildren());
}

void QtKeyedTree::Attach() {
  if (detached_ == nullptr) return;
  // detached_ becomes null first, so that the tree counts as attached again. The holder is emptied
  // before it is destroyed, since an item deletes the children it still has.
  const std::unique_ptr<QTreeWidgetItem> holder = std::move(detached_);
  view_->addTopLevelItems(holder->takeChildren());
  if (sortedTop_) SortTop();
}

void QtKeyedTree::Forget(QTreeWidgetItem* item) {
  // Deleting a node deletes its whole subtree, so the descendants' entries must be removed as
  // well, before the delete.
  for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
  // last_ points into the map and would dangle once its entry is erased.
  last_ = nullptr;
  // A key that is not UTF-8 comes back from the node's text as another one: then the entry is
  // found by its node, so that no key is left over a deleted node.
  if (auto it = items_.find(KeyOf(item)); it != items_.end() && it->second == item) {
    items_.erase(it);
    return;
  }
  std::erase_if(items_, [item](const auto& entry) { return entry.second == item; });
}

int QtKeyedTree::RemoveNode(const std::string& key) {
  QTreeWidgetItem* item = Item(key);
  if (item == nullptr) return kErrElementNotFound;
  Forget(item);
  delete item;
  return 0;
}

int QtKeyedTree::MoveNode(const std::string& key, const std::string& newParentKey) {
  QTreeWidgetItem* item = Item(key);
  if (item == nullptr) return kErrElementNotFound;
  QTreeWidgetItem* parent = nullptr;
  if (!newParentKey.empty()) {
    parent = Item(newParentKey);
    if (parent == nullptr) return kErrElementNotFound;
    // Starting at the new parent itself, this also refuses moving a node onto itself; either case
    // would cut the branch off in a cycle.
    for (QTreeWidgetItem* p = parent; p != nullptr; p = p->parent()) {
      if (p == item) return kErrElementNotFound;  // not under itself
    }
  }
  QTreeWidgetItem* old = item->parent();
  // While detached, a top-level node has the holder as its parent and leaves through this branch
  // too.
  if (old != nullptr) {
    old->removeChild(item);
  } else {
    view_->takeTopLevelItem(view_->indexOfTopLevelItem(item));
  }
  if (parent != nullptr) {
    parent->addChild(item);
  } else {
    AddTop(item);
  }
  return 0;
}

int QtKeyedTree::SetNodeImage(const std::string& key, const std::string& image) {
  QTreeWidgetItem* item = Item(key);
  if (item == nullptr) return kErrElementNotFound;
  SetImage(item, images_, imageTexts_, image);
  return 0;
}

std::string QtKeyedTree::ParentKey(const std::string& key) const {
  const QTreeWidgetItem* item = Item(key);
  const QTreeWidgetItem* parent = item != nullptr ? item->parent() : nullptr;
  // The holder stands for the top level and has no key, so its children report an empty parent
  // key, as they do when attached.
  return parent != nullptr && parent != detached_.get() ? KeyOf(parent) : std::string();
}

long QtKeyedTree::ChildCount(const std::string& key) const {
  const QTreeWidgetItem* item = Item(key);
  return item != nullptr ? item->childCount() : 0;
}

void QtKeyedTree::Clear() {
  last_ = nullptr;
  items_.clear();
  // The holder itself stays, so a detached tree remains detached after clearing and can be
  // refilled before Attach.
  if (detached_ != nullptr) qDeleteAll(detached_->takeChildren());
  view_->clear();
}

void QtKeyedTree::SetTopLevelSorted(bool sorted) {
  view_->setSortingEnabled(false);
  sortedTop_ = sorted;
  // While detached, sorting waits for Attach, which reads sortedTop_.
  if (sorted && detached_ == nullptr) SortTop();
}

std::string QtKeyedTree::NodeImage(const std::string& key) const {
  return ImageOf(Item(key));
}

bool QtKeyedTree::NodeImageDiffers(const std::string& key, const std::string& image) const {
  const QTreeWidgetItem* item = Item(key);
  // A missing node gives false, so true means that the node exists and needs a new image. The
  // comparison avoids converting either key.
  return item != nullptr &&
         !QAnyStringView::equal(item->data(0, kImageKeyRole).toString(), QUtf8StringView(image));
}

QTreeWidgetItem* QtKeyedTree::Item(const std::string& key) const {
  if (last_ != nullptr && last_->first == key) return last_->second;
  auto it = items_.find(key);
  if (it == items_.end()) return nullptr;
  // Map elements keep their address when the table rehashes, so this pointer survives additions;
  // Forget and Clear reset it before entries go. A failed lookup leaves the remembered entry
  // alone.
  last_ = &*it;
  return it->second;
}

QtKeyedList::QtKeyedList(QTreeWidget* view, const ImageList* images)
    : view_(view), images_(images) {
  view_->setRootIsDecorated(false);
}

int QtKeyedList::AddRow(const ListRow& row) {
  if (HasRow(row.key)) return kErrKeyNotUnique;
  if (!KnownImage(row.smallIcon)) return kErrElementNotFound;
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(row.text));
  item->setData(0, kKeyRole, QString::fromStdString(row.key));
  SetImage(item, images_, imageTexts_, row.smallIcon);
  for (std::size_t i = 0; i < row.subItems.size(); ++i) {
    item->setText(static_cast<int>(i) + 1, QString::fromStdString(row.subItems[i]));
  }
  view_->addTopLevelItem(item);
  // Rows without a key may be added repeatedly. They appear in Rows and Selected but cannot be
  // found, changed or removed by key.
  if (!row.key.empty()) items_[row.key] = item;
  return 0;
}

int QtKeyedList::RemoveRow(const std::string& key) {
  QTreeWidgetItem* item = Item(key);
  if (item == nullptr) return kErrElementNotFound;
  items_.erase(key);
  delete item;
  return 0;
}

int QtKeyedList::SetSmallIcon(const std::string& key, const std::string& icon) {
  QTreeWidgetItem* item = Item(key);
  if (item == nullptr || !KnownImage(icon)) return kErrElementNotFound;
  SetImage(item, images_, imageTexts_, icon);
  return 0;
}

namespace {
ListRow RowOf(const QTreeWidgetItem* item) {
  ListRow row{KeyOf(item), item->text(0).toStdString(), ImageOf(item), {}};
  // Column 0 is the row's text, so column 1 becomes subItems[0], the reverse of AddRow.
  for (int c = 1; c < item->columnCount(); ++c) row.subItems.push_back(item->text(c).toStdString());
  return row;
}
}  // namespace

std::vector<ListRow> QtKeyedList::Rows() const {
  std::vector<ListRow> rows;
  for (int i = 0; i < view_->topLevelItemCount(); ++i)
    rows.push_back(RowOf(view_->topLevelItem(i)));
  return rows;
}

int QtKeyedList::SetSubItem(const std::string& key, int index, const std::string& text) {
  QTreeWidgetItem* item = Item(key);
  // Sub-items count from 1; index 0 would overwrite the row's text.
  if (item == nullptr || index < 1) return kErrElementNotFound;
  item->setText(index, QString::fromStdString(text));
  return 0;
}

std::optional<ListRow> QtKeyedList::Selected() const {
  const QTreeWidgetItem* item = view_->currentItem();
  if (item == nullptr) return std::nullopt;
  return RowOf(item);
}

int QtKeyedList::Select(const std::string& key) {
  QTreeWidgetItem* item = Item(key);
  if (item == nullptr) return kErrElementNotFound;
  view_->setCurrentItem(item);
  return 0;
}

void QtKeyedList::SetColumns(const std::vector<ListColumn>& columns) {
  QStringList headers;
  for (const ListColumn& c : columns) headers << QString::fromStdString(c.caption);
  view_->setColumnCount(static_cast<int>(columns.size()));
  view_->setHeaderLabels(headers);
  view_->setHeaderHidden(false);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // The view wants pixels, at 15 twips each: 1500 twips become 100.
    view_->setColumnWidth(static_cast<int>(i), columns[i].widthTwips / 15);
  }
}

void QtKeyedList::Clear() {
  // The index goes together with the items, or its pointers would outlive them.
  items_.clear();
  view_->clear();
}

std::string QtKeyedList::SmallIcon(const std::string& key) const {
  return ImageOf(Item(key));
}

QTreeWidgetItem* QtKeyedList::Item(const std::string& key) const {
  if (key.empty()) return nullptr;
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second;
}

}  // namespace ui
