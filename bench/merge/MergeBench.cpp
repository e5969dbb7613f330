// The merge of one inventory database into another, as the merge window runs it (offscreen),
// beside the sqlite3 shell attaching the source and copying the same rows of the five tables
// by INSERT ... SELECT in one transaction. Both files hold the units given (20 000 by
// default); half of the source's MAC addresses are in the target too; each unit has two
// messages and a custom-value row; 50 groups and 20 reports. Each run works on fresh copies.
//
//   bench_merge [units] [repeats]

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "manager/forms/frmDBImport.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workspace.h"
#include "resources/schema/SchemaFile.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

int Run(const std::string& command) {
  return std::system(command.c_str());
}

bool Sqlite(const std::string& path, const std::string& sql) {
  const stdfs::path script = path + ".sql";
  FILE* f = std::fopen(script.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(sql.c_str(), f);
  std::fclose(f);
  return Run("sqlite3 -bail '" + path + "' < '" + script.string() + "'") == 0;
}

// Units from..from+n with their messages and custom values; the prefix tells the files apart.
std::string Rows(int from, int n, const std::string& prefix) {
  const std::string range = "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) +
                            " UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(from + n - 1) + ") ";
  return "BEGIN;" + range +
         "INSERT INTO Tabell1 (MAC, Datamaskinnavn, IPAdr, User, OS, CPU, uGUID, gGUID) "
         "SELECT printf('00:0C:%02X:%02X:%02X', i / 65536, (i / 256) % 256, i % 256), "
         "'PC' || i, '10.' || (i / 65536) || '.' || ((i / 256) % 256) || '.' || (i % 256), "
         "'user' || i, 'Debian GNU/Linux 12', 'Intel(R) Core(TM) i5', "
         "printf('{" +
         prefix + "U%08d}', i), printf('{G%02d}', i % 50) FROM n;" + range +
         "INSERT INTO Messages (Date, Level, Header, Message, uGUID) SELECT '2026-12-01', "
         "'Warning', 'Disk', 'Disk almost full', printf('{" +
         prefix +
         "U%08d}', i) FROM n "
         "UNION ALL SELECT '2026-12-02', 'Info', 'Boot', 'Started', printf('{" +
         prefix + "U%08d}', i) FROM n;" + range +
         "INSERT INTO CustomVal (uGUID, CustomValue0) SELECT printf('{" + prefix +
         "U%08d}', i), 'value ' || i FROM n;"
         "WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < 49) "
         "INSERT INTO Groups (Name, gGUID) SELECT 'Group ' || i, printf('{G%02d}', i) FROM g;"
         "WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < 19) "
         "INSERT INTO Reports (rGUID, DisplayName, Parameters) SELECT printf('{" +
         prefix +
         "R%02d}', i), 'Report ' || i, 'x' FROM r;"
         "COMMIT;";
}

class BenchShell : public db::HeadlessShell {
 public:
  std::string source;
  std::string OpenDatabaseDialog(const std::string&) override { return source; }
  void DoEvents() override { QApplication::processEvents(); }
};

double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double WindowMerge(const std::string& target, const std::string& source) {
  db::DbState& s = db::Db();
  s.WS = std::make_shared<jet::Workspace>();
  std::unique_ptr<jet::Database> db;
  if (!s.WS->OpenDatabase(target, &db).ok()) return -1;
  s.DB = std::move(db);
  s.DatabasePath = target;
  BenchShell shell;
  shell.source = source;
  manager::ImportFormsContext context;
  context.shell = &shell;
  context.programFolder = stdfs::path(target).parent_path().string();
  bool refreshed = false;
  context.executeCommand = [&](const std::string&) { refreshed = true; };
  auto* form = new manager::frmDBImport(context);
  const auto t0 = Clock::now();
  if (!form->Load()) return -1;
  form->Import();
  const double t = Seconds(t0);
  const bool ok = refreshed;
  form->Unload();
  s.Release();
  s = db::DbState();
  return ok ? t : -1;
}

// The shell's copy of the same rows: every column the two tables share but the counters.
double ShellMerge(const std::string& target, const std::string& source) {
  const std::string sql =
      "ATTACH '" + source +
      "' AS src; BEGIN;"
      "INSERT INTO Groups SELECT * FROM src.Groups;"
      "INSERT INTO Tabell1 (MAC, Datamaskinnavn, IPAdr, User, OS, CPU, uGUID, gGUID, "
      "Datoversjon) SELECT MAC, Datamaskinnavn, IPAdr, User, OS, CPU, uGUID, gGUID, "
      "datetime('now') FROM src.Tabell1;"
      "INSERT INTO CustomVal SELECT * FROM src.CustomVal;"
      "INSERT INTO Messages (Date, Level, Header, Message, uGUID) SELECT Date, Level, Header, "
      "Message, uGUID FROM src.Messages;"
      "INSERT INTO Reports (rGUID, DisplayName, Parameters) SELECT rGUID, DisplayName, "
      "Parameters FROM src.Reports;"
      "COMMIT;";
  const auto t0 = Clock::now();
  return Sqlite(target, sql) ? Seconds(t0) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int units = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const stdfs::path dir =
      stdfs::temp_directory_path() / ("bench_merge." + std::to_string(getpid()));
  stdfs::create_directories(dir);
  schema::Schema schema;
  std::string error;
  if (!schema::LoadSchema(std::string(LT_SOURCE_DIR) + "/resources/schema/Lumitax.schema", &schema,
                          &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string target = (dir / "target.mdb").string(), source = (dir / "source.mdb").string();
  if (!schema::WriteDatabase(schema, target, {}).ok() ||
      !schema::WriteDatabase(schema, source, {}).ok() ||
      // The target's units 1..n; the source's from n/2 on, so that half of its MACs are known.
      !Sqlite(target, Rows(1, units, "T")) || !Sqlite(source, Rows(units / 2 + 1, units, "S"))) {
    std::fprintf(stderr, "could not write the files\n");
    return 1;
  }
  double best[2] = {1e9, 1e9};
  // Each repeat's two runs follow each other: their ratio is less moved by the machine's load
  // than the ratio of the best times.
  std::vector<double> paired;
  for (int r = 0; r < repeats; ++r) {
    double times[2] = {0, 0};
    for (int which = 0; which < 2; ++which) {
      const std::string copy = (dir / "copy.mdb").string();
      stdfs::remove(copy);
      stdfs::copy_file(target, copy);
      const double t = which == 0 ? WindowMerge(copy, source) : ShellMerge(copy, source);
      if (t < 0) {
        std::fprintf(stderr, "%s failed\n", which == 0 ? "merge window" : "sqlite3 shell");
        return 1;
      }
      best[which] = std::min(best[which], t);
      times[which] = t;
    }
    paired.push_back(times[0] / times[1]);
  }
  std::sort(paired.begin(), paired.end());
  std::printf("units %d (half known), messages %d, custom values %d, groups 50, reports 20\n",
              units, 2 * units, units);
  std::printf("merge window  %8.3f s\n", best[0]);
  std::printf("sqlite3 shell %8.3f s\n", best[1]);
  std::printf("ratio         %8.2f x\n", best[0] / best[1]);
  std::printf("paired median %8.2f x (%d pairs)\n", paired[paired.size() / 2],
              static_cast<int>(paired.size()));
  stdfs::remove_all(dir);
  return 0;
}
