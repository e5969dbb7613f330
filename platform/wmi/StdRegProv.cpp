/*
 * Reads this machine's registry in the manner of the WMI registry provider: a status is returned
 * and the data goes through out parameters. The typed getters share ReadValue, which opens the key
 * and fetches the raw bytes; each getter then checks the type and decodes. The two enumerations
 * open the key themselves and walk it by index. Paths and names are converted to code page 1252 on
 * the way in, and texts to UTF-8 on the way out.
 */
#include "platform/wmi/StdRegProv.h"

#include <algorithm>

#include "base/text/Cp1252.h"
#include "platform/registry/Registry.h"

namespace wmi {
namespace {

// A key handle closed when it goes out of scope.
class OpenKey {
 public:
  // The constructor cannot return the result, so callers must check status() before they use
  // key().
  OpenKey(std::uint32_t root, const std::string& path) {
    status_ = reg::RegOpenKeyEx(root, text::Utf8ToCp1252(path), 0, reg::kKeyRead, &key_);
  }
  ~OpenKey() {
    // Only a handle that was really opened is closed; this covers each early return of the
    // callers.
    if (status_ == reg::kErrorSuccess) reg::RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  long status() const { return status_; }
  reg::HKey key() const { return key_; }

 private:
  reg::HKey key_ = 0;
  long status_ = reg::kErrorFileNotFound;
};

// A key path as the provider takes it: a trailing backslash names the same key.
std::string KeyPath(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

long ReadValue(std::uint32_t root, const std::string& subKey, const std::string& name,
               std::uint32_t* type, std::string* data) {
  OpenKey k(root, KeyPath(subKey));
  if (k.status() != reg::kErrorSuccess) return k.status();
  std::uint32_t size = 0;
  const std::string n = text::Utf8ToCp1252(name);
  // The null buffer makes this call report only the type and the size; the second call reads into
  // a buffer of that size.
  long s = reg::RegQueryValueEx(k.key(), n, type, nullptr, &size);
  if (s != reg::kErrorSuccess) return s;
  data->assign(size, '\0');
  s = reg::RegQueryValueEx(k.key(), n, type, reinterpret_cast<std::uint8_t*>(data->data()), &size);
  // The second call sets size again, so data ends at the bytes really delivered. Terminating NULs
  // are still in it.
  if (s == reg::kErrorSuccess) data->resize(size);
  return s;
}

// Returned when the value exists but its type does not fit the method, which keeps that case apart
// from a missing value.
constexpr long kInvalidFunction = 1;

}  // namespace

long StdRegProv::EnumKey(std::uint32_t hDefKey, const std::string& subKeyName,
                         std::vector<std::string>* sNames) const {
  sNames->clear();
  OpenKey k(hDefKey, KeyPath(subKeyName));
  if (k.status() != reg::kErrorSuccess) return k.status();
  for (std::uint32_t i = 0;; ++i) {
    char name[reg::kMaxKeyNameLength + 1];
    // size is both input and output: it must hold the full capacity again each round, or a short
    // name would shrink the room for the next.
    std::uint32_t size = sizeof name;
    long s = reg::RegEnumKeyEx(k.key(), i, name, &size, nullptr, nullptr);
    if (s == reg::kErrorNoMoreItems) break;
    if (s != reg::kErrorSuccess) return s;
    sNames->push_back(text::Cp1252ToUtf8(std::string_view(name, size)));
  }
  return 0;
}

long StdRegProv::EnumValues(std::uint32_t hDefKey, const std::string& subKeyName,
                            std::vector<std::string>* sNames,
                            std::vector<std::int32_t>* types) const {
  sNames->clear();
  types->clear();
  OpenKey k(hDefKey, KeyPath(subKeyName));
  if (k.status() != reg::kErrorSuccess) return k.status();
  std::vector<char> name(reg::kMaxValueNameLength + 1);
  for (std::uint32_t i = 0;; ++i) {
    std::uint32_t size = static_cast<std::uint32_t>(name.size());
    std::uint32_t type = 0;
    long s = reg::RegEnumValue(k.key(), i, name.data(), &size, &type, nullptr, nullptr);
    if (s == reg::kErrorNoMoreItems) break;
    if (s != reg::kErrorSuccess) return s;
    sNames->push_back(text::Cp1252ToUtf8(std::string_view(name.data(), size)));
    // Pushed in step with the name, so types[i] belongs to sNames[i].
    types->push_back(static_cast<std::int32_t>(type));
  }
  return 0;
}

long StdRegProv::GetStringValue(std::uint32_t hDefKey, const std::string& subKeyName,
                                const std::string& valueName, std::string* sValue) const {
  std::uint32_t type = 0;
  std::string data;
  long s = ReadValue(hDefKey, subKeyName, valueName, &type, &data);
  if (s != reg::kErrorSuccess) return s;
  if (type != reg::kRegSz && type != reg::kRegExpandSz) return kInvalidFunction;
  // The stored terminator is data here: "abc" plus its NUL is four bytes and is cut to three.
  std::size_t nul = data.find('\0');
  if (nul != std::string::npos) data.resize(nul);
  *sValue = text::Cp1252ToUtf8(data);
  return 0;
}

long StdRegProv::GetMultiStringValue(std::uint32_t hDefKey, const std::string& subKeyName,
                                     const std::string& valueName,
                                     std::vector<std::string>* sValue) const {
  std::uint32_t type = 0;
  std::string data;
  long s = ReadValue(hDefKey, subKeyName, valueName, &type, &data);
  if (s != reg::kErrorSuccess) return s;
  if (type != reg::kRegMultiSz) return kInvalidFunction;
  sValue->clear();
  for (std::size_t pos = 0; pos < data.size();) {
    // min turns npos into the end of the data, so a last text without a NUL is still taken. For
    // "a", NUL, "bc", NUL, NUL the texts start at 0 and 2, and the empty one at 5 stops the loop.
    const std::size_t nul = std::min(data.find('\0', pos), data.size());
    if (nul == pos) break;
    sValue->push_back(text::Cp1252ToUtf8(std::string_view(data).substr(pos, nul - pos)));
    pos = nul + 1;
  }
  return 0;
}

long StdRegProv::GetDWORDValue(std::uint32_t hDefKey, const std::string& subKeyName,
                               const std::string& valueName, std::uint32_t* uValue) const {
  std::uint32_t type = 0;
  std::string data;
  long s = ReadValue(hDefKey, subKeyName, valueName, &type, &data);
  if (s != reg::kErrorSuccess) return s;
  // The size check protects data[3] below. Bytes are little-endian: 10 27 00 00 gives 0x2710,
  // which is 10000. The uint8_t casts prevent sign extension of bytes from 0x80 up.
  if (type != reg::kRegDword || data.size() < 4) return kInvalidFunction;
  *uValue = static_cast<std::uint8_t>(data[0]) | static_cast<std::uint8_t>(data[1]) << 8 |
            static_cast<std::uint8_t>(data[2]) << 16 |
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[3])) << 24;
  return 0;
}

long StdRegProv::GetBinaryValue(std::uint32_t hDefKey, const std::string& subKeyName,
                                const std::string& valueName,
                                std::vector<std::uint8_t>* uValue) const {
  std::uint32_t type = 0;
  std::string data;
  long s = ReadValue(hDefKey, subKeyName, valueName, &type, &data);
  if (s != reg::kErrorSuccess) return s;
  if (type != reg::kRegBinary) return kInvalidFunction;
  // Copied whole, embedded NULs included; an empty value gives an empty vector and status 0.
  uValue->assign(data.begin(), data.end());
  return 0;
}

}  // namespace wmi
