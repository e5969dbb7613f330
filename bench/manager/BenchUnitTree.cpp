// The unit tree's build (group view, 20 000 units in 200 groups, rows of about 20 KB) shown
// offscreen to first paint, beside a plain QTreeWidget filled from a plain sqlite3 query of the
// same five columns with a hash map of the software texts; and the state-icon refresh beside a
// plain query-and-set pass over the same tree; each also after 100 units were added or changed
// by another program. First the cold build of each side in a process of its own, with its peak
// resident memory. LT_BENCH_UNITS sets the number of units.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "bench/manager/UnitRows.h"
#include "bench/support/JetChecks.h"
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

// Times two ways of building and refreshing the same unit tree over one database file in the
// temporary folder. main writes the file, has ColdSide start this program again with --side for
// each way, then runs the registered benches in this process. Our side goes through BenchHost,
// which hands the tree code its widget and keyed tree, and through the global db::Db(), which is
// opened before a load and released before the bench returns. The plain side opens its own sqlite3
// connection on every build. Other programs' changes are imitated with the timer paused.
constexpr int kGroups = 200;

// The default holds only while the variable is not set at all: "5000" gives 5000, but text that
// does not start with a number gives 0.
int Units() {
  const char* n = std::getenv("LT_BENCH_UNITS");
  return n != nullptr ? std::atoi(n) : 20000;
}

// The name is fixed, so the child processes started by ColdSide find the parent's file without
// being told its path.
std::string Path() {
  return (std::filesystem::temp_directory_path() / "bench_unittree.mdb").string();
}

void MakeDatabase() {
  benchrows::WriteUnitRows(Path(), Units(), kGroups);
}

// Plays both the host that LoadTreeView fills and the views that RefreshIcons looks through, so
// both work on the same widget. Forms, lists and the status panel are stubbed out, which keeps
// their cost out of the timings.
class BenchHost : public trees::UnitTreeHost, public units::UnitViews {
 public:
  BenchHost() : tree(&widget, nullptr) {}
  ui::QtKeyedTree& UnitTree() override { return tree; }
  QTreeWidget& UnitTreeWidget() override { return widget; }
  bool SplitUnits() const override { return true; }
  void SetStatusPanel(int, const std::string&) override {}
  void RefreshIcons() override { trees::RefreshIcons(*this, &widget, {}); }
  void BuildSoftwareIndex() override {}
  void ShowBuildError(const std::string& d) override { std::fprintf(stderr, "%s\n", d.c_str()); }
  bool IsFormLoaded(std::string_view) const override { return false; }
  std::string HostedFormName() const override { return {}; }
  // Callers get null for each tree but the unit tree.
  ui::KeyedTree* Tree(units::UnitTreeId id) override {
    return id == units::UnitTreeId::kUnits ? &tree : nullptr;
  }
  ui::KeyedList* List(units::UnitListId) override { return nullptr; }

  // Must stay declared before tree: members are constructed in this order and destroyed in
  // reverse, and tree is built over the widget's address.
  QTreeWidget widget;
  ui::QtKeyedTree tree;
};

// benchrows::OpenDb puts a fresh DbState in place, so the groups recordset has to be opened after
// it, not before.
void OpenDb() {
  benchrows::OpenDb(Path());
  db::DbState& s = db::Db();
  std::unique_ptr<jet::Recordset> r;
  benchjet::Must(s.DB->OpenRecordset(db::kSqlGroups, &r, jet::kOpenDynaset));
  s.rsGroups = std::move(r);
}

// Turns an SQL NULL into an empty string. The pointer belongs to the statement and dies with the
// next step or finalize, so callers copy the text or use it up within the row.
const char* Col(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t != nullptr ? t : "";
}

// repaint() draws at once instead of queueing an update, and processEvents() then handles what
// showing the widget has posted. Without these two, the painting could fall outside the measured
// time.
void FirstPaint(QTreeWidget& w) {
  w.show();
  w.repaint();
  QApplication::processEvents();
}

