/*
 * Looks up a product by its index field, not its array position, and strips ".exe" from program
 * names.
 */
#include "updater/core/Products.h"

#include <cctype>

namespace updater {

const Product* ProductAt(int index) {
  for (const Product& p : kProducts)
    if (p.index == index) return &p;
  return nullptr;
}

std::string LinuxFileName(std::string_view programFile) {
  constexpr std::string_view kExe = ".exe";
  // A bare ".exe" stays whole, as nothing would be left; "Manager.EXE" gives "Manager".
  if (programFile.size() > kExe.size()) {
    std::string tail(programFile.substr(programFile.size() - kExe.size()));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == kExe) return std::string(programFile.substr(0, programFile.size() - kExe.size()));
  }
  return std::string(programFile);
}

}  // namespace updater
