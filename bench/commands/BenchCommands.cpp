// "&Delete record" and a unit-type change of 1 000 rows selected in the unit list, out of
// 20 000 units with two messages and one custom value each, beside the sqlite3 shell doing the
// same in one transaction. The file has no index on uGUID.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/JetChecks.h"
#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "manager/commands/Commands.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/manager/commands/FakeMainWindow.h"

namespace {

// Each timed pass starts from the same filled database. Master() builds it once, FreshCopy() lays
// it over one work file, and the pass then changes that file. RunOnSelection() opens the copy
// through the global db::Db() state, fakes a main window with a selected list and times only
// ExecuteCommand(). RunShell() times a sqlite3 process running equivalent SQL on a copy of its
// own. Copying, opening and releasing happen while timing is paused, and main() removes the folder
// last.
constexpr int kUnits = 20000;
// The SQL texts below repeat this 20 as a literal (ID % 20), so change them together or the two
// sides touch different rows.
constexpr int kEvery = 20;  // every 20th unit is selected: 1 000

namespace fs = std::filesystem;

fs::path Dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("bench_commands_" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Aborts on the first SQL error, so no figure is ever taken from a half-filled database.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), error);
    std::abort();
  }
}

// The filled database, made once.
const fs::path& Master() {
  // Built on the first FreshCopy(), which both runners call with timing paused, so the fill is not
  // measured.
  static const fs::path master = [] {
    const fs::path p = Dir() / "master.mdb";
    fs::copy_file(LT_EMPTY_DATABASE, p, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    // One transaction for all 60,000 INSERT statements, three a unit; without it each would commit
    // on its own.
    Exec(db, "BEGIN");
    for (int i = 1; i <= kUnits; ++i) {
      // The quotes are part of the value: i = 7 gives '{U-7}', ready to be joined into the SQL.
      const std::string u = "'{U-" + std::to_string(i) + "}'";
      Exec(db, "INSERT INTO Tabell1 (Datamaskinnavn, uGUID, gGUID, UnitType) VALUES ('PC" +
                   std::to_string(i) + "', " + u + ", '{G-1}', 'PC')");
      Exec(db, "INSERT INTO Messages (uGUID, Message) VALUES (" + u + ", 'a'), (" + u + ", 'b')");
      Exec(db, "INSERT INTO CustomVal (uGUID, CustomValue0) VALUES (" + u + ", 'c')");
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return p;
  }();
  return master;
}

// Every call overwrites the same work.mdb, so the database opened on it must be released before
// the next call.
fs::path FreshCopy() {
  const fs::path p = Dir() / "work.mdb";
  fs::copy_file(Master(), p, fs::copy_options::overwrite_existing);
  return p;
}

// The order is fixed: the workspace opens the database, and the loop then opens the four
// recordsets through s.DB, which must already be set.
void OpenDb(const fs::path& path) {
  db::DbState& s = db::Db();
  s.DatabasePath = path.string();
  s.WS = std::make_shared<jet::Workspace>();
  std::unique_ptr<jet::Database> d;
  benchjet::Must(s.WS->OpenDatabase(path.string(), &d));
  s.DB = std::move(d);
  const std::pair<const char*, db::RecordsetPtr*> sets[] = {{db::kSqlUnits, &s.rsUnits},
                                                            {db::kSqlMessages, &s.rsMessages},
                                                            {db::kSqlGroups, &s.rsGroups},
                                                            {db::kSqlCustomVal, &s.rsCustomVal}};
  for (const auto& [sql, rs] : sets) {
    std::unique_ptr<jet::Recordset> r;
    benchjet::Must(s.DB->OpenRecordset(sql, &r, jet::kOpenDynaset));
    *rs = std::move(r);
  }
}

// `command` is a string resource number. ExecuteCommand() is handed the text it loads, so the
// language is fixed first.
void RunOnSelection(benchmark::State& state, int command) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  for (auto _ : state) {
    state.PauseTiming();
    OpenDb(FreshCopy());
    cmdtest::Log log;
    cmdtest::FakeMainWindow main(log);
    main.RegisterStubs();
    // The prompt is scripted with Yes, so a confirmation does not wait for a user.
    main.prompt = ui::ScriptedPrompt({ui::kVbYes});
    cmdtest::StubForm& list = *main.Stub("frmListUnits");
    // Selects "20@dbID", "40@dbID" up to "20000@dbID". The shell's ID % 20 = 0 means the same
    // units as long as ID counts from 1 in insertion order.
    for (int i = 1; i <= kUnits; ++i) {
      const std::string key = std::to_string(i) + "@dbID";
      list.items.push_back(key);
      if (i % kEvery == 0) list.selected.insert(key);
    }
    software::clsSWCache cache;
    std::string group;
    bool swCache = false;
    // The environment holds plain pointers to the locals above, which must outlive the
    // ExecuteCommand() call.
    commands::CommandEnv env;
    env.main = &main;
    env.db = &db::Db();
    env.cache = &cache;
    env.editGroupKey = &group;
    env.swCacheOn = &swCache;
    env.programFolder = Dir();
    std::string second, key = "1@dbID";
    state.ResumeTiming();
    commands::ExecuteCommand(env, strings::LoadResString(strings::kManager, command), second, key);
    state.PauseTiming();
    main.UnloadAll();
    db::Db().Release();
    db::Db() = db::DbState();
    state.ResumeTiming();
  }
}

// `sql` must end with its own semicolon, since COMMIT follows directly, and must hold no double
// quotes, which would end the shell argument. The time includes starting the sqlite3 process.
void RunShell(benchmark::State& state, const std::string& sql) {
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path p = FreshCopy();
    const std::string command = "sqlite3 " + p.string() + " \"BEGIN; " + sql + " COMMIT;\"";
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
  }
}

const std::string kSelected = "SELECT uGUID FROM Tabell1 WHERE ID % 20 = 0";

void BM_DeleteRecord_Commands(benchmark::State& state) {
  RunOnSelection(state, 1406);
}
void BM_DeleteRecord_Sqlite3Shell(benchmark::State& state) {
  // Tabell1 goes last because both subqueries read the selected uGUIDs from it; deleted first,
  // they would match nothing.
  RunShell(state, "DELETE FROM Messages WHERE uGUID IN (" + kSelected +
                      "); DELETE FROM CustomVal WHERE uGUID IN (" + kSelected +
                      "); DELETE FROM Tabell1 WHERE ID % 20 = 0;");
}
void BM_TypeChange_Commands(benchmark::State& state) {
  RunOnSelection(state, 1447);
}
void BM_TypeChange_Sqlite3Shell(benchmark::State& state) {
  RunShell(state, "UPDATE Tabell1 SET UnitType = 'ThinClient' WHERE ID % 20 = 0;");
}

// A fixed count of three, because the untimed copy and the list of 20,000 keys are made anew for
// each iteration.
BENCHMARK(BM_DeleteRecord_Commands)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteRecord_Sqlite3Shell)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeChange_Commands)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeChange_Sqlite3Shell)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a platform already set in the environment. It must run before QApplication,
  // which reads the variable.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Dir());
  return 0;
}
