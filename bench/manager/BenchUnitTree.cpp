// The unit tree's build (group view, 20 000 units in 200 groups, rows of about 20 KB) shown
// offscreen to first paint, beside a plain QTreeWidget filled from a plain sqlite3 query of the
// same five columns with a hash map of the software texts; and the state-icon refresh beside a
// plain query-and-set pass over the same tree. LT_BENCH_UNITS sets the number of units.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "bench/manager/UnitRows.h"
#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/ui/QtKeyedViews.h"
#include "common/units/UnitTypeImageKey.h"
#include "common/units/UnitViews.h"
#include "manager/trees/RefreshIcons.h"
#include "manager/trees/UnitTree.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"
#include "platform/jet/Workspace.h"

namespace {

constexpr int kGroups = 200;

int Units() {
  const char* n = std::getenv("LT_BENCH_UNITS");
  return n != nullptr ? std::atoi(n) : 20000;
}

std::string Path() {
  return (std::filesystem::temp_directory_path() / "bench_unittree.mdb").string();
}

void MakeDatabase() {
  benchrows::WriteUnitRows(Path(), Units(), kGroups);
}

class BenchHost : public trees::UnitTreeHost, public units::UnitViews {
 public:
  BenchHost() : tree(&widget, nullptr) {}
  ui::QtKeyedTree& UnitTree() override { return tree; }
  QTreeWidget& UnitTreeWidget() override { return widget; }
  bool SplitUnits() const override { return true; }
  void SetStatusPanel(int, const std::string&) override {}
  void RefreshIcons() override { trees::RefreshIcons(*this, &widget, {}); }
  void ShowBuildError(const std::string& d) override { std::fprintf(stderr, "%s\n", d.c_str()); }
  bool IsFormLoaded(std::string_view) const override { return false; }
  std::string HostedFormName() const override { return {}; }
  ui::KeyedTree* Tree(units::UnitTreeId id) override {
    return id == units::UnitTreeId::kUnits ? &tree : nullptr;
  }
  ui::KeyedList* List(units::UnitListId) override { return nullptr; }

  QTreeWidget widget;
  ui::QtKeyedTree tree;
};

void OpenDb() {
  benchrows::OpenDb(Path());
  db::DbState& s = db::Db();
  std::unique_ptr<jet::Recordset> r;
  s.DB->OpenRecordset(db::kSqlGroups, &r, jet::kOpenDynaset);
  s.rsGroups = std::move(r);
}

const char* Col(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t != nullptr ? t : "";
}

void FirstPaint(QTreeWidget& w) {
  w.show();
  w.repaint();
  QApplication::processEvents();
}

void BM_LoadTreeView(benchmark::State& state) {
  OpenDb();
  BenchHost host;
  host.widget.resize(300, 600);
  software::clsSWCache cache;
  for (auto _ : state) {
    trees::LoadTreeView(host, cache);
    FirstPaint(host.widget);
  }
  state.SetItemsProcessed(state.iterations() * Units());
  db::Db().Release();
}
BENCHMARK(BM_LoadTreeView)->Unit(benchmark::kMillisecond);

// The peer: five columns by a plain query, group and type folders by hand, one hash map.
void BM_PlainTreeWidget(benchmark::State& state) {
  QTreeWidget w;
  w.resize(300, 600);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    w.clear();
    std::unordered_map<std::string, QTreeWidgetItem*> folders;
    std::unordered_map<std::string, std::string> software;
    auto* root = new QTreeWidgetItem(&w, QStringList("Root"));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT gGUID, Name FROM Groups", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string g = Col(st, 0);
      auto* item = new QTreeWidgetItem(root, QStringList(QString::fromUtf8(Col(st, 1))));
      folders[g] = item;
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT ID, UnitType, gGUID, Datamaskinnavn, RegSoftware FROM Tabell1",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string g = Col(st, 2);
      const std::string type = Col(st, 1);
      QTreeWidgetItem*& folder = folders[type + "-" + g];
      if (folder == nullptr)
        folder = new QTreeWidgetItem(folders[g], QStringList(QString::fromStdString(type)));
      new QTreeWidgetItem(folder, QStringList(QString::fromUtf8(Col(st, 3))));
      software[std::to_string(sqlite3_column_int(st, 0))] = Col(st, 4);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    w.sortItems(0, Qt::AscendingOrder);
    root->setExpanded(true);
    FirstPaint(w);
  }
  state.SetItemsProcessed(state.iterations() * Units());
}
BENCHMARK(BM_PlainTreeWidget)->Unit(benchmark::kMillisecond);

void BM_RefreshIcons(benchmark::State& state) {
  OpenDb();
  BenchHost host;
  software::clsSWCache cache;
  trees::LoadTreeView(host, cache);
  for (auto _ : state) trees::RefreshIcons(host, &host.widget, {});
  state.SetItemsProcessed(state.iterations() * Units());
  db::Db().Release();
}
BENCHMARK(BM_RefreshIcons)->Unit(benchmark::kMillisecond);

// The peer: a plain query of three columns, the image key by hand, set where it differs.
void BM_PlainQueryAndSet(benchmark::State& state) {
  OpenDb();
  BenchHost host;
  software::clsSWCache cache;
  trees::LoadTreeView(host, cache);
  db::Db().Release();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, UnitType, SystemStatus, ActiveState FROM Tabell1", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string key = std::to_string(sqlite3_column_int(st, 0)) + "@dbID";
      const char* type = Col(st, 1);
      const std::string image = units::UnitTypeImageKey(type != nullptr ? type : "",
                                                        jet::Value::Long(sqlite3_column_int(st, 2)),
                                                        sqlite3_column_int(st, 3));
      QTreeWidgetItem* item = host.tree.Item(key);
      if (item != nullptr && item->data(0, ui::kImageKeyRole).toString().toStdString() != image) {
        item->setData(0, ui::kImageKeyRole, QString::fromStdString(image));
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * Units());
}
BENCHMARK(BM_PlainQueryAndSet)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  strings::SetLanguageOverride(strings::Language::kEnglish);
  MakeDatabase();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(Path());
  return 0;
}
