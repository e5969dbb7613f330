// The program totals over a units file on disk: 20 000 units (default), each with the files of
// about half of 10 defined programs in its Software text, at versions a.b.c.d, ten groups.
// For every definition the units with a file version in range are counted, for all units and
// for one group: ours by the unit query's pattern and the version test, the sqlite3 shell in
// plain SQL (entries split by a recursive CTE, version parts cast to integers). Each side runs
// in a process of its own, so that its peak resident memory is its own; counts must be equal.
//
//   bench_softtotal [units]

#include <sqlite3.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/swcatalogue/SideBySide.h"
#include "manager/software/SoftTotal.h"
#include "platform/jet/Like.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Definition {
  std::string name;
  int lo[3];
  int hi[3];
};

std::vector<Definition> Definitions() {
  std::vector<Definition> defs;
  for (int k = 0; k < 10; ++k) {
    defs.push_back({"TOOL" + std::to_string(k) + ".EXE", {4, k, 0}, {6, k, 2000}});
  }
  return defs;
}

std::string Version(const int (&v)[3]) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

void Generate(const std::string& path, int units) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE Tabell1(ID INTEGER PRIMARY KEY, gGUID TEXT, Software TEXT);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Tabell1 VALUES(?,?,?)", -1, &st, nullptr);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coin(0, 1), major(3, 7), minor(0, 9), build(0, 3000),
      last(0, 9);
  for (int id = 1; id <= units; ++id) {
    std::string text;
    for (const Definition& d : Definitions()) {
      if (coin(rng) == 0) continue;
      text += ";C:\\Apps\\" + d.name + ";" + d.name + ";2006-01-02;" + std::to_string(major(rng)) +
              "." + std::to_string(minor(rng)) + "." + std::to_string(build(rng)) + "." +
              std::to_string(last(rng));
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

struct Unit {
  std::string group;
  std::string software;
};

std::vector<Unit> ReadUnits(const std::string& path) {
  std::vector<Unit> units;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT gGUID, Software FROM Tabell1", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Unit u;
    if (auto* g = sqlite3_column_text(st, 0)) u.group = reinterpret_cast<const char*>(g);
    if (auto* s = sqlite3_column_text(st, 1)) u.software = reinterpret_cast<const char*>(s);
    units.push_back(std::move(u));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return units;
}

int Ours(const std::string& path) {
  const auto start = Clock::now();
  const std::vector<Unit> units = ReadUnits(path);
  for (const Definition& d : Definitions()) {
    const jet::LikePattern like("*" + d.name + "*");
    const std::string lo = Version(d.lo), hi = Version(d.hi);
    long all = 0, group = 0;
    for (const Unit& u : units) {
      if (!like.Matches(u.software) || !software::SjekkFileVer(u.software, d.name, lo, hi))
        continue;
      ++all;
      if (u.group == "{G3}") ++group;
    }
    std::printf("%s|%ld|%ld\n", d.name.c_str(), all, group);
  }
  std::printf("ours: %.3f s\n", benchside::Seconds(start));
  return 0;
}

int Shell(const std::string& path) {
  std::string sql = "CREATE TEMP TABLE defs(name TEXT, l1, l2, l3, h1, h2, h3);\n";
  for (const Definition& d : Definitions()) {
    sql += "INSERT INTO defs VALUES('" + d.name + "'," + std::to_string(d.lo[0]) + "," +
           std::to_string(d.lo[1]) + "," + std::to_string(d.lo[2]) + "," + std::to_string(d.hi[0]) +
           "," + std::to_string(d.hi[1]) + "," + std::to_string(d.hi[2]) + ");\n";
  }
  // Entries split at ";C:\Apps\": name ";" name ";" date ";" version, the version's parts
  // cast to integers (a cast reads the leading number).
  sql +=
      "WITH RECURSIVE s(id, g, piece, rest) AS ("
      " SELECT ID, gGUID, '', substr(Software, 10) || ';C:\\Apps\\' FROM Tabell1"
      " UNION ALL SELECT id, g, substr(rest, 1, instr(rest, ';C:\\Apps\\') - 1),"
      " substr(rest, instr(rest, ';C:\\Apps\\') + 9) FROM s WHERE rest <> ''),"
      " e AS (SELECT id, g, substr(piece, 1, instr(piece, ';') - 1) AS name,"
      " substr(piece, 2 * instr(piece, ';') + 12) AS v FROM s WHERE piece <> ''),"
      " p AS (SELECT id, g, name, CAST(v AS INTEGER) AS a,"
      " substr(v, instr(v, '.') + 1) AS r1 FROM e),"
      " q AS (SELECT id, g, name, a, CAST(r1 AS INTEGER) AS b,"
      " substr(r1, instr(r1, '.') + 1) AS r2 FROM p),"
      " r AS (SELECT id, g, name, a, b, CAST(r2 AS INTEGER) AS c,"
      " CAST(substr(r2, instr(r2, '.') + 1) AS INTEGER) AS d FROM q)"
      " SELECT defs.name, count(DISTINCT id), count(DISTINCT CASE WHEN g = '{G3}' THEN id END)"
      " FROM defs LEFT JOIN r ON r.name = defs.name"
      " AND (a, b, c, d) >= (l1, l2, l3, 0) AND (a, b, c, d) <= (h1, h2, h3, 0)"
      " GROUP BY defs.name ORDER BY defs.name;\n";
  return benchside::RunShell(path, sql);
}

}  // namespace

int main(int argc, char** argv) {
  return benchside::Main(argc, argv, "bench_softtotal", Generate, Ours, Shell);
}
