/*
 * Reads, writes, lists and deletes registry values and keys through the reg layer, converting
 * texts between UTF-8 and Windows-1252 at the boundary. Where a procedure opens a key itself, it
 * closes it before returning, while QueryRegValue and SetRegValueEx work on a handle the caller
 * owns. The reads by root and path pass through a RegVariant that starts Empty, so a key that does
 * not open ends as an empty text; writes turn the variant into the bytes the requested type needs.
 * No state is kept between calls.
 */
#include "common/registry/Registry.h"

#include <charconv>
#include <cmath>

#include "base/text/Cp1252.h"

namespace registry {

namespace {

// The six key-specific rights, as every procedure asks for them.
constexpr std::uint32_t kAccess = 0x3F;
constexpr std::uint32_t kFixedBuffer = 255;
constexpr long kConversionError = reg::kErrorInvalidData;

std::string Bytes(std::string_view utf8) {
  return text::Utf8ToCp1252(utf8);
}
std::string Text(std::string_view bytes) {
  return text::Cp1252ToUtf8(bytes);
}

const char* RootName(HKey root) {
  switch (root) {
    case reg::kHkeyClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case reg::kHkeyCurrentUser:
      return "HKEY_CURRENT_USER";
    case reg::kHkeyLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case reg::kHkeyUsers:
      return "HKEY_USERS";
    default:
      return "key";
  }
}

void LogOpenFailure(std::string_view what, HKey root, std::string_view keyPath, long status) {
  reg::LogFailure(std::string(what) + " " + RootName(root) + "\\" + std::string(keyPath), status);
}

// VB's conversion to a 32-bit number: Empty is 0; a text may have blanks around it, a sign,
// decimals (rounded half to even) and an exponent, or be &H hexadecimal or &O octal.
bool ToLong(const RegVariant& value, std::int32_t* out) {
  // Empty gives 0 here, while an empty text is refused further down.
  if (std::holds_alternative<std::monostate>(value)) {
    *out = 0;
    return true;
  }
  if (const auto* n = std::get_if<std::int32_t>(&value)) {
    *out = *n;
    return true;
  }
  std::string_view s = std::get<std::string>(value);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    std::uint64_t u = 0;
    auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), u, base);
    // The digits must run to the end of the text and fit 32 bits. Values above 7FFFFFFF wrap to
    // negative, so "&HFFFFFFFF" becomes -1.
    if (ec != std::errc() || end != s.data() + s.size() || u > 0xFFFFFFFFu) return false;
    *out = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
    return true;
  }
  // from_chars takes a minus sign but no leading plus.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // from_chars also accepts "inf" and "nan", which the finite test turns away, and the end test
  // refuses trailing text such as "12abc".
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) {
    return false;
  }
  // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The range is tested after
  // rounding, so 2147483647.4 still passes and 2147483647.5 does not.
  d = std::nearbyint(d);
  if (d < -2147483648.0 || d > 2147483647.0) return false;
  *out = static_cast<std::int32_t>(d);
  return true;
}

long SetBytes(HKey key, const std::string& name, std::uint32_t type, const std::string& data) {
  return reg::RegSetValueEx(key, name, type, reinterpret_cast<const std::uint8_t*>(data.data()),
                            static_cast<std::uint32_t>(data.size()));
}

// Opens for reading and writing, and when that is refused, for what the caller may do.
long OpenForRead(HKey root, std::string_view keyPath, HKey* key) {
  const std::string path = Bytes(keyPath);
  long st = reg::RegOpenKeyEx(root, path, 0, kAccess, key);
  // Only a refusal for lack of rights is tried again; a missing key returns its status at once.
  if (st == reg::kErrorAccessDenied) st = reg::RegOpenKey(root, path, key);
  return st;
}

RegVariant ReadValue(HKey root, std::string_view keyPath, std::string_view valueName,
                     QueryForm form) {
  RegVariant value;
  HKey key = 0;
  if (OpenForRead(root, keyPath, &key) == reg::kErrorSuccess) {
    // A failed read leaves the value Empty, which reads as "" as an absent value does.
    (void)QueryRegValue(key, valueName, value, form);
    reg::RegCloseKey(key);
  }
  return value;
}

// Writes no leading zero, so the bytes 0A 1F come out as "A1F".
void AppendHex(std::string& out, std::uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  if (byte >= 16) out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

}  // namespace

std::string VariantText(const RegVariant& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* n = std::get_if<std::int32_t>(&value)) return std::to_string(*n);
  return {};
}

std::string StripNul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

long CreateRegKey(std::string_view keyPath, HKey root) {
  HKey key = 0;
  long st =
      reg::RegCreateKeyEx(root, Bytes(keyPath), reg::kRegOptionNonVolatile, kAccess, &key, nullptr);
  if (st == reg::kErrorSuccess) reg::RegCloseKey(key);
  return st;
}

