#pragma once
// Damage to a database file as a disk does it: one page whose bytes went bad, or a file cut
// short. The pages are found through SQLite's own page table (dbstat) before the damage.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace dbdamage {

enum class Kind {
  kUnitLongText,  // the overflow chain under one unit's long text
  kMessageRow,    // the page that holds the message rows
  kGroupRow,      // the page that holds the group rows
  kCutShort,      // the file ends halfway
};

inline std::vector<long> Pages(const std::string& path, const std::string& sql) {
  std::vector<long> out;
  std::stringstream in(testsupport::RunCommand("sqlite3 '" + path + "' \"" + sql + "\""));
  for (long p; in >> p;) out.push_back(p);
  return out;
}

inline long PageSize(const std::string& path) {
  const std::vector<long> v = Pages(path, "PRAGMA page_size");
  return v.empty() ? 4096 : v[0];
}

// Writes the bytes at that offset of the file, in place.
inline bool Overwrite(const std::string& path, long offset, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::pwrite(fd, bytes.data(), bytes.size(), offset) ==
                  static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

// The first overflow page of the table's only long value points far past the file's end.
inline bool BreakOverflowChain(const std::string& path, const std::string& table) {
  const std::vector<long> pages =
      Pages(path, "SELECT pageno FROM dbstat WHERE name='" + table +
                      "' AND pagetype='overflow' ORDER BY pageno");
  if (pages.empty()) return false;
  return Overwrite(path, (pages[0] - 1) * PageSize(path), std::string("\x7f\xff\xff\x00", 4));
}

// The b-tree page that holds the table's rows gets a header no page has.
inline bool BreakLeafPage(const std::string& path, const std::string& table) {
  const std::vector<long> pages = Pages(
      path, "SELECT pageno FROM dbstat WHERE name='" + table + "' AND pagetype='leaf' ORDER BY pageno");
  if (pages.empty() || pages[0] == 1) return false;
  return Overwrite(path, (pages[0] - 1) * PageSize(path), std::string(16, '\xee'));
}

inline bool CutShort(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  std::filesystem::resize_file(path, size / 2, ec);
  return !ec;
}

// Whether the stock shell finds the file damaged, as the user's check of it would.
inline bool ShellFindsDamage(const std::string& path) {
  const std::string out = testsupport::RunCommand("sqlite3 '" + path +
                                                  "' 'PRAGMA integrity_check' 2>&1");
  return out != "ok\n";
}

// Rows over which each damage falls, in a database of the inventory schema: 200 units (IDs 1 …
// 200, pc001 …, the first three in the group "{G-1}"), unit 150 with a long software list, the
// group, and 20 messages.
inline void FillUnitsGroupsMessages(const std::string& path) {
  testsupport::RunCommand(
      "sqlite3 '" + path +
      "' 'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
      "INSERT INTO Tabell1 (ID, uGUID, Datamaskinnavn, UnitType, SystemStatus, ActiveState, "
      "gGUID) SELECT i, printf(\"{U-%d}\", i), printf(\"pc%03d\", i), \"PC\", 1, 1, "
      "CASE WHEN i <= 3 THEN \"{G-1}\" ELSE \"\" END FROM n; "
      "UPDATE Tabell1 SET RegSoftware = hex(randomblob(20000)) WHERE ID = 150; "
      "INSERT INTO Groups (gGUID, Name) VALUES (\"{G-1}\", \"alpha\"); "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
      "INSERT INTO Messages (uGUID, Date, Level, Header) SELECT printf(\"{U-%d}\", i), "
      "\"2026-01-01 10:00:00\", \"Info\", printf(\"message %d\", i) FROM n'");
}

inline bool Damage(const std::string& path, Kind kind) {
  switch (kind) {
    case Kind::kUnitLongText:
      return BreakOverflowChain(path, "Tabell1");
    case Kind::kMessageRow:
      return BreakLeafPage(path, "Messages");
    case Kind::kGroupRow:
      return BreakLeafPage(path, "Groups");
    case Kind::kCutShort:
      return CutShort(path);
  }
  return false;
}

}  // namespace dbdamage
