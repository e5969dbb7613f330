#pragma once
// The registry provider's methods as the callers use them, on this machine's registry layer.
// Each returns the method's ReturnValue: 0, or the registry's status (2 for a missing key or
// value). Texts come back as UTF-8.

#include <cstdint>
#include <string>
#include <vector>

namespace wmi {

class StdRegProv {
 public:
  // hDefKey: 0x80000002 (HKEY_LOCAL_MACHINE) or 0x80000001 (HKEY_CURRENT_USER).
  [[nodiscard]] long EnumKey(std::uint32_t hDefKey, const std::string& subKeyName,
                             std::vector<std::string>* sNames) const;
  [[nodiscard]] long EnumValues(std::uint32_t hDefKey, const std::string& subKeyName,
                                std::vector<std::string>* sNames,
                                std::vector<std::int32_t>* types) const;
  // REG_SZ and REG_EXPAND_SZ values (up to their first NUL); another type gives 1 (invalid
  // function), as the method does.
  [[nodiscard]] long GetStringValue(std::uint32_t hDefKey, const std::string& subKeyName,
                                    const std::string& valueName, std::string* sValue) const;
  // REG_MULTI_SZ values: the texts up to the empty one that ends the list.
  [[nodiscard]] long GetMultiStringValue(std::uint32_t hDefKey, const std::string& subKeyName,
                                         const std::string& valueName,
                                         std::vector<std::string>* sValue) const;
  [[nodiscard]] long GetDWORDValue(std::uint32_t hDefKey, const std::string& subKeyName,
                                   const std::string& valueName, std::uint32_t* uValue) const;
  [[nodiscard]] long GetBinaryValue(std::uint32_t hDefKey, const std::string& subKeyName,
                                    const std::string& valueName,
                                    std::vector<std::uint8_t>* uValue) const;
};

}  // namespace wmi