void StoreSetting(HKey root, std::string_view keyPath, std::string_view valueName,
                  const RegVariant& value, std::uint32_t type) {
  // The write opens the key but does not create it, so creation has to come first.
  if (CreateRegKey(keyPath, root) != reg::kErrorSuccess) return;  // logged
  (void)SetRegValue(root, keyPath, valueName, value, type);       // logged
}

std::string GetRegValue(HKey root, std::string_view keyPath, std::string_view valueName) {
  // QueryRegValue leaves the stored NUL on a text, so it is cut here; a number arrives as decimal
  // digits and passes through unchanged.
  return StripNul(VariantText(ReadValue(root, keyPath, valueName, QueryForm::kStandard)));
}

std::string GetRegValueRaw(HKey root, std::string_view keyPath, std::string_view valueName,
                           QueryForm form) {
  return VariantText(ReadValue(root, keyPath, valueName, form));
}

long QueryRegValue(HKey key, std::string_view valueName, RegVariant& value, QueryForm form) {
  const std::string name = Bytes(valueName);
  std::uint32_t type = 0, size = 0;
  // The first call passes no buffer and learns only the type and size; when it fails, value is
  // untouched.
  long st = reg::RegQueryValueEx(key, name, &type, nullptr, &size);
  if (st != reg::kErrorSuccess) return st;
  // Changing the type here sends expandable texts to the default branch, and so to the 255-byte
  // buffer.
  if (form == QueryForm::kImportServer && type == reg::kRegExpandSz) type = reg::kRegNone;
  switch (type) {
    case reg::kRegSz:
    case reg::kRegExpandSz: {
      std::string buf(size, '\0');
      std::uint32_t got = size;
      st = reg::RegQueryValueEx(key, name, nullptr, reinterpret_cast<std::uint8_t*>(buf.data()),
                                &got);
      if (st == reg::kErrorSuccess) {
        value = Text(buf);
      } else {
        // A text read that fails after the size was learned, for instance because the value grew
        // in between, clears value to Empty.
        value = std::monostate();
      }
      return st;
    }
    case reg::kRegDword: {
      std::uint8_t b[4] = {0, 0, 0, 0};
      std::uint32_t got = sizeof b;
      st = reg::RegQueryValueEx(key, name, nullptr, b, &got);
      if (st == reg::kErrorSuccess) {
        // Bytes are stored low first: 10 27 00 00 gives 10000. The cast to unsigned lets the top
        // byte reach bit 31, so FF FF FF FF reads as -1.
        value = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                          (static_cast<std::uint32_t>(b[3]) << 24));
      }
      return st;
    }
    default: {
      // Read whatever the size, and keep the text up to the first NUL, if there is one.
      std::string buf(kFixedBuffer, ' ');
      std::uint32_t got = kFixedBuffer;
      st = reg::RegQueryValueEx(key, name, nullptr, reinterpret_cast<std::uint8_t*>(buf.data()),
                                &got);
      // The buffer was filled with blanks, so a NUL found here came from the read. When there is
      // none, value stays as the caller passed it, even if the status is success.
      std::size_t nul = buf.find('\0');
      if (nul != std::string::npos) value = Text(buf.substr(0, nul));
      return st;
    }
  }
}

long SetRegValueEx(HKey key, std::string_view valueName, std::uint32_t type,
                   const RegVariant& value) {
  const std::string name = Bytes(valueName);
  switch (type) {
    case reg::kRegSz:
    case reg::kRegExpandSz:
    case reg::kRegBinary:
      // The NUL is part of the data and counted in its size, so "AB" is written as 3 bytes.
      return SetBytes(key, name, type, Bytes(VariantText(value)) + '\0');
    case reg::kRegMultiSz:
      return SetBytes(key, name, type, Bytes(VariantText(value)) + std::string(2, '\0'));
    case reg::kRegDword: {
      std::int32_t n = 0;
      if (!ToLong(value, &n)) {
        reg::LogFailure("writing value \"" + std::string(valueName) + "\": \"" +
                            VariantText(value) + "\" is not a 32-bit number,",
                        kConversionError);
        return kConversionError;
      }
      const auto u = static_cast<std::uint32_t>(n);
      // Low byte first, the order QueryRegValue puts together again: 10000 is written as 10 27 00
      // 00.
      const std::string data{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                             static_cast<char>((u >> 16) & 0xFF),
                             static_cast<char>((u >> 24) & 0xFF)};
      return SetBytes(key, name, type, data);
    }
    default:
      // No registry call is made for such a type, so the failure is logged here.
      reg::LogFailure(
          "writing value \"" + std::string(valueName) + "\" of type " + std::to_string(type),
          reg::kErrorInvalidParameter);
      return reg::kErrorInvalidParameter;
  }
}

