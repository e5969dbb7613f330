// The tools page's database work beside the sqlite3 shell on copies of the same files:
// compacting a 200 MB database (half of its units deleted) beside VACUUM INTO, and verifying
// 1 000 000 messages (1 % without text) and 100 000 units (1 % without key) beside the same
// deletes and updates as one transaction of the shell. Each run works on a fresh copy.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/manager/UnitRows.h"
#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/db/m_Manager.h"
#include "common/strings/StringTables.h"
#include "manager/tools/m_Tools.h"
#include "platform/jet/Recordset.h"

namespace {

namespace fs = std::filesystem;

// The directory is created on the first call and stays the same for the process. The process ID in
// its name keeps two runs at the same time apart.
const fs::path& Dir() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("bench_tools_" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  return d;
}
std::string At(const char* name) {
  return (Dir() / name).string();
}

void MakeCompactionFile() {
  // About 12 kB a unit: 17 000 units fill 200 MB; every other one is deleted again.
  benchrows::WriteUnitRows(At("big.mdb"), 17000, 50);
  sqlite3* db = nullptr;
  sqlite3_open(At("big.mdb").c_str(), &db);
  // Deleting rows doesn't shrink an SQLite file unless auto-vacuum is on: the pages go to its free
  // list. The 8 500 remaining units therefore lie in a file of nearly full size, which gives the
  // compaction something to reclaim.
  benchrows::Exec(db, "DELETE FROM Tabell1 WHERE ID % 2 = 0");
  sqlite3_close(db);
}

void MakeVerificationFile() {
  // No units are asked for here; the call supplies the tables that the two inserts below fill.
  benchrows::WriteUnitRows(At("verify.mdb"), 0, 100);
  sqlite3* db = nullptr;
  sqlite3_open(At("verify.mdb").c_str(), &db);
  benchrows::Exec(db, "BEGIN");
  // Every hundredth unit has no key, 1 000 in all, so the verification has that many to give out.
  benchrows::Exec(db,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
                  "INSERT INTO Tabell1 (Datamaskinnavn, UnitType, uGUID) SELECT 'pc-' || i, 'PC', "
                  "CASE WHEN i % 100 = 0 THEN NULL ELSE '{U-' || i || '}' END FROM n");
  // Every hundredth message has empty text, 10 000 in all. Each one has a unit key, so the text
  // alone decides which are deleted. The keys start at {U-2} for i = 1 and come round to {U-1} at
  // i = 100000.
  benchrows::Exec(db,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000000) "
                  "INSERT INTO Messages (Date, Level, Header, Message, uGUID) SELECT "
                  "'12/17/2026 10:00:00', 'Info', 'Inventory', CASE WHEN i % 100 = 0 THEN '' "
                  "ELSE 'Message number ' || i END, '{U-' || (1 + i % 100000) || '}' FROM n");
  benchrows::Exec(db, "COMMIT");
  sqlite3_close(db);
}

// The target is removed first because copy_file throws if it exists. The source stays untouched,
// so each pass starts from the same data.
void Copy(const char* from, const char* to) {
  fs::remove(At(to));
  fs::copy_file(At(from), At(to));
}

// Returns 0 on success. The SQL stands in double quotes, so it may contain single quotes but no
// double quote, dollar sign or backtick.
int Shell(const std::string& path, const std::string& sql) {
  return std::system(("sqlite3 '" + path + "' \"" + sql + "\" >/dev/null").c_str());
}

// Answers every question with Yes, so the verification runs through without anyone at the
// keyboard.
class AnswerYes : public ui::Prompt {
 public:
  int MsgBox(const std::string&, int style, const std::string&) override {
    if ((style & 0x70) == ui::kVbCritical) ++errors;
    return ui::kVbYes;
  }
  int errors = 0;
};

