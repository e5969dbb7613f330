// The unit query's run over 20 000 units of a real PC's size, each with a CustomVal row: two
// types, OS Contains, memory > 512, inactive units out, 8 field columns, 3 custom values and a
// custom search; beside the same query in plain SQL (LEFT JOIN CustomVal) by the sqlite3 shell
// writing the cells to a file, in the same run. Also Get Data in the window to its first paint,
// the TSV export of the result and the duplicate check over 50 000 slim units.
// LT_BENCH_UNITS sets the number of units.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/manager/UnitRows.h"
#include "bench/support/JetChecks.h"
#include "common/db/DbState.h"
#include "common/reports/Reports.h"
#include "manager/forms/frmReport.h"
#include "manager/reports/Duplicates.h"
#include "manager/reports/UnitQueryRun.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace {

// Text that isn't a number makes atoi return 0, and the query then runs over no units.
int Units() {
  const char* n = std::getenv("LT_BENCH_UNITS");
  return n != nullptr ? std::atoi(n) : 20000;
}

std::filesystem::path Temp(const char* name) {
  return std::filesystem::temp_directory_path() / name;
}

// Opens, runs and closes in one go, so the connection is gone before the measured code opens the
// file. The text may hold several statements, which lets a caller pass a whole transaction.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  benchrows::Exec(db, sql);
  sqlite3_close(db);
}

// Builds the database on the first call and returns the same path from then on, so the benchmarks
// that use it share one file and whichever runs first pays for it outside its timed loop.
const std::string& QueryDb() {
  static const std::string path = [] {
    const std::string p = Temp("bench_unitquery.mdb").string();
    benchrows::WriteUnitRows(p, Units(), 200);
    // The remainders decide who passes Criteria. XP needs ID % 3 = 0, memory above 512 needs ID %
    // 4 to be 2 or 3 (768 or 1024), and ID % 10 = 0 is inactive. ID 6 passes with 768, ID 12 fails
    // with 256 and ID 30 fails as inactive: 9 of every 60 IDs pass, before the unit type is looked
    // at. Each CustomVal row repeats the key '{U-' || ID || '}', so each unit finds exactly one.
    Sql(p,
        "BEGIN; UPDATE Tabell1 SET uGUID = '{U-' || ID || '}',"
        " OS = CASE ID % 3 WHEN 0 THEN 'Microsoft Windows XP Professional' WHEN 1 THEN"
        " 'Windows Vista Business' ELSE 'Windows Server 2003' END,"
        " MemoryTotal = 256 * (1 + ID % 4), CPU = 'Intel Core 2 Duo', CPUSpeed = 2400,"
        " MaskinType = 'Optiplex 755', IPAdr = '10.0.' || (ID / 250) || '.' || (ID % 250),"
        " Serienummer = 'SN' || ID, Datoversjon = '12/17/2026',"
        " ActiveState = CASE WHEN ID % 10 = 0 THEN 0 ELSE 1 END,"
        " UserValue1 = 'Search|' || ID;"
        " INSERT INTO CustomVal (uGUID, CustomValue0, CustomValue1, CustomValue2)"
        " SELECT '{U-' || ID || '}', 'owner ' || ID, 'room ' || (ID % 40), 'cost ' || ID"
        " FROM Tabell1; COMMIT;");
    return p;
  }();
  return path;
}

// BM_Sqlite3ShellJoin writes the same selection as a WHERE clause. A change here has to be made
// there too, or the two benchmarks no longer do the same work.
reports::UnitCriteria Criteria() {
  reports::UnitCriteria c;
  c.unitTypes = {1433, 1434};
  c.conditions = {{"OS", "1709", "XP"}};
  c.excludeInactive = true;
  c.memory = reports::Criterion{">", "512"};
  return c;
}

// Twelve columns: eight given by caption alone, three custom values with the tags "0" to "2", and
// the custom search on UserValue1. The SELECT in BM_Sqlite3ShellJoin lists its twelve cells in the
// same order.
std::vector<reports::QueryColumn> Columns() {
  std::vector<reports::QueryColumn> c;
  for (const char* caption : {"Unitname", "Operatingsystem", "Processor", "CPU Speed",
                              "Total memory", "Procuct Type", "Serialnumber", "TCP/IP Address"})
    c.push_back({caption, ""});
  for (const char* tag : {"0", "1", "2"}) c.push_back({std::string("Custom ") + tag, tag});
  c.push_back({"Search", "UserValue1"});
  return c;
}

// Adds to the bench's plain opening the path and the units recordset, whose ownership passes to
// the global state. The benchmarks call it before their loops, so opening isn't timed.
void Open(const std::string& path) {
  benchrows::OpenDb(path);
  db::DbState& s = db::Db();
  s.DatabasePath = path;
  std::unique_ptr<jet::Recordset> r;
  benchjet::Must(s.DB->OpenRecordset(db::kSqlUnits, &r, jet::kOpenDynaset));
  s.rsUnits = std::move(r);
}

