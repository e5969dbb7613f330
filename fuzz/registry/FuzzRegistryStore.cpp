// Any file as the user root's registry store, opened and enumerated as programs read it: every
// key below the root, every value's name, type and data, each key opened again by its name.
// Each call gives a status; the walk is bounded, since a damaged file may hold a key below
// itself.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/registry/Registry.h"

namespace {

constexpr int kMaxDepth = 24;
constexpr int kMaxSteps = 20000;

std::filesystem::path& Dir() {
  static std::filesystem::path d;
  return d;
}

void Walk(reg::HKey key, int depth, int* steps) {
  for (std::uint32_t i = 0; ++*steps < kMaxSteps; ++i) {
    char name[256];
    std::uint32_t nameSize = sizeof name;
    std::uint32_t type = 0;
    std::uint32_t dataSize = 0;
    long s = reg::RegEnumValue(key, i, name, &nameSize, &type, nullptr, &dataSize);
    if (s == reg::kErrorNoMoreItems) break;
    if (s == reg::kErrorMoreData) continue;  // a name longer than the buffer
    if (s != reg::kErrorSuccess) break;
    if (nameSize >= sizeof name) __builtin_trap();
    std::vector<std::uint8_t> data(dataSize + 1);
    std::uint32_t got = dataSize + 1;
    s = reg::RegQueryValueEx(key, std::string_view(name, nameSize), &type, data.data(), &got);
    if (s == reg::kErrorSuccess && got > dataSize + 1) __builtin_trap();
  }
  std::vector<reg::RegistryProvider::Value> values;
  (void)reg::RegReadValues(key, &values);
  if (depth >= kMaxDepth) return;
  for (std::uint32_t i = 0; ++*steps < kMaxSteps; ++i) {
    char name[256];
    std::uint32_t nameSize = sizeof name;
    const long s = reg::RegEnumKeyEx(key, i, name, &nameSize, nullptr, nullptr);
    if (s != reg::kErrorSuccess) break;
    if (nameSize >= sizeof name) __builtin_trap();
    reg::HKey sub = 0;
    if (reg::RegOpenKeyEx(key, std::string_view(name, nameSize), 0, reg::kKeyRead, &sub) !=
        reg::kErrorSuccess)
      continue;
    Walk(sub, depth + 1, steps);
    reg::RegCloseKey(sub);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Dir() = fuzzsupport::WorkDir("fuzz-registry");
  setenv("ZENVOLTA_REGISTRY_DIR", Dir().c_str(), 1);
  reg::SetLogSink([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reg::CloseRegistry();
  const std::filesystem::path file = Dir() / "user.db";
  fuzzsupport::RemoveDatabase(file);
  fuzzsupport::WriteAll(file, std::string_view(reinterpret_cast<const char*>(data), size));
  int steps = 0;
  Walk(reg::kHkeyCurrentUser, 0, &steps);
  reg::HKey k = 0;
  if (reg::RegOpenKeyEx(reg::kHkeyCurrentUser, "Software\\Zenvolta", 0, reg::kKeyRead, &k) ==
      reg::kErrorSuccess)
    reg::RegCloseKey(k);
  reg::CloseRegistry();
  return 0;
}
