#include "manager/trees/UnitTree.h"

#include <QByteArrayView>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/ui/KeyedTree.h"
#include "common/ui/QtKeyedViews.h"
#include "common/units/UnitTypeImageKey.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/TextCompare.h"

namespace trees {
namespace {

// The five columns the pass reads: of the requeried rsUnits, or by a query of their own where
// the requery failed.
constexpr const char* kSqlPass =
    "SELECT ID, UnitType, gGUID, Datamaskinnavn, RegSoftware FROM Tabell1";

std::string Text(const jet::Recordset& rs, const char* column) {
  return rs.ValueOrNull(column).ToText();
}

// A sorted parent item is marked by ui::kSortedRole; the top level's mark is a property of the
// view.
using ui::kSortedRole;
constexpr const char* kSortedTopProperty = "unitTreeTopSorted";

// The value's text, without a copy where it is one.
const std::string& TextOf(const jet::Value& v, std::string* scratch) {
  if (v.kind() == jet::Value::Kind::kText) return v.AsText();
  *scratch = v.ToText();
  return *scratch;
}

}  // namespace

namespace {
constexpr std::string_view kUnitKeySuffix = "@dbID";
}  // namespace

std::string UnitNodeKey(long id) {
  return std::to_string(id).append(kUnitKeySuffix);
}

std::string UnitNodeKey(const jet::Value& id) {
  if (id.IsNull()) return UnitNodeKey(0L);
  if (id.kind() == jet::Value::Kind::kLong) return UnitNodeKey(static_cast<long>(id.AsLong()));
  return id.ToText().append(kUnitKeySuffix);
}

UpdateGuard::UpdateGuard(QTreeWidget& view) : view_(view), was_(view.updatesEnabled()) {
  view_.setUpdatesEnabled(false);
}
UpdateGuard::~UpdateGuard() {
  view_.setUpdatesEnabled(was_);
}

namespace {

// The items in the order of their texts, letters without case, ties as they stand.
QList<QTreeWidgetItem*> SortedByText(const QList<QTreeWidgetItem*>& items) {
  // Each text converted once, not at every comparison.
  std::vector<std::pair<std::string, QTreeWidgetItem*>> v;
  v.reserve(static_cast<std::size_t>(items.size()));
  for (QTreeWidgetItem* item : items) v.emplace_back(item->text(0).toStdString(), item);
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return jet::CompareText(a.first, b.first) < 0;
  });
  QList<QTreeWidgetItem*> sorted;
  sorted.reserve(items.size());
  for (const auto& [text, item] : v) sorted.append(item);
  return sorted;
}

// Sorts the children of an item that stands outside any view (or of the holder of a detached
// top level): no model to tell.
void SortDetachedChildren(QTreeWidgetItem* parent) {
  parent->addChildren(SortedByText(parent->takeChildren()));
}

// The units of the pass wait for their parents: each parent takes its units at once, already
// in the order of their texts, and the closing sort finds them in place.
class WaitingUnits {
 public:
  WaitingUnits() = default;
  // Units made on a road out of the pass still reach their parents.
  ~WaitingUnits() { GiveToParents(); }
  WaitingUnits(const WaitingUnits&) = delete;
  WaitingUnits& operator=(const WaitingUnits&) = delete;

  void Add(ui::QtKeyedTree& tree, QTreeWidgetItem* parent, const std::string& key,
           const std::string& text, const std::string& image) {
    QTreeWidgetItem* item = tree.NewNode(key, text, image);
    if (item == nullptr) return;  // a key taken skips the unit
    const auto [at, fresh] = index_.try_emplace(parent, lists_.size());
    if (fresh) lists_.push_back({parent, {}});
    // The text as the sort reads it back from the node, which differs only where it is not
    // UTF-8.
    lists_[at->second].units.emplace_back(
        QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8()
            ? text
            : item->text(0).toStdString(),
        item);
  }
  void GiveToParents() {
    for (List& list : lists_) {
      std::stable_sort(list.units.begin(), list.units.end(), [](const auto& a, const auto& b) {
        return jet::CompareText(a.first, b.first) < 0;
      });
      QList<QTreeWidgetItem*> items;
      items.reserve(static_cast<qsizetype>(list.units.size()));
      for (const auto& unit : list.units) items.append(unit.second);
      list.parent->addChildren(items);
      given_.emplace(list.parent, std::move(items));
    }
    lists_.clear();
    index_.clear();
  }
  // The parent holds the units it was given, as given, and nothing else.
  bool InOrder(QTreeWidgetItem* parent) const {
    const auto it = given_.find(parent);
    if (it == given_.end() || parent->childCount() != it->second.size()) return false;
    for (qsizetype i = 0; i < it->second.size(); ++i) {
      if (parent->child(static_cast<int>(i)) != it->second[i]) return false;
    }
    return true;
  }