// Another program's writes between the measured passes: 100 new units, or 100 changed states.
void AddUnits(int n) {
  // A connection of its own, closed before the timed build, stands in for the other program.
  sqlite3* db = nullptr;
  sqlite3_open(Path().c_str(), &db);
  // Copies the n units with the lowest IDs under names such as 'new-1'. The rows stay in the file,
  // so each pass builds 100 units more than the one before: from 20 000, the three passes see 20
  // 100, 20 200 and 20 300.
  benchrows::Exec(
      db,
      "INSERT INTO Tabell1 (Datamaskinnavn, UnitType, gGUID, SystemStatus, ActiveState,"
      " RegSoftware, Software, SMBios) SELECT 'new-' || ID, UnitType, gGUID, SystemStatus,"
      " ActiveState, RegSoftware, Software, SMBios FROM Tabell1 ORDER BY ID LIMIT " +
          std::to_string(n));
  sqlite3_close(db);
}
void ChangeStates(int n) {
  static int round = 0;
  sqlite3* db = nullptr;
  sqlite3_open(Path().c_str(), &db);
  // The modulo keeps the state between 1 and 3: in round 1, state 1 becomes 1 + (1 + 1) % 3 = 3.
  // The same n lowest IDs are picked in every round.
  benchrows::Exec(db, "UPDATE Tabell1 SET SystemStatus = 1 + (SystemStatus + " +
                          std::to_string(++round) +
                          ") % 3 WHERE ID IN (SELECT ID FROM Tabell1 ORDER BY ID LIMIT " +
                          std::to_string(n) + ")");
  sqlite3_close(db);
}

// Ends in the same FirstPaint as PlainBuild, so both sides are timed to the same point.
void BuildTree(BenchHost& host, software::clsSWCache& cache) {
  trees::LoadTreeView(host, cache);
  FirstPaint(host.widget);
}

// The peer: five columns by a plain query, group and type folders by hand, one hash map.
void PlainBuild(QTreeWidget& w) {
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Deletes the items of the previous pass. The folder map is local to this call, so it keeps no
    // pointer to them.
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
      // One map holds both levels: "{G-2}" is a group's item and "PC-{G-2}" its folder for that
      // type. The reference stays good while folders[g] is looked up below, since a rehash of an
      // unordered_map does not move its elements.
      QTreeWidgetItem*& folder = folders[type + "-" + g];
      if (folder == nullptr)
        folder = new QTreeWidgetItem(folders[g], QStringList(QString::fromStdString(type)));
      new QTreeWidgetItem(folder, QStringList(QString::fromUtf8(Col(st, 3))));
      software[std::to_string(sqlite3_column_int(st, 0))] = Col(st, 4);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Sorted once after all the inserts; the sort goes down through the child levels too.
    w.sortItems(0, Qt::AscendingOrder);
    // Only the root is opened, so the first paint draws group rows and not the units below them.
    root->setExpanded(true);
    FirstPaint(w);
  }
}

// Host and cache outlive the loop: the first pass fills an empty tree, and the later ones rebuild
// one that is already shown.
void BM_LoadTreeView(benchmark::State& state) {
  OpenDb();
  BenchHost host;
  host.widget.resize(300, 600);
  software::clsSWCache cache;
  for (auto _ : state) BuildTree(host, cache);
  state.SetItemsProcessed(state.iterations() * Units());
  // The database state is global, so it is let go here, before the next bench opens its own.
  db::Db().Release();
}
BENCHMARK(BM_LoadTreeView)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainTreeWidget(benchmark::State& state) {
  QTreeWidget w;
  w.resize(300, 600);
  for (auto _ : state) PlainBuild(w);
  state.SetItemsProcessed(state.iterations() * Units());
}
BENCHMARK(BM_PlainTreeWidget)->Unit(benchmark::kMillisecond)->Iterations(5);

