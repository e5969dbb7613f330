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