 private:
  struct List {
    QTreeWidgetItem* parent;
    std::vector<std::pair<std::string, QTreeWidgetItem*>> units;  // text to sort by, node
  };
  std::vector<List> lists_;
  std::unordered_map<QTreeWidgetItem*, std::size_t> index_;
  std::unordered_map<QTreeWidgetItem*, QList<QTreeWidgetItem*>> given_;
};

// Shows a detached tree's nodes on every road out of the build.
class AttachOnExit {
 public:
  explicit AttachOnExit(ui::QtKeyedTree& tree) : tree_(tree) {}
  ~AttachOnExit() { tree_.Attach(); }
  AttachOnExit(const AttachOnExit&) = delete;
  AttachOnExit& operator=(const AttachOnExit&) = delete;

 private:
  ui::QtKeyedTree& tree_;
};

}  // namespace

void SortChildren(QTreeWidget& view, QTreeWidgetItem* parent) {
  if (parent != nullptr) {
    parent->addChildren(SortedByText(parent->takeChildren()));
    parent->setData(0, kSortedRole, true);
  } else {
    view.addTopLevelItems(SortedByText(view.invisibleRootItem()->takeChildren()));
    view.setProperty(kSortedTopProperty, true);
  }
}

int AddNodeSorted(ui::QtKeyedTree& tree, QTreeWidget& view, const std::string& parentKey,
                  const std::string& key, const std::string& text, const std::string& image) {
  if (const int e = tree.AddNode(parentKey, key, text, image); e != 0) return e;
  QTreeWidgetItem* item = tree.Item(key);
  QTreeWidgetItem* parent = item->parent();
  const bool sorted = parent != nullptr ? parent->data(0, kSortedRole).toBool()
                                        : view.property(kSortedTopProperty).toBool();
  if (!sorted) return 0;
  // The new node stands last: the first child whose text sorts after it takes its place.
  const int count = parent != nullptr ? parent->childCount() : view.topLevelItemCount();
  const auto at = [&](int i) {
    return parent != nullptr ? parent->child(i) : view.topLevelItem(i);
  };
  int lo = 0, hi = count - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (jet::CompareText(text, at(mid)->text(0).toStdString()) < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  if (lo == count - 1) return 0;
  if (parent != nullptr) {
    parent->insertChild(lo, parent->takeChild(count - 1));
  } else {
    view.insertTopLevelItem(lo, view.takeTopLevelItem(count - 1));
  }
  return 0;
}

void LoadTreeView(UnitTreeHost& host, software::clsSWCache& cache) {
  db::DbState& state = db::Db();
  const db::RecordsetPtr before = state.rsUnits;
  db::RequeryRecordsets();
  ui::QtKeyedTree& tree = host.UnitTree();
  QTreeWidget& view = host.UnitTreeWidget();
  const bool split = host.SplitUnits();
  const auto types = units::UnitTypes();

  // The pass's rows, read before the tree is touched: a database that cannot be read leaves
  // the tree as it was.
  if (state.DB == nullptr) return;
  std::shared_ptr<jet::Recordset> rs = state.rsUnits;
  const bool ownQuery = rs == nullptr || rs == before;
  if (ownQuery) {
    std::unique_ptr<jet::Recordset> opened;
    if (const jet::Status s = state.DB->OpenRecordset(kSqlPass, &opened); !s.ok()) {
      host.ShowBuildError(s.Description());
      return;
    }
    rs = std::move(opened);
  }
  // The fields by their places, found once; the values keep their storage row to row.
  const int fId = rs->FieldIndex("ID"), fType = rs->FieldIndex("UnitType"),
            fGroup = rs->FieldIndex("gGUID"), fName = rs->FieldIndex("Datamaskinnavn"),
            fSoftware = rs->FieldIndex("RegSoftware");
  // The state fields are read along, so that the icons' pass that follows takes its four
  // fields from the connection's row memo instead of reading every row again.
  rs->SetReadFields({fId, fType, fGroup, fName, fSoftware, rs->FieldIndex("SystemStatus"),
                     rs->FieldIndex("ActiveState")});
  std::vector<std::string> groups;  // gGUID of each Groups row, in table order
  std::vector<std::string> groupNames;
  if (state.rsGroups != nullptr) {
    const jet::Status walked = jet::WalkAll(*state.rsGroups, [&] {
      groups.push_back(Text(*state.rsGroups, "gGUID"));
      groupNames.push_back(Text(*state.rsGroups, "Name"));
    });
    // The tree is not touched yet: it stays as it was.
    if (!walked.ok()) {
      if (walked.Number() != jet::kOperationCanceled) host.ShowBuildError(walked.Description());
      return;
    }
  }

  std::array<long, 11> counts{};
  long total = 0;
  cache = software::clsSWCache();
  const long rows = std::max(0L, rs->RecordCount());
  cache.Reserve(static_cast<std::size_t>(rows));
  // The whole build stands outside the view until it is sorted: the view takes it at once.
  std::vector<std::string> folderTexts;
  std::vector<std::string> typeKeys;
  for (const units::UnitTypeInfo& t : types) {
    folderTexts.push_back(strings::LoadResString("manager", t.folderCaption));
    typeKeys.emplace_back(t.key);
  }
  AttachOnExit attach(tree);
  WaitingUnits waiting;
  jet::Status walked;
  {
    UpdateGuard lock(view);
    tree.Clear();
    tree.Detach();
    tree.Reserve(static_cast<std::size_t>(rows) + (groups.size() + 1) * (types.size() + 1));
    view.setProperty(kSortedTopProperty, false);
    view.setSortingEnabled(false);
    view.setRootIsDecorated(split);
    if (split) {
      tree.AddNode("", kRootKey, "Root", "root");
      for (std::size_t g = 0; g < groups.size(); ++g) {
        // A duplicate or empty group key skips that step only.
        if (tree.AddNode(kRootKey, groups[g], groupNames[g], "grp") != 0) continue;
        for (std::size_t i = 0; i < types.size(); ++i) {
          tree.AddNode(groups[g], typeKeys[i] + "-" + groups[g], folderTexts[i], typeKeys[i]);
        }
      }
      for (std::size_t i = 0; i < types.size(); ++i) {
        tree.AddNode(kRootKey, typeKeys[i], folderTexts[i], typeKeys[i]);
      }
    }

    // The folders by key, looked up once each: units never take a folder's key, and no
    // folder goes before the pass ends.
    std::vector<QTreeWidgetItem*> typeFolders;
    for (const std::string& t : typeKeys) typeFolders.push_back(tree.Item(t));
    std::unordered_map<std::string, QTreeWidgetItem*> parents;
    jet::Value idValue, typeValue, groupValue, nameValue, softwareValue;
    std::string typeText, groupText, nameText, softwareText;  // where a value is not a text
    std::string key, cacheKey, parent;                        // kept from row to row
    // The row's own values where they can be looked at, a copy only where they cannot.
    const auto read = [&](int field, jet::Value* v) -> const jet::Value& {
      if (const jet::Value* own = rs->PeekValue(field)) return *own;
      if (field < 0 || !rs->GetValue(field, v).ok()) *v = jet::Value();
      return *v;
    };
    walked = jet::Walk(*rs, [&] {
      ++total;
      const std::size_t type = units::UnitTypeIndex(TextOf(read(fType, &typeValue), &typeText));
      ++counts[type];
      const jet::Value& id = read(fId, &idValue);
      if (id.IsNull() || id.kind() == jet::Value::Kind::kLong) {
        char digits[24];
        const auto [end, ec] =
            std::to_chars(digits, digits + sizeof digits, id.IsNull() ? 0L : id.AsLong());
        cacheKey.assign(digits, ec == std::errc() ? end : digits);
        key.assign(cacheKey).append(kUnitKeySuffix);
      } else {
        key = UnitNodeKey(id);
        cacheKey.assign(key, 0, key.size() - kUnitKeySuffix.size());
      }
      const jet::Value& group = read(fGroup, &groupValue);
      const std::string& gGUID = TextOf(group, &groupText);
      const std::string& name = TextOf(read(fName, &nameValue), &nameText);
      const std::string& typeKey = typeKeys[type];
      if (split) {
        QTreeWidgetItem* under = nullptr;
        if (!gGUID.empty()) {
          parent.assign(typeKey).append("-").append(gGUID);
          auto [at, fresh] = parents.try_emplace(parent, nullptr);
          if (fresh) at->second = tree.Item(parent);
          under = at->second;
        }
        // A group without its row puts the unit under the root folder of its type.
        if (under == nullptr) under = typeFolders[type];
        if (under != nullptr) waiting.Add(tree, under, key, name, typeKey);
      } else {
        waiting.Add(tree, tree.DetachedTop(), key, name, typeKey);
      }
      const std::string& software = TextOf(read(fSoftware, &softwareValue), &softwareText);
      if (!software.empty()) {
        // Added unless the key is there; a taken key's entry is the one stored before.
        const long before = cache.count();
        std::shared_ptr<software::clsSWCacheVal> entry = cache.Add(cacheKey);
        if (cache.count() == before) entry = cache.Item(cacheKey);
        entry->Key = cacheKey;
        entry->Value = software;
        if (!group.IsNull()) entry->gGUID = gGUID;
      }
    });
    waiting.GiveToParents();
    // A row that cannot be read ends the build: the nodes made so far stay, and the window
    // lock goes before the message.
    if (!walked.ok()) rs->SetReadFields({});
  }
  if (!walked.ok()) {
    // 3021 comes only from a move to the first row of an empty table; a stop asked for ends
    // the build as quietly.
    if (walked.Number() != jet::kNoCurrentRecord && walked.Number() != jet::kOperationCanceled) {
      host.ShowBuildError(walked.Description());
    }
    return;
  }
  {
    UpdateGuard lock(view);
    // rsUnits reads whole rows again from its first, as the requery left it.
    rs->SetReadFields({});
    // A first row that cannot be read again is the next reader's error to meet.
    if (!ownQuery && total > 0) (void)rs->MoveFirst();
    host.SetStatusPanel(1, strings::LoadResString("manager", 302) + " " + std::to_string(total));

    if (split && total > 0) {
      for (const std::string& t : typeKeys) {
        if (tree.HasNode(t) && tree.ChildCount(t) == 0) tree.RemoveNode(t);
      }
      for (const std::string& g : groups) {
        for (const std::string& t : typeKeys) {
          const std::string folder = t + "-" + g;
          if (tree.HasNode(folder) && tree.ChildCount(folder) == 0) tree.RemoveNode(folder);
        }
      }
    }
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    host.SetStatusPanel(static_cast<int>(i) + 2,
                        strings::LoadResString("manager", types[i].folderCaption) + ": " +
                            std::to_string(counts[i]));
  }
  // A table without rows ends the build here, its folders unpruned, unsorted and collapsed;
  // the counts and the index above still leave the last database's figures behind.
  if (total == 0) {
    host.BuildSoftwareIndex();
    return;
  }
  host.RefreshIcons();
  {
    UpdateGuard lock(view);
    QTreeWidgetItem* top = tree.DetachedTop();
    if (!waiting.InOrder(top)) SortDetachedChildren(top);
    view.setProperty(kSortedTopProperty, true);
    std::vector<QTreeWidgetItem*> todo;
    for (int i = 0; i < top->childCount(); ++i) todo.push_back(top->child(i));
    while (!todo.empty()) {
      QTreeWidgetItem* item = todo.back();
      todo.pop_back();
      if (item->childCount() == 0) continue;
      if (!waiting.InOrder(item)) SortDetachedChildren(item);
      item->setData(0, kSortedRole, true);
      for (int i = 0; i < item->childCount(); ++i) todo.push_back(item->child(i));
    }
    tree.Attach();
    if (QTreeWidgetItem* root = tree.Item(kRootKey)) root->setExpanded(true);
  }
  host.BuildSoftwareIndex();
}

}  // namespace trees
