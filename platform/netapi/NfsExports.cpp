/*
 * Collects export paths from the main file and then the drop-in files, all appended to one list by
 * ReadExportsFile. Only the first field of each logical line is used; clients and options are
 * ignored. A path exported twice is listed twice.
 */
#include "platform/netapi/NfsExports.h"

#include <algorithm>
#include <filesystem>

#include "platform/netapi/RootFiles.h"
#include "platform/sysinfo/SysRoot.h"

namespace netapi {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kExportsLimit = 1 << 20;

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

// The first field of an export line: the path, quoted or not, with octal escapes decoded;
// empty when the line exports nothing.
std::string ExportPath(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] == '#') return {};
  const bool quoted = line[i] == '"';
  if (quoted) ++i;
  std::string path;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes blanks belong to the path and only the closing quote ends it.
    if (quoted ? c == '"' : (c == ' ' || c == '\t')) break;
    // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits after
    // it is kept as it stands.
    if (c == '\\' && i + 3 < line.size() && IsOctal(line[i + 1]) && IsOctal(line[i + 2]) &&
        IsOctal(line[i + 3])) {
      path += static_cast<char>((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 +
                                (line[i + 3] - '0'));
      i += 3;
      continue;
    }
    path += c;
  }
  return !path.empty() && path[0] == '/' ? path : std::string();
}

void ReadExportsFile(const std::string& relative, std::vector<std::string>* paths) {
  std::string data;
  if (!sysinfo::ReadSysFile(relative, &data, kExportsLimit)) return;
  for (const std::string& line : LogicalLines(data)) {
    std::string path = ExportPath(line);
    if (!path.empty()) paths->push_back(std::move(path));
  }
}

}  // namespace

bool NfsServerInstalled() {
  return ProgramBelowRoot("usr/sbin/rpc.nfsd") || ProgramBelowRoot("usr/sbin/exportfs");
}

std::vector<std::string> ReadNfsExports() {
  std::vector<std::string> paths;
  ReadExportsFile("etc/exports", &paths);
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads do not throw; a missing folder just ends the loop.
  for (fs::directory_iterator it(sysinfo::SysRoot() / "etc/exports.d", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The suffix alone has 8 characters, so a file needs a name before it.
    if (name.size() > 8 && name.ends_with(".exports") && name[0] != '.') names.push_back(name);
  }
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) ReadExportsFile("etc/exports.d/" + name, &paths);
  return paths;
}

}  // namespace netapi
