// The unit windows: the unit list of "Workstation" over 20 000 units of a real PC's size,
// offscreen to first paint, beside a plain QTreeWidget filled from a plain sqlite3 query of the
// same columns; the stale-unit Delete and Move of 5 000 units beside the same done by the
// sqlite3 library in one transaction; and, reported only, Find over 50 000 units beside a plain
// LIKE query. LT_BENCH_UNITS sets the number of listed units.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/manager/UnitRows.h"
#include "bench/support/JetChecks.h"
#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/ui/KeyedTree.h"
#include "common/units/UnitViews.h"
#include "manager/forms/frmListUnits.h"
#include "manager/units/FindUnits.h"
#include "manager/units/StaleUnits.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace {

// Measures the manager's unit list, stale-unit commands and search, each against the same work
// done with plain sqlite3. main writes the list and find files once, while the clean-up file is
// written anew before every pass, because the commands change it. Our benches open a file into the
// global db::Db() through OpenWith and release it when done; the peers open and close a connection
// of their own within the timed pass. Each peer reads the same file as the bench it stands beside,
// so their rows agree.
constexpr int kClean = 5000;
constexpr int kFind = 50000;

// Sets the size of the list file alone; kClean and kFind fix the other two.
int Units() {
  const char* n = std::getenv("LT_BENCH_UNITS");
  return n != nullptr ? std::atoi(n) : 20000;
}

