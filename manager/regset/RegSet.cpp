// Writes one registry value, the administrator's way of setting what no window of the suite
// creates (the import server's key of the machine), and what scripts use for a demo:
//   lt_regset machine|user <key> <name> <text>      (a text value, the key made when missing)
//   lt_regset machine|user <key> <name> -d <number> (a 32-bit number)
// Exit codes: 0 written, 1 refused by the registry, 2 bad arguments.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/registry/Registry.h"

namespace {

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s machine|user <key> <name> <text>\n"
               "       %s machine|user <key> <name> -d <number>\n",
               program, program);
  return 2;
}

// A decimal 32-bit number, signed or not (as a DWORD is written: 4294967295 is -1).
bool ParseNumber(const std::string& text, std::int32_t* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max())
    return false;
  *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return Usage(argv[0]);
  const std::string root = argv[1];
  if (root != "machine" && root != "user") return Usage(argv[0]);
  const reg::HKey hkey = root == "machine" ? reg::kHkeyLocalMachine : reg::kHkeyCurrentUser;
  const bool number = argc == 6;
  if (number && std::string(argv[4]) != "-d") return Usage(argv[0]);
  std::int32_t n = 0;
  if (number && !ParseNumber(argv[5], &n)) {
    std::fprintf(stderr, "%s: not a 32-bit number: %s\n", argv[0], argv[5]);
    return 2;
  }
  if (long st = registry::CreateRegKey(argv[2], hkey); st != 0) {
    std::fprintf(stderr, "%s: the key cannot be made (status %ld)\n", argv[0], st);
    return 1;
  }
  const long st =
      number ? registry::SetRegValue(hkey, argv[2], argv[3], n, reg::kRegDword)
             : registry::SetRegValue(hkey, argv[2], argv[3], std::string(argv[4]), reg::kRegSz);
  if (st != 0) std::fprintf(stderr, "%s: the value cannot be written (status %ld)\n", argv[0], st);
  return st == 0 ? 0 : 1;
}
