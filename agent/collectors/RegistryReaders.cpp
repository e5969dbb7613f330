/*
 * Reads registry values, converts them by type and leaves them as text in Form1.RegValueText,
 * where the collectors pick up the latest one. A plain string keeps its closing NUL there, and
 * RegTextOf relies on it to tell a string from a number, while RegText merely cuts at it. EnumReg
 * runs the same reader over all subkeys, and its first test depends on what the previous read left
 * behind.
 */
#include "agent/collectors/RegistryReaders.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/text/Cp1252.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"

namespace agent {

namespace {

constexpr std::uint32_t kOpenAccess = 0x3F;
constexpr std::uint32_t kOtherTypeBuffer = 255;
std::string ValueText(const dat::Variant& v) {
  if (v.type() == dat::VarType::kDouble)
    return text::NumberText(v.real(), strings::CurrentLocale(strings::kAgent));
  std::string out;
  v.ToText(&out);
  return out;
}

}  // namespace

long QueryKeyValue(reg::HKey key, std::string_view valueName, dat::Variant& value) {
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // Without a buffer this call yields only the type and size; if it fails, the caller's value is
  // left untouched.
  long st = reg::RegQueryValueEx(key, valueName, &type, nullptr, &size);
  if (st != reg::kErrorSuccess) return st;
  if (type == reg::kRegSz) {
    std::string buf(size, '\0');
    st = reg::RegQueryValueEx(key, valueName, &type, reinterpret_cast<std::uint8_t*>(buf.data()),
                              &size);
    if (st == reg::kErrorSuccess) {
      // Shrinks to the size the second call reported and never grows; a NUL counted in that size
      // stays in the text.
      buf.resize(std::min<std::size_t>(size, buf.size()));
      value = dat::Variant(text::Cp1252ToUtf8(buf));
    } else {
      value = dat::Variant();
    }
    return st;
  }
  if (type == reg::kRegDword) {
    std::uint8_t bytes[4] = {};
    size = sizeof bytes;
    st = reg::RegQueryValueEx(key, valueName, &type, bytes, &size);
    if (st == reg::kErrorSuccess) {
      std::uint32_t v = 0;
      std::memcpy(&v, bytes, sizeof v);
      // The number is taken as signed, so 0xFFFFFFFF becomes -1.
      value = dat::Variant::Long(static_cast<std::int32_t>(v));
    }
    return st;
  }
  // Filled with blanks, so that bytes the call does not write cannot pass for the pair of NULs
  // searched below.
  std::string buf(kOtherTypeBuffer, ' ');
  size = kOtherTypeBuffer;
  st = reg::RegQueryValueEx(key, valueName, &type, reinterpret_cast<std::uint8_t*>(buf.data()),
                            &size);
  const std::size_t pair = buf.find(std::string(2, '\0'));
  if (pair == 0) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buf[i]); };
    // With two leading zero bytes, the next two are read low byte first and divided by 16: 00 00
    // 00 08 gives 2048 / 16 = 128.
    value = dat::Variant::Double((256.0 * byte(3) + byte(2)) / 16.0);
  } else if (pair != std::string::npos) {
    std::string chars;
    // Single NULs before the pair are dropped, so the result holds none and RegTextOf will not
    // accept it as a text.
    for (std::size_t i = 0; i < pair; ++i)
      if (buf[i] != '\0') chars += buf[i];
    value = dat::Variant(text::Cp1252ToUtf8(chars));
  }
  return st;
}

void ReadRegValue(AgentState& state, reg::HKey hive, std::string_view keyPath,
                  std::string_view valueName) {
  reg::HKey key = 0;
  long st = reg::RegOpenKeyEx(hive, keyPath, 0, kOpenAccess, &key);
  // Only a refusal is retried, with the call that names no access rights; after other errors the
  // value stays empty.
  if (st == reg::kErrorAccessDenied) st = reg::RegOpenKey(hive, keyPath, &key);
  dat::Variant value;
  if (st == reg::kErrorSuccess) {
    QueryKeyValue(key, valueName, value);
    reg::RegCloseKey(key);
  }
  // Assigned even after a failed open or query, so a value from an earlier read never lingers.
  state.Form1.RegValueText = ValueText(value);
}

bool RegTextOf(const AgentState& state, std::string* text) {
  const std::string& t = state.Form1.RegValueText;
  const auto nul = t.find('\0');
  // On false the caller's text is unchanged.
  if (nul == std::string::npos) return false;
  *text = t.substr(0, nul);
  return true;
}

std::string EnumReg(AgentState& state, reg::HKey hive, std::string_view keyPath) {
  // Unless the previous read left at least 2 characters, the key is not even opened.
  if (state.Form1.RegValueText.size() < 2) return "";
  state.Form1.RegValueText.clear();
  std::vector<std::string> names;
  // Every subkey is walked, however many the key has.
  const long last = registry::EnumRegKeys(hive, keyPath, names);
  if (registry::KeyNotOpened(last, names)) throw std::runtime_error("the key cannot be opened");
  std::string result;
  for (long i = 0; i <= last && i < static_cast<long>(names.size()); ++i) {
    ReadRegValue(state, hive, std::string(keyPath) + "\\" + names[static_cast<std::size_t>(i)],
                 "DriverDesc");
    if (state.Form1.RegValueText.empty()) continue;
    std::string text;
    if (!RegTextOf(state, &text)) throw std::runtime_error("a DriverDesc is not a text");
    result += ";" + text;
  }
  // Six characters with the NUL, enough for a following EnumReg to pass its length test although
  // the last read here was empty.
  if (state.Form1.RegValueText.empty()) state.Form1.RegValueText = std::string("dummy") + '\0';
  // A single subkey gives "A" without the separator, two give ";A;B"; a result of 2 characters or
  // fewer keeps it.
  if (result.size() > 2 && last == 0) result.erase(0, 1);
  return result;
}

std::string RegText(const AgentState& state) {
  const std::string& t = state.Form1.RegValueText;
  return t.substr(0, t.find('\0'));
}

}  // namespace agent
