// Runs the registry procedures on one machine key as a user who may read but not write it, and
// prints each result on a line: "name result".

#include <cstdio>
#include <string>
#include <vector>

#include "common/registry/Registry.h"

namespace {

void PrintLog(std::string_view line) {
  std::printf("log %.*s\n", static_cast<int>(line.size()), line.data());
}

std::string Visible(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\0' ? std::string("<NUL>") : std::string(1, c);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: registry_helper KEYPATH\n");
    return 2;
  }
  using namespace registry;
  reg::SetLogSink(PrintLog);
  const std::string path = argv[1];
  const HKey m = reg::kHkeyLocalMachine;
  std::printf("get %s\n", GetRegValue(m, path, "DBFile").c_str());
  std::printf("raw %s\n", Visible(GetRegValueRaw(m, path, "DBFile")).c_str());
  std::printf("set %ld\n", SetRegValue(m, path, "DBFile", std::string("changed"), reg::kRegSz));
  std::printf("create %ld\n", CreateRegKey(path + "\\New", m));
  std::printf("delete-value %ld\n", DeleteRegValue(m, path, "DBFile"));
  std::printf("delete-key %ld\n", DeleteRegKey(m, path + "\\Sub"));
  std::vector<std::string> names, values;
  std::printf("enum-values %ld\n", EnumRegValues(m, path, names, values));
  std::vector<std::string> keys;
  long n = EnumRegKeys(m, path, keys);
  std::printf("enum-keys %ld %s\n", n, keys.empty() ? "" : keys[0].c_str());
  return 0;
}
