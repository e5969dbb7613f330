// The software query's Get Data (three programs and a condition) and the operating-system
// chart's refresh over 20 000 units of about 20 KB on disk, beside the sqlite3 shell doing the
// same in plain SQL (LIKE on RegSoftware; the twelve counts in one pass). Each side checks it
// has the same answer; peak resident memory is reported for this process and for the shells.
// LT_BENCH_UNITS sets the number of units.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "bench/manager/UnitRows.h"
#include "common/db/DbState.h"
#include "manager/reports/SoftwareQuery.h"

namespace {

// The apostrophe in the second name makes the quoting matter on the shell's side, and "Acme Zip"
// has a near miss in the data, "Acme Zip2", which must not count as a match.
const char* const kPrograms[] = {"Acme Zip", "O'Brien Tools", "Viewer"};

std::string Path() {
  return (std::filesystem::temp_directory_path() / "bench_swquery.mdb").string();
}

// The generator's units, with operating systems and the three programs spread over them.
void MakeDatabase() {
  benchrows::WriteUnitRows(Path(), benchrows::BenchUnits(), 200);
  sqlite3* db = nullptr;
  sqlite3_open(Path().c_str(), &db);
  // Four of the six operating systems contain "Windows". ID 105 gets all three programs, ";Acme
  // Zip|1.0|C:\;O'Brien Tools;Viewer;Acme Zip2", while ID 7 gets only ";Viewer;Acme Zip2" and so
  // lacks "Acme Zip". Appending relies on RegSoftware being filled already, since NULL || text
  // stays NULL in SQL.
  benchrows::Exec(
      db,
      "UPDATE Tabell1 SET OS = CASE ID % 6 WHEN 0 THEN 'Microsoft Windows XP "
      "Professional' WHEN 1 THEN 'Windows 7 Enterprise' WHEN 2 THEN 'Linux 2.6' "
      "WHEN 3 THEN 'Windows Server 2008 R2' WHEN 4 THEN 'Windows Vista' ELSE 'Netware' "
      "END, RegSoftware = RegSoftware || CASE WHEN ID % 3 = 0 THEN ';Acme Zip|1.0|C:\\' "
      "ELSE '' END || CASE WHEN ID % 5 = 0 THEN ';O''Brien Tools' ELSE '' END || CASE "
      "WHEN ID % 7 = 0 THEN ';Viewer;Acme Zip2' ELSE '' END");
  sqlite3_close(db);
}

// ShellGetData spells out the same question in SQL, with the condition as LIKE '%Windows%' and the
// same kPrograms. A change to the condition has to be made in both, or the two row counts part.
reports::SoftwareQuery Query() {
  reports::SoftwareQuery q;
  q.units.conditions = {{"OS", "1709", "Windows"}};
  q.programs.assign(std::begin(kPrograms), std::end(kPrograms));
  return q;
}

// Largest peak over all runs of the shell: Shell raises it and main prints it at the end.
long& ShellPeakKb() {
  static long kb = 0;
  return kb;
}

// Runs the SQL in a new sqlite3 process and returns all it prints. The SQL goes in through a file
// on standard input, so its quotes don't have to pass through the command line. If the process
// can't be started the result is empty.
std::string Shell(const std::string& sql) {
  std::string out;
  const std::string file = Path() + ".sql";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs(sql.c_str(), f);
    std::fclose(f);
  }
  // /usr/bin/time tells the shell's own peak: a child's rusage would count this process's.
  const std::string rss = Path() + ".rss";
  FILE* p = ::popen(
      ("/usr/bin/time -f %M -o '" + rss + "' sqlite3 '" + Path() + "' < '" + file + "'").c_str(),
      "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  // Read only after pclose, which waits for the command to end; before that the figure may not be
  // written yet. A file that doesn't begin with a number leaves the peak as it was.
  if (FILE* f = std::fopen(rss.c_str(), "r")) {
    long kb = 0;
    if (std::fscanf(f, "%ld", &kb) == 1 && kb > ShellPeakKb()) ShellPeakKb() = kb;
    std::fclose(f);
  }
  return out;
}

// One SELECT per program, their output run together, so a unit with two of the programs prints its
// ID twice and DistinctIds has to merge them.
std::string ShellGetData() {
  std::string sql;
  for (const char* p : kPrograms) {
    std::string e;
    // Doubles each apostrophe, as an SQL literal needs: O'Brien Tools becomes O''Brien Tools.
    for (const char* c = p; *c != '\0'; ++c)
      e += *c == '\'' ? std::string("''") : std::string(1, *c);
    // A name must follow a ';' and be closed by ';', by '|' or by the end of the text. That keeps
    // ";Acme Zip2" from matching "Acme Zip". The names go into LIKE as they are, so a '%' or '_'
    // in one would act as a wildcard.
    sql +=
        "SELECT ID FROM Tabell1 WHERE UnitType IS NOT NULL AND OS LIKE '%Windows%' AND "
        "(RegSoftware LIKE '%;" +
        e + ";%' OR RegSoftware LIKE '%;" + e + "|%' OR RegSoftware LIKE '%;" + e + "');\n";
  }
  return Shell(sql);
}

// One sum per family in a single SELECT, so the table is read once. A unit whose OS holds the text
// of two families counts in both sums.
std::string ShellChart() {
  std::string sql = "SELECT ";
  bool first = true;
  for (const reports::OsFamily& f : reports::OsFamilies()) {
    sql += std::string(first ? "" : ", ") + "sum(OS LIKE '%" + f.contains + "%')";
    first = false;
  }
  return Shell(sql + " FROM Tabell1;\n");
}

// Counts different lines: "7\n9\n7\n" gives 2. Text after the last line break is not counted.
std::size_t DistinctIds(const std::string& lines) {
  std::set<std::string> ids;
  std::size_t from = 0;
  for (std::size_t at; (at = lines.find('\n', from)) != std::string::npos; from = at + 1)
    ids.insert(lines.substr(from, at - from));
  return ids.size();
}

void BM_GetData(benchmark::State& state) {
  // Opened before the loop and released after it, so only the query is timed and the next
  // benchmark opens its own state.
  benchrows::OpenDb(Path());
  db::Db().DatabasePath = Path();
  std::size_t rows = 0;
  for (auto _ : state) rows = reports::RunSoftwareQuery(db::Db(), Query()).rows.size();
  state.counters["rows"] = static_cast<double>(rows);
  db::Db().Release();
}
BENCHMARK(BM_GetData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShellGetData(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) rows = DistinctIds(ShellGetData());
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ShellGetData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChartRefresh(benchmark::State& state) {
  benchrows::OpenDb(Path());
  std::string counts;
  for (auto _ : state) {
    const reports::OsCounts c = reports::CountOsFamilies(db::Db(), "");
    // Cleared in each pass, so the line printed afterwards holds the bars of the last pass only.
    counts.clear();
    for (const reports::OsBar& b : c.bars)
      counts += std::to_string(static_cast<long>(b.value)) + " ";
  }
  std::fprintf(stderr, "chart: %s\n", counts.c_str());
  db::Db().Release();
}
BENCHMARK(BM_ChartRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShellChart(benchmark::State& state) {
  std::string out;
  for (auto _ : state) out = ShellChart();
  std::string counts;
  std::size_t from = 0;
  // Splits at '|' and line breaks and drops zeros, so "5|0|3\n" becomes "5 3 ", the form in which
  // BM_ChartRefresh prints its bars. Without a final separator the rest of the text is the last
  // field.
  for (std::size_t at; from < out.size(); from = at + 1) {
    at = out.find_first_of("|\n", from);
    if (at == std::string::npos) at = out.size();
    const std::string n = out.substr(from, at - from);
    if (n != "0" && !n.empty()) counts += n + " ";
  }
  std::fprintf(stderr, "shell chart: %s\n", counts.c_str());
}
BENCHMARK(BM_ShellChart)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  MakeDatabase();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  rusage self{};
  // The peak covers the whole life of the process, so generating the database in MakeDatabase is
  // part of it.
  getrusage(RUSAGE_SELF, &self);
  std::fprintf(stderr, "peak resident: this process %ld KB, largest sqlite3 shell %ld KB\n",
               self.ru_maxrss, ShellPeakKb());
  // Removes the database and the two side files Shell writes next to it; a file that isn't there
  // is no error.
  for (const char* ext : {"", ".sql", ".rss"}) std::filesystem::remove(Path() + ext);
  return 0;
}
