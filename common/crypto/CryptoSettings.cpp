/*
 * Looks up the shared cipher settings in the machine's registry and supplies the built-in value
 * where none can be used. Both default getters go through Setting, which calls ReadCommonSetting;
 * nothing is cached, so a changed value takes effect at the next call.
 */
#include "common/crypto/CryptoSettings.h"

#include "base/text/Cp1252.h"

#include "platform/registry/Registry.h"

#include <cstdint>
#include <vector>

namespace cipher {

bool ReadCommonSetting(std::string_view valueName, std::string* out) {
  reg::HKey key = 0;
  long status =
      reg::RegOpenKeyEx(reg::kHkeyLocalMachine, kSettingsKey, 0, reg::kKeyQueryValue, &key);
  // Only a denied open is tried again by the second call; with another error, such as a missing
  // key, the read ends here.
  if (status == reg::kErrorAccessDenied) {
    status = reg::RegOpenKey(reg::kHkeyLocalMachine, kSettingsKey, &key);
  }
  if (status != reg::kErrorSuccess) return false;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  bool found = false;
  if (reg::RegQueryValueEx(key, valueName, &type, nullptr, &size) == reg::kErrorSuccess &&
      (type == reg::kRegSz || type == reg::kRegExpandSz)) {
    std::vector<std::uint8_t> data(size);
    if (reg::RegQueryValueEx(key, valueName, &type, data.data(), &size) == reg::kErrorSuccess) {
      std::string bytes(reinterpret_cast<const char*>(data.data()), size);
      // Registry text may be stored with or without a closing NUL; without one, find gives npos
      // and the whole value is kept.
      bytes = bytes.substr(0, bytes.find('\0'));
      *out = text::Cp1252ToUtf8(bytes);
      found = true;
    }
  }
  reg::RegCloseKey(key);
  return found;
}

namespace {

std::string Setting(std::string_view valueName, std::string_view builtIn) {
  std::string v;
  if (!ReadCommonSetting(valueName, &v) || v.empty()) return std::string(builtIn);
  return v;
}

}  // namespace

std::string DefaultScramblerKey() {
  return Setting(kScramblerKeyValue, kBuiltInScramblerKey);
}

std::string DefaultPassPhrase() {
  return Setting(kPassPhraseValue, kBuiltInPassPhrase);
}

}  // namespace cipher
