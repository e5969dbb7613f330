#pragma once
// Values of the read-only registry views, in the form the registry stores them.

#include <cstdint>
#include <string>

#include "base/text/Cp1252.h"
#include "platform/registry/Registry.h"

namespace sysinfo {

// A text value: the 8-bit text and its terminating NUL.
inline reg::RegistryProvider::Value TextValue(std::string name, const std::string& utf8) {
  return {std::move(name), reg::kRegSz, text::Utf8ToCp1252(utf8) + std::string(1, '\0')};
}

inline reg::RegistryProvider::Value DwordValue(std::string name, std::uint32_t v) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i)
    data[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return {std::move(name), reg::kRegDword, data};
}

}  // namespace sysinfo