void BM_CompactDatabaseFile(benchmark::State& state) {
  for (auto _ : state) {
    // Copying a file of this size would drown the figure, so the clock stands still until the work
    // copy is ready.
    state.PauseTiming();
    Copy("big.mdb", "work.mdb");
    fs::remove(At("work.md2"));
    state.ResumeTiming();
    const jet::Status s = db::CompactDatabaseFile(At("work.mdb"));
    if (!s.ok()) state.SkipWithError(s.Description().c_str());
  }
  // Shifting right by 20 turns bytes into whole megabytes: 209715200 becomes 200. The second size
  // is that of work.mdb itself, read after the last pass.
  state.SetLabel(std::to_string(fs::file_size(At("big.mdb")) >> 20) + " MB -> " +
                 std::to_string(fs::file_size(At("work.mdb")) >> 20) + " MB");
}
BENCHMARK(BM_CompactDatabaseFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3VacuumInto(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Copy("big.mdb", "work.mdb");
    // VACUUM INTO refuses a target that already has content, so the file of the previous pass has
    // to go.
    fs::remove(At("work.md2"));
    state.ResumeTiming();
    if (Shell(At("work.mdb"), "VACUUM INTO '" + At("work.md2") + "'") != 0)
      state.SkipWithError("sqlite3 failed");
  }
  // The result is a new file and work.mdb keeps its size, so the size is taken from work.md2.
  state.SetLabel(std::to_string(fs::file_size(At("work.md2")) >> 20) + " MB");
}
BENCHMARK(BM_Sqlite3VacuumInto)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyOpenDatabase(benchmark::State& state) {
  AnswerYes prompt;
  db::HeadlessShell shell(prompt);
  for (auto _ : state) {
    state.PauseTiming();
    // The database opened in the previous pass is let go before its file is replaced by a fresh
    // copy.
    db::Db().Release();
    Copy("verify.mdb", "work.mdb");
    std::string path = At("work.mdb");
    // Opening happens with the clock stopped, so only the verification is timed. The shell's side
    // starts a process and opens the file within its time.
    if (!db::OpenDatabase(path, shell)) state.SkipWithError("not opened");
    state.ResumeTiming();
    if (!tools::VerifyOpenDatabase(shell, {})) state.SkipWithError("a step failed");
  }
  // Needs the database of the last pass still open, hence the release after it.
  state.SetLabel("messages left " + std::to_string(db::Db().rsMessages->RecordCount()));
  db::Db().Release();
}
BENCHMARK(BM_VerifyOpenDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3ShellVerify(benchmark::State& state) {
  // An SQL expression, not a value: randomblob is evaluated again for each updated row, so every
  // row gets a key of its own. The parts of 4, 2, 2, 2 and 6 bytes make 16 bytes, or 32
  // hexadecimal digits.
  const std::string guid =
      "'{' || upper(hex(randomblob(4))) || '-' || upper(hex(randomblob(2))) || '-' || "
      "upper(hex(randomblob(2))) || '-' || upper(hex(randomblob(2))) || '-' || "
      "upper(hex(randomblob(6))) || '}'";
  // The deletes and updates share one transaction, so the shell commits once. On the generated
  // file this removes 10 000 messages and gives 1 000 units a key.
  const std::string script =
      "BEGIN; DELETE FROM Messages WHERE Message IS NULL OR Message = '' OR uGUID IS NULL OR "
      "uGUID = ''; DELETE FROM CustomVal WHERE uGUID IS NULL OR uGUID = ''; UPDATE Groups SET "
      "gGUID = " +
      guid + " WHERE gGUID IS NULL OR gGUID = ''; UPDATE Tabell1 SET uGUID = " + guid +
      " WHERE uGUID IS NULL OR uGUID = ''; COMMIT;";
  for (auto _ : state) {
    state.PauseTiming();
    Copy("verify.mdb", "work.mdb");
    state.ResumeTiming();
    if (Shell(At("work.mdb"), script) != 0) state.SkipWithError("sqlite3 failed");
  }
}
BENCHMARK(BM_Sqlite3ShellVerify)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  // Set before any database is opened, so the code that reads the variable finds it, and it names
  // the bench's own directory, which is removed at the end.
  setenv("ZENVOLTA_REGISTRY_DIR", Dir().c_str(), 1);
  MakeCompactionFile();
  MakeVerificationFile();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Released before the directory is deleted, so no open database is left on files that are going
  // away.
  db::Db().Release();
  fs::remove_all(Dir());
  return 0;
}
