// The installed-software catalogue over a units file on disk: 20 000 units (default) of about
// 100 RegSoftware entries each from 5 000 names, one entry in ten an update (of names of their
// own), ten groups.
// The catalogue reads the rows (the recordset road) or a cache snapshot, then counts all
// units, one group, builds the index and finds the units of one program; the sqlite3 shell
// does the same grouping in plain SQL with a recursive split and LIKE for the units. Each side
// runs in a process of its own, so that its peak resident memory is its own; counts must be
// equal.
//
//   bench_swcatalogue [units]

#include <sqlite3.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/swcatalogue/SideBySide.h"
#include "manager/software/m_Software.h"
#include "platform/jet/Like.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kProgram[] = "Program 0042";

std::string Name(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Program %04d", i);
  return buf;
}

void Generate(const std::string& path, int units) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE Tabell1(ID INTEGER PRIMARY KEY, gGUID TEXT, RegSoftware TEXT);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Tabell1 VALUES(?,?,?)", -1, &st, nullptr);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> name(0, 4999), count(90, 110), tenth(0, 9);
  for (int id = 1; id <= units; ++id) {
    std::string text;
    const int n = count(rng);
    for (int e = 0; e < n; ++e) {
      // Updates carry names of their own, so that no update hides a program of its unit.
      if (tenth(rng) == 0) {
        text += ";Update " + std::to_string(name(rng)) + "|1|C:\\Apps|Acme|Parent|Update";
      } else {
        text += ";" + Name(name(rng)) + "|1.0|C:\\Apps|Acme||";
      }
    }
    const std::string group = "{G" + std::to_string(id % 10) + "}";
    sqlite3_bind_int(st, 1, id);
    sqlite3_bind_text(st, 2, group.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The recordset road: ID, gGUID and RegSoftware of every row.
std::vector<software::UnitSoftware> ReadUnits(const std::string& path) {
  std::vector<software::UnitSoftware> units;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, gGUID, RegSoftware FROM Tabell1", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    software::UnitSoftware u;
    u.key = std::to_string(sqlite3_column_int(st, 0));
    if (auto* g = sqlite3_column_text(st, 1)) u.gGUID = reinterpret_cast<const char*>(g);
    if (auto* r = sqlite3_column_text(st, 2)) u.regSoftware = reinterpret_cast<const char*>(r);
    units.push_back(std::move(u));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return units;
}

int Ours(const std::string& path) {
  const auto start = Clock::now();
  std::vector<software::UnitSoftware> units = ReadUnits(path);
  software::Catalogue catalogue;
  catalogue.reloadFilter = [](software::SoftwareFilterState&) {};
  software::SoftwareFilterState filter;
  software::CatalogueEnv env;
  ui::MemoryList all, group;
  catalogue.FillDistinctSoftwareList(all, false, "", units, filter, env);
  catalogue.FillDistinctSoftwareList(group, false, "{G3}", units, filter, env);
  catalogue.BuildSoftwareIndex(units);
  // The cache road: a snapshot of a filled cache.
  software::clsSWCache cache;
  for (const auto& u : units) {
    auto e = cache.Add(u.key);
    e->Key = u.key;
    e->gGUID = u.gGUID.value_or("");
    e->Value = u.regSoftware.value_or("");
  }
  ui::MemoryList fromCache;
  catalogue.FillDistinctSoftwareList(fromCache, false, "", software::SnapshotCache(cache), filter,
                                     env);
  // HentData: the three patterns of the unit query.
  const std::string e = software::LikeEscape(kProgram);
  const jet::LikePattern p1("*;" + e + ";*"), p2("*;" + e + "|*"), p3("*;" + e);
  long found = 0;
  for (const auto& u : units) {
    const std::string& t = *u.regSoftware;
    if (p1.Matches(t) || p2.Matches(t) || p3.Matches(t)) ++found;
  }
  long sum = 0;
  for (const auto& r : all.rows()) sum += std::stol(r.subItems[0]);
  long groupSum = 0;
  for (const auto& r : group.rows()) groupSum += std::stol(r.subItems[0]);
  std::printf(
      "catalogue: %zu programs, %ld unit-programs, group %ld, index %zu, cache %zu, "
      "%s on %ld units, %.3f s\n",
      all.rows().size(), sum, groupSum, catalogue.Index().names.size(), fromCache.rows().size(),
      kProgram, found, benchside::Seconds(start));
  return 0;
}

int Shell(const std::string& path) {
  const std::string split =
      "WITH RECURSIVE s(id, g, entry, rest) AS ("
      " SELECT ID, gGUID, '', substr(RegSoftware, 2) || ';' FROM Tabell1"
      " UNION ALL SELECT id, g, substr(rest, 1, instr(rest, ';') - 1),"
      " substr(rest, instr(rest, ';') + 1) FROM s WHERE rest <> ''),"
      " p AS (SELECT id, g, substr(entry, 1, instr(entry, '|') - 1) AS name FROM s"
      " WHERE entry <> '' AND entry LIKE '%||')";
  const std::string sql =
      split +
      " SELECT 'all', count(*), sum(n) FROM (SELECT name, count(DISTINCT id) AS n FROM p"
      " GROUP BY name);\n" +
      split +
      " SELECT 'group', count(*), sum(n) FROM (SELECT name, count(DISTINCT id) AS n"
      " FROM p WHERE g = '{G3}' GROUP BY name);\n" +
      split +
      " SELECT 'index', count(DISTINCT name) FROM p;\n"
      "SELECT 'units', count(*) FROM Tabell1 WHERE RegSoftware LIKE '%;" +
      kProgram + ";%' OR RegSoftware LIKE '%;" + kProgram + "|%' OR RegSoftware LIKE '%;" +
      kProgram + "';\n";
  return benchside::RunShell(path, sql);
}

}  // namespace

int main(int argc, char** argv) {
  return benchside::Main(argc, argv, "bench_swcatalogue", Generate, Ours, Shell);
}
