#include "manager/trees/UnitTree.h"

#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <memory>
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
#include "platform/jet/TextCompare.h"

namespace trees {
namespace {

// The five columns the pass reads, in one narrow query beside the global recordsets.
constexpr const char* kSqlPass =
    "SELECT ID, UnitType, gGUID, Datamaskinnavn, RegSoftware FROM Tabell1";

std::string Text(const jet::Recordset& rs, const char* column) {
  return rs.ValueOrNull(column).ToText();
}

}  // namespace

std::string UnitNodeKey(long id) {
  return std::to_string(id) + "@dbID";
}

UpdateGuard::UpdateGuard(QTreeWidget& view) : view_(view), was_(view.updatesEnabled()) {
  view_.setUpdatesEnabled(false);
}
UpdateGuard::~UpdateGuard() {
  view_.setUpdatesEnabled(was_);
}

void SortChildren(QTreeWidget& view, QTreeWidgetItem* parent) {
  QList<QTreeWidgetItem*> items = parent != nullptr ? parent->takeChildren() : [&] {
    QList<QTreeWidgetItem*> top;
    while (view.topLevelItemCount() > 0) top.append(view.takeTopLevelItem(0));
    return top;
  }();
  std::vector<QTreeWidgetItem*> v(items.begin(), items.end());
  std::stable_sort(v.begin(), v.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return jet::CompareText(a->text(0).toStdString(), b->text(0).toStdString()) < 0;
  });
  QList<QTreeWidgetItem*> sorted(v.begin(), v.end());
  if (parent != nullptr) {
    parent->addChildren(sorted);
  } else {
    view.addTopLevelItems(sorted);
  }
}

void LoadTreeView(UnitTreeHost& host, software::clsSWCache& cache) {
  db::RequeryRecordsets();
  db::DbState& state = db::Db();
  ui::QtKeyedTree& tree = host.UnitTree();
  QTreeWidget& view = host.UnitTreeWidget();
  const bool split = host.SplitUnits();
  const auto types = units::UnitTypes();

  // The pass's rows, read before the tree is touched: a database that cannot be read leaves
  // the tree as it was.
  std::unique_ptr<jet::Recordset> rs;
  if (state.DB == nullptr) return;
  if (const jet::Status s = state.DB->OpenRecordset(kSqlPass, &rs); !s.ok()) {
    host.ShowBuildError(s.Description());
    return;
  }
  std::vector<std::string> groups;  // gGUID of each Groups row, in table order
  std::vector<std::string> groupNames;
  if (state.rsGroups != nullptr && state.rsGroups->MoveFirst().ok()) {
    for (; !state.rsGroups->Eof(); state.rsGroups->MoveNext()) {
      groups.push_back(Text(*state.rsGroups, "gGUID"));
      groupNames.push_back(Text(*state.rsGroups, "Name"));
    }
  }

  std::array<long, 11> counts{};
  long total = 0;
  cache = software::clsSWCache();
  {
    UpdateGuard lock(view);
    tree.Clear();
    view.setSortingEnabled(false);
    view.setRootIsDecorated(split);
    std::vector<std::string> folderTexts;
    for (const units::UnitTypeInfo& t : types) {
      folderTexts.push_back(strings::LoadResString("manager", t.folderCaption));
    }
    if (split) {
      tree.AddNode("", kRootKey, "Root", "root");
      for (std::size_t g = 0; g < groups.size(); ++g) {
        // A duplicate or empty group key skips that step only.
        if (tree.AddNode(kRootKey, groups[g], groupNames[g], "grp") != 0) continue;
        for (std::size_t i = 0; i < types.size(); ++i) {
          tree.AddNode(groups[g], std::string(types[i].key) + "-" + groups[g], folderTexts[i],
                       types[i].key);
        }
      }
      for (std::size_t i = 0; i < types.size(); ++i) {
        tree.AddNode(kRootKey, types[i].key, folderTexts[i], types[i].key);
      }
    }

    for (; !rs->Eof(); rs->MoveNext()) {
      ++total;
      const std::size_t type = units::UnitTypeIndex(Text(*rs, "UnitType"));
      ++counts[type];
      const jet::Value id = rs->ValueOrNull("ID");
      const std::string key = UnitNodeKey(id.IsNull() ? 0 : id.AsLong());
      const std::string gGUID = Text(*rs, "gGUID");
      const std::string name = Text(*rs, "Datamaskinnavn");
      const char* typeKey = types[type].key;
      if (split) {
        std::string parent = gGUID.empty() ? typeKey : std::string(typeKey) + "-" + gGUID;
        // A group without its row puts the unit under the root folder of its type.
        if (!tree.HasNode(parent)) parent = typeKey;
        tree.AddNode(parent, key, name, typeKey);
      } else {
        tree.AddNode("", key, name, typeKey);
      }
      const std::string software = Text(*rs, "RegSoftware");
      if (!software.empty()) {
        const std::string cacheKey = key.substr(0, key.find('@'));
        if (cache.Item(cacheKey) == nullptr) cache.Add(cacheKey);
        if (auto entry = cache.Item(cacheKey)) {
          entry->Key = cacheKey;
          entry->Value = software;
          if (!rs->ValueOrNull("gGUID").IsNull()) entry->gGUID = gGUID;
        }
      }
    }
    host.SetStatusPanel(1, strings::LoadResString("manager", 302) + " " + std::to_string(total));

    if (split && total > 0) {
      for (const units::UnitTypeInfo& t : types) {
        if (tree.HasNode(t.key) && tree.ChildCount(t.key) == 0) tree.RemoveNode(t.key);
      }
      for (const std::string& g : groups) {
        for (const units::UnitTypeInfo& t : types) {
          const std::string folder = std::string(t.key) + "-" + g;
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
  host.RefreshIcons();
  {
    UpdateGuard lock(view);
    SortChildren(view, nullptr);
    std::vector<QTreeWidgetItem*> todo;
    for (int i = 0; i < view.topLevelItemCount(); ++i) todo.push_back(view.topLevelItem(i));
    while (!todo.empty()) {
      QTreeWidgetItem* item = todo.back();
      todo.pop_back();
      if (item->childCount() == 0) continue;
      SortChildren(view, item);
      for (int i = 0; i < item->childCount(); ++i) todo.push_back(item->child(i));
    }
    if (QTreeWidgetItem* root = tree.Item(kRootKey)) root->setExpanded(true);
  }
  host.BuildSoftwareIndex();
}

}  // namespace trees
