// Writes one registry value, for scripts that set up a demo or a benchmark:
//   lt_regset machine|user <key> <name> <text>      (a text value, the key made when missing)
//   lt_regset machine|user <key> <name> -d <number> (a 32-bit number)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/registry/Registry.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s machine|user <key> <name> [-d] <value>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const reg::HKey hkey = root == "machine" ? reg::kHkeyLocalMachine : reg::kHkeyCurrentUser;
  const bool number = std::string(argv[4]) == "-d" && argc > 5;
  const std::string value = number ? argv[5] : argv[4];
  if (registry::CreateRegKey(argv[2], hkey) != 0) return 1;
  const long st = number ? registry::SetRegValue(
                               hkey, argv[2], argv[3],
                               static_cast<std::int32_t>(std::atol(value.c_str())), reg::kRegDword)
                         : registry::SetRegValue(hkey, argv[2], argv[3], value, reg::kRegSz);
  return st == 0 ? 0 : 1;
}
