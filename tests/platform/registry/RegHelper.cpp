// A second process for the registry tests: writes many values at once with another process,
// or tries each call on the machine root as a user who may not write it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace {

void PrintLog(std::string_view line) {
  std::fprintf(stdout, "log %.*s\n", static_cast<int>(line.size()), line.data());
}

// write-many <key path> <name prefix> <count>: one value after the other into one user key.
int WriteMany(const char* path, const char* prefix, int count) {
  reg::HKey key;
  long st = reg::RegCreateKeyEx(reg::kHkeyCurrentUser, path, 0, reg::kKeyAllAccess, &key, nullptr);
  if (st != 0) return 10;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(prefix) + std::to_string(i);
    std::string data = name + '\0';
    if (reg::RegSetValueEx(key, name, reg::kRegSz,
                           reinterpret_cast<const std::uint8_t*>(data.data()),
                           static_cast<std::uint32_t>(data.size())) != 0) {
      ++failed;
    }
  }
  reg::RegCloseKey(key);
  return failed == 0 ? 0 : 11;
}

// read-only <key path> <value name>: each call's status on one line, "name status".
int ReadOnly(const char* path, const char* value) {
  reg::SetLogSink(PrintLog);
  reg::HKey key = 0;
  std::printf("open-0x3f %ld\n", reg::RegOpenKeyEx(reg::kHkeyLocalMachine, path, 0, 0x3F, &key));
  std::printf("open %ld\n", reg::RegOpenKey(reg::kHkeyLocalMachine, path, &key));
  char buf[256] = {};
  std::uint32_t size = sizeof buf - 1, type = 0;
  long st = reg::RegQueryValueEx(key, value, &type, reinterpret_cast<std::uint8_t*>(buf), &size);
  std::printf("query %ld %u %s\n", st, type, buf);
  const std::uint8_t data[] = {'n', 'e', 'w', 0};
  std::printf("set %ld\n", reg::RegSetValueEx(key, value, reg::kRegSz, data, sizeof data));
  std::printf("delete-value %ld\n", reg::RegDeleteValue(key, value));
  reg::HKey sub = 0;
  std::printf("create %ld\n",
              reg::RegCreateKeyEx(key, "NewKey", 0, reg::kKeyAllAccess, &sub, nullptr));
  std::printf("create-existing-read %ld\n",
              reg::RegCreateKeyEx(reg::kHkeyLocalMachine, path, 0, reg::kKeyRead, &sub, nullptr));
  std::printf("delete-key %ld\n", reg::RegDeleteKey(reg::kHkeyLocalMachine, path));
  reg::RegCloseKey(key);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "write-many" && argc == 5) return WriteMany(argv[2], argv[3], std::atoi(argv[4]));
  if (cmd == "read-only" && argc == 4) return ReadOnly(argv[2], argv[3]);
  std::fprintf(stderr, "usage: reg_helper write-many PATH PREFIX COUNT | read-only PATH VALUE\n");
  return 2;
}
