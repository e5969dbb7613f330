#pragma once
// Reading the machine root back as a program would, for the views' tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace sysinfotest {

// The raw data of a value of the machine root, and its type; false when it cannot be read.
inline bool Read(const std::string& key, const std::string& name, std::string* data,
                 std::uint32_t* type) {
  reg::HKey h = 0;
  if (reg::RegOpenKeyEx(reg::kHkeyLocalMachine, key, 0, reg::kKeyRead, &h) != 0) return false;
  std::uint32_t size = 0;
  long st = reg::RegQueryValueEx(h, name, type, nullptr, &size);
  if (st == 0) {
    data->assign(size, '\0');
    st = reg::RegQueryValueEx(h, name, type, reinterpret_cast<std::uint8_t*>(data->data()), &size);
  }
  reg::RegCloseKey(h);
  return st == 0;
}

// The names of a machine key's subkeys in enumeration order.
inline std::vector<std::string> SubKeys(const std::string& key) {
  std::vector<std::string> names;
  reg::HKey h = 0;
  if (reg::RegOpenKeyEx(reg::kHkeyLocalMachine, key, 0, reg::kKeyRead, &h) != 0) return names;
  for (std::uint32_t i = 0;; ++i) {
    char name[256], cls[256];
    std::uint32_t size = sizeof name, clsSize = sizeof cls;
    if (reg::RegEnumKeyEx(h, i, name, &size, cls, &clsSize) != 0) break;
    names.emplace_back(name, size);
  }
  reg::RegCloseKey(h);
  return names;
}

}  // namespace sysinfotest