void BM_RunUnitQuery(benchmark::State& state) {
  Open(QueryDb());
  std::size_t rows = 0;
  for (auto _ : state) rows = reports::RunUnitQuery(db::Db(), Criteria(), Columns()).rows.size();
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_RunUnitQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: the sqlite3 shell, the same criteria and cells, written to a file.
void BM_Sqlite3ShellJoin(benchmark::State& state) {
  const std::string out = Temp("bench_unitquery.tsv").string();
  // LEFT JOIN keeps a unit that has no CustomVal row. The last cell is the text after the '|': for
  // 'Search|17' instr gives 7 and substr starts at 8, leaving '17'.
  const std::string sql =
      "SELECT T.Datamaskinnavn, T.OS, T.CPU, T.CPUSpeed, T.MemoryTotal, T.MaskinType,"
      " T.Serienummer, T.IPAdr, C.CustomValue0, C.CustomValue1, C.CustomValue2,"
      " substr(T.UserValue1, instr(T.UserValue1, '|') + 1) FROM Tabell1 T LEFT JOIN CustomVal C"
      " ON C.uGUID = T.uGUID WHERE (T.UnitType = 'PC' OR T.UnitType = 'Server') AND T.OS LIKE"
      " '%XP%' AND T.ActiveState <> 0 AND T.MemoryTotal > 512";
  // The separator reaches the command as a real tab character, since C++ has already turned the
  // escape into one.
  const std::string command =
      "sqlite3 -separator '\t' '" + QueryDb() + "' \"" + sql + "\" > '" + out + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
  // Rows are counted after the loop as line breaks in the file, so no cell may contain one. If the
  // file can't be opened the count is 0.
  std::size_t rows = 0;
  std::FILE* f = std::fopen(out.c_str(), "r");
  for (int c; f && (c = std::fgetc(f)) != EOF;) rows += c == '\n';
  if (f) std::fclose(f);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Sqlite3ShellJoin)->Unit(benchmark::kMillisecond)->Iterations(5);

// Get Data in the window, to the result list's first paint.
void BM_GetDataToFirstPaint(benchmark::State& state) {
  Open(QueryDb());
  manager::frmReport window(manager::ReportWindowContext{});
  window.resize(1200, 800);
  // Checks the first nine entries, or fewer if the list is shorter.
  for (int i = 0; i < window.ListView2->topLevelItemCount() && i < 9; ++i)
    window.ListView2->topLevelItem(i)->setCheckState(0, Qt::Checked);
  // These two lines need at least two entries in ListView1, because topLevelItem returns null past
  // the end.
  window.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
  window.ListView1->topLevelItem(1)->setCheckState(0, Qt::Checked);
  window.show();
  // Handles the events of showing the window now, so that its first layout and painting don't fall
  // into the first timed pass.
  QApplication::processEvents();
  for (auto _ : state) {
    window.Command1_Click();
    // grab paints the viewport into an image at once, so the pass ends with the list drawn and
    // doesn't wait for the event loop.
    window.ListView3->viewport()->grab();
  }
  state.counters["rows"] = window.ListView3->topLevelItemCount();
}
BENCHMARK(BM_GetDataToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportTsv(benchmark::State& state) {
  Open(QueryDb());
  // The query and the building of the table come before the loop; only turning the table into text
  // is timed.
  const reports::QueryResult r = reports::RunUnitQuery(db::Db(), Criteria(), Columns());
  reports::Table t;
  for (const reports::QueryColumn& c : Columns()) t.captions.push_back(c.caption);
  for (const reports::QueryRow& row : r.rows) {
    // The row's own text goes in front of its cells, because the result keeps the two apart.
    std::vector<std::string> cells = {row.text};
    cells.insert(cells.end(), row.cells.begin(), row.cells.end());
    t.rows.push_back(std::move(cells));
  }
  std::size_t bytes = 0;
  for (auto _ : state) bytes = reports::DelimitedText(t, '\t').size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportTsv)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Duplicates50000(benchmark::State& state) {
  static const std::string path = [] {
    const std::string p = Temp("bench_duplicates.mdb").string();
    // The one unit written here only brings the tables with it; the script deletes it before
    // filling in its own.
    benchrows::WriteUnitRows(p, 1, 1);
    // Names repeat after 49 000 rows and serial numbers after 49 500, which makes 1 000 pairs of
    // equal names and 500 pairs of equal serial numbers. Row 49501, for example, is 'pc-501' with
    // 'SN1': it shares its name with row 501 and its serial number with row 1.
    Sql(p,
        "BEGIN; DELETE FROM Tabell1; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n"
        " WHERE i<50000) INSERT INTO Tabell1 (Datamaskinnavn, Serienummer, UnitType, ActiveState)"
        " SELECT 'pc-' || (i % 49000), 'SN' || (i % 49500), 'PC', 1 FROM n; COMMIT;");
    return p;
  }();
  Open(path);
  std::size_t nodes = 0;
  for (auto _ : state) nodes = reports::FindDuplicates(db::Db()).size();
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_Duplicates50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
