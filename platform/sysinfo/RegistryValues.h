#pragma once
// Values of the read-only registry views, in the form the registry stores them.

#include <cstdint>
#include <string>
#include <vector>

#include "base/text/Cp1252.h"
#include "platform/registry/Registry.h"

namespace sysinfo {

// A text value: the 8-bit text and its terminating NUL.
inline reg::RegistryProvider::Value TextValue(std::string name, const std::string& utf8) {
  return {std::move(name), reg::kRegSz, text::Utf8ToCp1252(utf8) + std::string(1, '\0')};
}

// A list of texts, each with its NUL, and the empty text that ends the list.
inline reg::RegistryProvider::Value MultiTextValue(std::string name,
                                                   const std::vector<std::string>& utf8) {
  std::string data;
  for (const std::string& t : utf8) data += text::Utf8ToCp1252(t) + std::string(1, '\0');
  return {std::move(name), reg::kRegMultiSz, data + std::string(1, '\0')};
}

inline reg::RegistryProvider::Value BinaryValue(std::string name, std::string bytes) {
  return {std::move(name), reg::kRegBinary, std::move(bytes)};
}

inline reg::RegistryProvider::Value DwordValue(std::string name, std::uint32_t v) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i)
    data[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return {std::move(name), reg::kRegDword, data};
}

}  // namespace sysinfo
