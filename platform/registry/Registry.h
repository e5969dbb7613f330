#pragma once
// The registry in the shape of the 8-bit Win32 registry calls: predefined roots, key handles,
// typed values kept as the bytes the caller hands over, enumeration by index and the Win32
// status numbers. Each root is one SQLite file: the machine root in
// /var/lib/zenvolta/registry/machine.db (writable by root only), the user root in
// $XDG_CONFIG_HOME/zenvolta/registry/user.db; ZENVOLTA_REGISTRY_DIR holds both instead.
// Names and text data are Windows-1252 bytes; names compare without regard to case.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reg {

using HKey = std::uint32_t;

constexpr HKey kHkeyClassesRoot = 0x80000000u;  // the machine's SOFTWARE\Classes
constexpr HKey kHkeyCurrentUser = 0x80000001u;
constexpr HKey kHkeyLocalMachine = 0x80000002u;
constexpr HKey kHkeyUsers = 0x80000003u;  // not kept: every call on it gives status 6
// The dynamic data of Windows 95 and 98: read only, nothing stored; only mounted views answer.
constexpr HKey kHkeyDynData = 0x80000006u;

// Win32 status numbers.
constexpr long kErrorSuccess = 0;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidHandle = 6;
constexpr long kErrorInvalidData = 13;
constexpr long kErrorInvalidParameter = 87;
constexpr long kErrorMoreData = 234;
constexpr long kErrorNoMoreItems = 259;
constexpr long kErrorRegistryCorrupt = 1015;
constexpr long kErrorRegistryIoFailed = 1016;
constexpr long kErrorKeyDeleted = 1018;

// Value types.
constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

// Access rights.
constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr std::uint32_t kKeyNotify = 0x0010;
constexpr std::uint32_t kKeyCreateLink = 0x0020;
constexpr std::uint32_t kDelete = 0x00010000;
constexpr std::uint32_t kReadControl = 0x00020000;
constexpr std::uint32_t kWriteDac = 0x00040000;
constexpr std::uint32_t kWriteOwner = 0x00080000;
constexpr std::uint32_t kMaximumAllowed = 0x02000000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericExecute = 0x20000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kGenericRead = 0x80000000;
constexpr std::uint32_t kKeyRead = 0x00020019;
constexpr std::uint32_t kKeyWrite = 0x00020006;
constexpr std::uint32_t kKeyAllAccess = 0x000F003F;

// Options and dispositions of RegCreateKeyEx.
constexpr std::uint32_t kRegOptionNonVolatile = 0;
constexpr std::uint32_t kRegCreatedNewKey = 1;
constexpr std::uint32_t kRegOpenedExistingKey = 2;

// Longest key name part and value name, in bytes.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;

// Key paths are relative to the key handle, parts separated by "\"; an empty path names the
// key itself. Every call returns a status.
[[nodiscard]] long RegOpenKeyEx(HKey key, std::string_view subKey, std::uint32_t options,
                                std::uint32_t access, HKey* result);
// The older open: the most access the caller may have (read only on a root it cannot write).
[[nodiscard]] long RegOpenKey(HKey key, std::string_view subKey, HKey* result);
[[nodiscard]] long RegCreateKeyEx(HKey key, std::string_view subKey, std::uint32_t options,
                                  std::uint32_t access, HKey* result, std::uint32_t* disposition);
// Not marked to be used: a key whose close fails is gone all the same, and no caller has
// anything to do about it.
long RegCloseKey(HKey key);

// With data null only the type and size are given. With a buffer smaller than the data,
// *dataSize becomes the size needed and the status 234.
[[nodiscard]] long RegQueryValueEx(HKey key, std::string_view valueName, std::uint32_t* type,
                                   std::uint8_t* data, std::uint32_t* dataSize);
[[nodiscard]] long RegSetValueEx(HKey key, std::string_view valueName, std::uint32_t type,
                                 const std::uint8_t* data, std::uint32_t dataSize);
[[nodiscard]] long RegDeleteValue(HKey key, std::string_view valueName);
// Fails with 5 while the key has subkeys.
[[nodiscard]] long RegDeleteKey(HKey key, std::string_view subKey);

// Values in the order they were first written. *nameSize counts the buffer with room for the
// NUL; on success it becomes the name's length without it.
[[nodiscard]] long RegEnumValue(HKey key, std::uint32_t index, char* name, std::uint32_t* nameSize,
                                std::uint32_t* type, std::uint8_t* data, std::uint32_t* dataSize);
// Subkeys ordered by name without regard to case. Keys have no class: the class comes back
// empty.
[[nodiscard]] long RegEnumKeyEx(HKey key, std::uint32_t index, char* name, std::uint32_t* nameSize,
                                char* className, std::uint32_t* classSize);

// A read-only view that answers for a key and everything below it in place of the file.
// Paths below the mount point are the provider's own names joined with "\" (empty for the
// mount point itself); the layer matches the caller's names to them without regard to case.
class RegistryProvider {
 public:
  struct Value {
    std::string name;
    std::uint32_t type = kRegSz;
    std::string data;
  };
  virtual ~RegistryProvider() = default;
  // The names of the subkeys of a key below the mount point.
  virtual std::vector<std::string> SubKeys(std::string_view path) const = 0;
  virtual std::vector<Value> Values(std::string_view path) const = 0;
  // The lookups the layer makes at every call, here through SubKeys and Values; a provider of
  // many keys answers them from an index instead. Names match without regard to case.
  // *found gets the provider's own name of the subkey of path named `name`.
  virtual bool FindSubKey(std::string_view path, std::string_view name, std::string* found) const;
  virtual bool FindValue(std::string_view path, std::string_view name, Value* value) const;
  // The index-th of SubKeys(path); false past its end.
  virtual bool SubKeyAt(std::string_view path, std::size_t index, std::string* name) const;
};

// Every value of an open key in one read, so that a writer's change is seen whole or not at all.
[[nodiscard]] long RegReadValues(HKey key, std::vector<RegistryProvider::Value>* values);
// Deletes the named values (missing ones pass) and then writes the given ones, in one write of
// the key's file: another process sees the values before or after, never between.
[[nodiscard]] long RegReplaceValues(HKey key, const std::vector<std::string>& deleteNames,
                                    const std::vector<RegistryProvider::Value>& writes);

// Mounts a provider at a key path of the machine root; a later mount at the same path
// replaces it, a null provider removes it.
[[nodiscard]] long MountProvider(std::string_view keyPath,
                                 std::shared_ptr<RegistryProvider> provider);
// The same at a key path of another root: the machine root or kHkeyDynData.
[[nodiscard]] long MountProvider(HKey root, std::string_view keyPath,
                                 std::shared_ptr<RegistryProvider> provider);

// Where the layer reports failed writes and unreadable files (one line each); stderr unless
// set. Null restores stderr. The sink is called with the layer locked and must not call it.
using LogSink = void (*)(std::string_view line);
void SetLogSink(LogSink sink);
// Reports a failure through the log sink: "registry: <what> failed: status N (text)".
void LogFailure(std::string_view what, long status);
const char* StatusText(long status);

// Closes the files and every open handle; the next call opens the files again from the
// environment of that moment. For tests and for a child after fork().
void CloseRegistry();

}  // namespace reg