std::string PathOf(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// Replaces the whole global state. The message and custom-value recordsets are opened only for the
// stale-unit commands, which are handed pointers to them.
void OpenWith(const std::string& path, bool cleanup) {
  benchrows::OpenDb(path);
  db::DbState& s = db::Db();
  // The result is checked before it is moved into its slot, so a failed open does not pass
  // unnoticed into a bench.
  const auto open = [&](const char* sql, db::RecordsetPtr& rs) {
    std::unique_ptr<jet::Recordset> r;
    benchjet::Must(s.DB->OpenRecordset(sql, &r, jet::kOpenDynaset));
    rs = std::move(r);
  };
  open(db::kSqlUnits, s.rsUnits);
  open(db::kSqlGroups, s.rsGroups);
  if (cleanup) {
    open("SELECT * FROM Messages", s.rsMessages);
    open("SELECT * FROM CustomVal", s.rsCustomVal);
  }
}

// Gives "" for an SQL NULL, so a unit without a value still gets a cell. The text is valid only
// until the statement moves on.
const char* Col(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t != nullptr ? t : "";
}

void FirstPaint(QWidget& w) {
  w.show();
  w.repaint();
  QApplication::processEvents();
}

void BM_ListUnits(benchmark::State& state) {
  OpenWith(PathOf("bench_units_list.mdb"), false);
  manager::frmListUnits list({});
  list.resize(900, 600);
  for (auto _ : state) {
    // Made anew in each pass, so every call starts from the same text.
    std::string key = "Workstation";
    list.ListUnits(key);
    FirstPaint(list);
  }
  state.SetItemsProcessed(state.iterations() * Units());
  db::Db().Release();
}
BENCHMARK(BM_ListUnits)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the eight columns of the workstations by a plain query into a plain list.
void BM_PlainList(benchmark::State& state) {
  QTreeWidget w;
  w.resize(900, 600);
  w.setRootIsDecorated(false);
  w.setColumnCount(8);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(PathOf("bench_units_list.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    w.clear();
    sqlite3_stmt* st = nullptr;
    // The generator spreads the units over seven types, so 20 000 units give 2 858 rows of type
    // 'PC'. The item rate of both list benches counts all units in the table, not the rows shown.
    sqlite3_prepare_v2(db,
                       "SELECT ID, Datamaskinnavn, MaskinType, CPU, MemoryTotal, OS, BiosVer, "
                       "IPAdr, Serienummer FROM Tabell1 WHERE UnitType = 'PC'",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList cells;
      // Column 0 is the ID, which goes into the item's user data below; columns 1 to 8 fill cells
      // 0 to 7.
      for (int i = 1; i <= 8; ++i) cells << QString::fromUtf8(Col(st, i));
      auto* item = new QTreeWidgetItem(&w, cells);
      item->setData(0, Qt::UserRole, QString::number(sqlite3_column_int(st, 0)) + "@dbID");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    FirstPaint(w);
  }
  state.SetItemsProcessed(state.iterations() * Units());
}
BENCHMARK(BM_PlainList)->Unit(benchmark::kMillisecond)->Iterations(5);

// Small units with two messages and a custom-value row each.
void WriteSmallUnits(const std::string& path, int units) {
  // Used for the schema and the group '{G-1}'. The generator's counting query yields its first row
  // before it tests the limit, so even 0 units leave one behind; the DELETE below removes it
  // before the IDs are given out from 1.
  benchrows::WriteUnitRows(path, 0, 1);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  const std::string n = std::to_string(units);
  // Unit 1 becomes 'pc-1' with '{K-1}', and so on. For 5 000 units this adds 10 000 messages and 5
  // 000 custom-value rows, tied to their units by uGUID. The single transaction spares a commit
  // for each statement.
  benchrows::Exec(db,
                  "BEGIN; DELETE FROM Tabell1;"
                  "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<" +
                      n +
                      ") INSERT INTO Tabell1 (ID, Datamaskinnavn, UnitType, uGUID, ActiveState,"
                      " gGUID) SELECT i, 'pc-' || i, 'PC', '{K-' || i || '}', 1, '{G-1}' FROM k;"
                      "INSERT INTO Messages (uGUID, Message) SELECT uGUID, 'a' FROM Tabell1;"
                      "INSERT INTO Messages (uGUID, Message) SELECT uGUID, 'b' FROM Tabell1;"
                      "INSERT INTO CustomVal (uGUID) SELECT uGUID FROM Tabell1;"
                      "COMMIT;");
  sqlite3_close(db);
}
void WriteCleanupDb() {
  WriteSmallUnits(PathOf("bench_units_clean.mdb"), kClean);
}

// Views without forms or lists. The tree lives in memory and nothing here fills it, so no widget
// work enters the timing of the commands.
class NoViews : public units::UnitViews {
 public:
  bool IsFormLoaded(std::string_view) const override { return false; }
  std::string HostedFormName() const override { return {}; }
  bool SplitUnits() const override { return true; }
  ui::KeyedTree* Tree(units::UnitTreeId id) override {
    return id == units::UnitTreeId::kUnits ? &tree : nullptr;
  }
  ui::KeyedList* List(units::UnitListId) override { return nullptr; }
  ui::MemoryTree tree;
};

void BM_StaleCommand(benchmark::State& state) {
  // Argument 0 deletes, 1 moves; BM_PlainSqlite reads it the same way.
  const bool remove = state.range(0) == 0;
  std::vector<std::string> keys;
  // The keys "1@dbID" to "5000@dbID" match the IDs that WriteSmallUnits gives out, so every unit
  // in the file is a target.
  for (int i = 1; i <= kClean; ++i) keys.push_back(std::to_string(i) + "@dbID");
  for (auto _ : state) {
    // Writing the file and opening the recordsets stay out of the timing. The file has to be new
    // in each pass, since a delete leaves no units for the next one.
    state.PauseTiming();
    WriteCleanupDb();
    OpenWith(PathOf("bench_units_clean.mdb"), true);
    software::clsSWCache cache;
    NoViews views;
    db::DbState& s = db::Db();
    // Holds pointers into the global state and to this pass's cache and views, so it must not be
    // used after the Release below.
    const units::StaleTargets targets{
        {s.DB.get(), &s.rsUnits, &s.rsMessages, &s.rsCustomVal}, &cache, &views, nullptr};
    state.ResumeTiming();
    if (remove)
      units::DeleteUnits(keys, targets);
    else
      units::MoveUnitsToGroup(keys, "{G-2}", targets);
    state.PauseTiming();
    // Closes the database before the next pass removes and rewrites its file.
    db::Db().Release();
    state.ResumeTiming();
  }
  state.SetLabel(remove ? "delete" : "move");
}
BENCHMARK(BM_StaleCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same rows changed by the sqlite3 library in one transaction.
void BM_PlainSqlite(benchmark::State& state) {
  const bool remove = state.range(0) == 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteCleanupDb();
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open(PathOf("bench_units_clean.mdb").c_str(), &db);
    // Messages and custom values go first, because their subqueries take the uGUIDs from Tabell1;
    // with that table already empty they would match nothing.
    benchrows::Exec(db, remove ? "BEGIN; DELETE FROM Messages WHERE uGUID IN (SELECT uGUID FROM "
                                 "Tabell1); DELETE FROM CustomVal WHERE uGUID IN (SELECT uGUID "
                                 "FROM Tabell1); DELETE FROM Tabell1; COMMIT;"
                               : "BEGIN; UPDATE Tabell1 SET gGUID = '{G-2}'; COMMIT;");
    sqlite3_close(db);
  }
  state.SetLabel(remove ? "delete" : "move");
}
BENCHMARK(BM_PlainSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Find(benchmark::State& state) {
  OpenWith(PathOf("bench_units_find.mdb"), false);
  std::size_t hits = 0;
  for (auto _ : state) hits = units::FindHits(*db::Db().DB, "Datamaskinnavn", "pc-12", "").size();
  // Shown beside the time, so that the two searches can be checked for the same number of hits.
  state.counters["hits"] = static_cast<double>(hits);
  db::Db().Release();
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainLike(benchmark::State& state) {
  std::size_t hits = 0;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(PathOf("bench_units_find.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // Matches the names whose number starts with 12: 1 + 10 + 100 + 1 000 = 1 111 of the 50 000.
    // The leading % rules out an index lookup, so every name is tested.
    sqlite3_prepare_v2(db,
                       "SELECT ID, Datamaskinnavn, UnitType, SystemStatus, ActiveState FROM "
                       "Tabell1 WHERE Datamaskinnavn LIKE '%pc-12%'",
                       -1, &st, nullptr);
    // Reset in each pass, so the counter shows one query's hits and not their sum.
    hits = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++hits;
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_PlainLike)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is constructed, which is when Qt loads its platform.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  strings::SetLanguageOverride(strings::Language::kEnglish);
  benchrows::WriteUnitRows(PathOf("bench_units_list.mdb"), Units(), 200);
  WriteSmallUnits(PathOf("bench_units_find.mdb"), kFind);
  {
    // The first widget shown pays for the platform's and the fonts' start: not a side's cost.
    QTreeWidget warm;
    new QTreeWidgetItem(&warm, QStringList("warm"));
    FirstPaint(warm);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Removing a file that does not exist is no error, so this also holds when a filter skipped the
  // benches that write the clean-up file.
  for (const char* f : {"bench_units_list.mdb", "bench_units_find.mdb", "bench_units_clean.mdb"})
    std::filesystem::remove(PathOf(f));
  return 0;
}