long SetRegValue(HKey root, std::string_view keyPath, std::string_view valueName,
                 const RegVariant& value, std::uint32_t type) {
  HKey key = 0;
  long st = reg::RegOpenKeyEx(root, Bytes(keyPath), 0, kAccess, &key);
  if (st != reg::kErrorSuccess) {
    LogOpenFailure("writing value \"" + std::string(valueName) + "\" of", root, keyPath, st);
    return st;
  }
  st = SetRegValueEx(key, valueName, type, value);
  reg::RegCloseKey(key);
  return st;
}

long DeleteRegValue(HKey root, std::string_view keyPath, std::string_view valueName) {
  HKey key = 0;
  long st = reg::RegOpenKeyEx(root, Bytes(keyPath), 0, kAccess, &key);
  if (st != reg::kErrorSuccess) {
    // A missing key holds no value to delete.
    if (st != reg::kErrorFileNotFound) {
      LogOpenFailure("deleting value \"" + std::string(valueName) + "\" of", root, keyPath, st);
    }
    return st;
  }
  st = reg::RegDeleteValue(key, Bytes(valueName));
  reg::RegCloseKey(key);
  return st;
}

long EnumRegValues(HKey root, std::string_view keyPath, std::vector<std::string>& names,
                   std::vector<std::string>& values) {
  HKey key = 0;
  if (reg::RegOpenKeyEx(root, Bytes(keyPath), 0, kAccess, &key) != reg::kErrorSuccess) return -1;
  std::uint32_t index = 0;
  for (;; ++index) {
    // Both buffers are zeroed on each round, so the name ends at a NUL and nothing of the previous
    // value remains.
    char name[kFixedBuffer] = {};
    std::uint8_t data[kFixedBuffer] = {};
    std::uint32_t nameSize = kFixedBuffer, dataSize = kFixedBuffer, type = 0;
    long st = reg::RegEnumValue(key, index, name, &nameSize, &type, data, &dataSize);
    if (st == reg::kErrorMoreData) continue;  // this one does not fit: skipped, still counted
    // A key that fails as a whole (deleted, unreadable) ends the listing instead of looping.
    if (st != reg::kErrorSuccess) break;
    if (names.size() <= index) names.resize(index + 1);
    if (values.size() <= index) values.resize(index + 1);
    names[index] = Text(StripNul(std::string_view(name, kFixedBuffer)));
    if (type == reg::kRegSz) {
      // A text replaces the element, while the hexadecimal digits below are added to it, so a
      // reused vector gathers them unless it is cleared first.
      values[index] = Text(StripNul(std::string_view(reinterpret_cast<char*>(data), dataSize)));
    } else {
      for (std::uint32_t i = 0; i < dataSize; ++i) AppendHex(values[index], data[i]);
    }
  }
  reg::RegCloseKey(key);
  // Skipped values at the end need elements too: starting from empty vectors, three values with
  // the last one too long leave two elements and index 3.
  if (names.size() < index) names.resize(index);
  if (values.size() < index) values.resize(index);
  return static_cast<long>(index) - 1;
}

long DeleteRegKey(HKey root, std::string_view keyPath) {
  return reg::RegDeleteKey(root, Bytes(keyPath));
}

long EnumRegKeys(HKey root, std::string_view keyPath, std::vector<std::string>& names) {
  HKey key = 0;
  // Asks for no fixed set of rights, unlike EnumRegValues, so a key the caller may not write can
  // still be listed.
  if (reg::RegOpenKey(root, Bytes(keyPath), &key) != reg::kErrorSuccess) return kEnumKeyNotOpened;
  // Every subkey is listed, however many: a cap would drop the later programs of a large
  // uninstall list and answer for a key of 1021 subkeys as for a missing one.
  std::uint32_t index = 0;
  bool failed = false;
  for (;; ++index) {
    char name[kFixedBuffer] = {};
    char cls[kFixedBuffer] = {};
    std::uint32_t nameSize = kFixedBuffer, clsSize = kFixedBuffer;
    const long st = reg::RegEnumKeyEx(key, index, name, &nameSize, cls, &clsSize);
    if (st == reg::kErrorNoMoreItems) break;
    if (st == reg::kErrorSuccess) {
      if (names.size() <= index) names.resize(index + 1);
      names[index] = Text(StripNul(std::string_view(name, kFixedBuffer)));
    } else if (st != reg::kErrorMoreData) {
      // The key went away or cannot be read: the names so far are what there is.
      failed = true;
      break;
    }  // a name too long for the buffer is skipped but counted
  }
  reg::RegCloseKey(key);
  // A failure on the very first subkey is answered like a key that did not open, while a later one
  // still returns the names gathered so far.
  if (failed && index == 0) return kEnumKeyNotOpened;
  if (names.size() < index) names.resize(index);
  return static_cast<long>(index) - 1;
}

}  // namespace registry