// Refresh after another program added 100 units: a full build over the shown tree.
void BM_LoadTreeViewAfter100New(benchmark::State& state) {
  OpenDb();
  BenchHost host;
  host.widget.resize(300, 600);
  software::clsSWCache cache;
  // This untimed build puts a shown tree in place, so that the loop measures refreshes and not a
  // first build.
  BuildTree(host, cache);
  for (auto _ : state) {
    state.PauseTiming();
    AddUnits(100);
    state.ResumeTiming();
    BuildTree(host, cache);
  }
  db::Db().Release();
}
BENCHMARK(BM_LoadTreeViewAfter100New)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainTreeWidgetAfter100New(benchmark::State& state) {
  QTreeWidget w;
  w.resize(300, 600);
  PlainBuild(w);
  for (auto _ : state) {
    state.PauseTiming();
    AddUnits(100);
    state.ResumeTiming();
    PlainBuild(w);
  }
}
BENCHMARK(BM_PlainTreeWidgetAfter100New)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefreshIcons(benchmark::State& state) {
  // The number of units changed before each pass; 0 measures a refresh with no state changed in
  // between.
  const int changed = static_cast<int>(state.range(0));
  OpenDb();
  BenchHost host;
  software::clsSWCache cache;
  // The widget is never shown here, so the passes measure reading and setting icons without any
  // painting.
  trees::LoadTreeView(host, cache);
  for (auto _ : state) {
    if (changed > 0) {
      state.PauseTiming();
      ChangeStates(changed);
      state.ResumeTiming();
    }
    trees::RefreshIcons(host, &host.widget, {});
  }
  state.SetItemsProcessed(state.iterations() * Units());
  db::Db().Release();
}
// With no fixed count, the library picks the iterations and may call the function several times.
// The load before the loop is then repeated, but not timed.
BENCHMARK(BM_RefreshIcons)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// The peer: a plain query of three columns, the image key by hand, set where it differs.
void BM_PlainQueryAndSet(benchmark::State& state) {
  const int changed = static_cast<int>(state.range(0));
  OpenDb();
  BenchHost host;
  software::clsSWCache cache;
  trees::LoadTreeView(host, cache);
  // The loaded tree lives on in host; only the database state goes, so the plain query below runs
  // without our own connection open beside it.
  db::Db().Release();
  for (auto _ : state) {
    if (changed > 0) {
      state.PauseTiming();
      ChangeStates(changed);
      state.ResumeTiming();
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, UnitType, SystemStatus, ActiveState FROM Tabell1", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Builds the key under which the tree holds the unit: ID 17 is found as "17@dbID". A unit
      // that is not in the tree gives null and is skipped.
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
BENCHMARK(BM_PlainQueryAndSet)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// One cold build in this process: its time to first paint in ms on stdout.
int Side(const std::string& side) {
  // The clock starts after main has built QApplication, so Qt's start is not in the printed time,
  // though it does count in the peak memory that ColdSide reads.
  const auto t0 = std::chrono::steady_clock::now();
  if (side == "ours") {
    OpenDb();
    BenchHost host;
    host.widget.resize(300, 600);
    software::clsSWCache cache;
    BuildTree(host, cache);
  } else {
    QTreeWidget w;
    w.resize(300, 600);
    PlainBuild(w);
  }
  std::printf(
      "%.0f\n",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  return 0;
}

// Runs one side in a child process of this program: its time and peak resident memory.
void ColdSide(const char* self, const char* side) {
  int out[2];
  if (pipe(out) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    execl(self, self, "--side", side, static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the exit handlers or flushing the
    // buffers copied from the parent.
    _exit(127);
  }
  // The parent must give up its copy of the write end: otherwise a child that dies without
  // printing would leave the read below waiting for ever.
  close(out[1]);
  char buf[64] = {};
  const ssize_t n = read(out[0], buf, sizeof buf - 1);
  close(out[0]);
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, so the second side's peak is not mixed with the
  // first's. Linux reports ru_maxrss in kilobytes, hence the division by 1024. The length less one
  // above the figure drops the newline: "512\n" is printed as 512.
  wait4(pid, &status, 0, &usage);
  std::printf("cold build, own process, %-6s %6s ms, peak %.0f MB\n", side,
              n > 0 ? std::string(buf, static_cast<size_t>(n) - 1).c_str() : "?",
              usage.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform while QApplication is constructed, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  strings::SetLanguageOverride(strings::Language::kEnglish);
  // A child turns off here, before MakeDatabase, and so reads the parent's file instead of writing
  // it anew.
  if (argc == 3 && std::string(argv[1]) == "--side") return Side(argv[2]);
  MakeDatabase();
  // Both cold runs come before this process shows a widget or runs a bench, so each child is
  // forked from a parent that is still small.
  ColdSide(argv[0], "ours");
  ColdSide(argv[0], "plain");
  {
    // The first widget shown pays for the platform's and the fonts' start: not a side's cost.
    QTreeWidget warm;
    new QTreeWidgetItem(&warm, QStringList("warm"));
    FirstPaint(warm);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(Path());
  return 0;
}
