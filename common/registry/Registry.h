#pragma once
// The suite's registry procedures, the one road by which the programs read and write their
// registry settings. Each procedure opens the key it needs, does one thing and closes it again.
// Texts are the program's UTF-8 strings; they cross to the registry as Windows-1252 bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/registry/Registry.h"

namespace registry {

using reg::HKey;

// The import server's settings (DBFile, LogLevel) under the machine root: one fixed key, read
// by the import server, the discovery program and the manager, written by the options dialog.
inline constexpr const char* kImportServerKey = "Software\\Zenvolta\\Manager\\ImportServer";

// A value as the procedures pass it: Empty, a text, or a 32-bit number.
using RegVariant = std::variant<std::monostate, std::string, std::int32_t>;

// The value as text: "" for Empty, a number in decimal.
std::string VariantText(const RegVariant& value);

// Creates the key (or opens it when it exists) and closes it. Note the order: path, then root.
// The status is 0 or the failure, which the layer has also logged.
[[nodiscard]] long CreateRegKey(std::string_view keyPath, HKey root);

// The value up to its first NUL; "" when there is none or it cannot be read. A key the caller
// may read but not write is still read.
std::string GetRegValue(HKey root, std::string_view keyPath, std::string_view valueName);

// How a program reads: the import server reads expandable texts (type 2) through the fixed
// buffer, like the types that are not texts; every other program as texts.
enum class QueryForm { kStandard, kImportServer };

// Reads a value of an open key into `value`: texts (types 1 and 2) with their terminating NUL,
// numbers (type 4) as numbers, every other type through a 255-byte buffer up to its first NUL.
// The status of the last read; on the failures of that read `value` is left as it was.
[[nodiscard]] long QueryRegValue(HKey key, std::string_view valueName, RegVariant& value,
                                 QueryForm form = QueryForm::kStandard);

// Writes a value into an existing key. The status is 0, the failure of the open or the write
// (logged), or 13 when a number is asked for and the value is not a 32-bit number.
[[nodiscard]] long SetRegValue(HKey root, std::string_view keyPath, std::string_view valueName,
                               const RegVariant& value, std::uint32_t type);

// Writes a value of an open key by type: texts (1, 2) and binary values (3) as the text and a
// NUL, numbers (4) as 4 bytes, multi-strings (7) as the text and two NULs. Other types are not
// written and give 87; a value that is no 32-bit number for type 4 gives 13.
[[nodiscard]] long SetRegValueEx(HKey key, std::string_view valueName, std::uint32_t type,
                                 const RegVariant& value);

// Creates the key when it is missing and writes the value, for the settings whose store the
// programs do not report: a failure has been logged by the layer, and the program goes on with
// the value it holds.
void StoreSetting(HKey root, std::string_view keyPath, std::string_view valueName,
                  const RegVariant& value, std::uint32_t type);

// Deletes a value; 2 when there was none.
[[nodiscard]] long DeleteRegValue(HKey root, std::string_view keyPath, std::string_view valueName);

// Lists the values of a key: names[i] and values[i] for each index, texts (type 1) up to their
// first NUL and every other type as the hexadecimal digits of its bytes appended to what
// values[i] held. The vectors grow to hold every index; an index whose name or data does not
// fit 255 bytes is skipped and its elements kept. The number of values less one, or -1 when
// the key cannot be opened or holds none.
[[nodiscard]] long EnumRegValues(HKey root, std::string_view keyPath,
                                 std::vector<std::string>& names, std::vector<std::string>& values);

// The text up to its first NUL, or all of it.
std::string StripNul(std::string_view text);

// The value as QueryRegValue gives it, uncut: a text keeps its terminating NUL.
std::string GetRegValueRaw(HKey root, std::string_view keyPath, std::string_view valueName,
                           QueryForm form = QueryForm::kStandard);

// Deletes a key that has no subkeys; the status (the layer logs a failure).
[[nodiscard]] long DeleteRegKey(HKey root, std::string_view keyPath);

inline constexpr long kEnumKeyNotOpened = 1019;

// Lists every subkey of a key into names (grown to hold every index): the number of subkeys
// less one, -1 when there are none, 1019 with names untouched when the key cannot be opened.
long EnumRegKeys(HKey root, std::string_view keyPath, std::vector<std::string>& names);

// True when EnumRegKeys, given an empty names list, answered for a key that cannot be opened
// (a key of exactly 1020 subkeys gives 1019 too, with its names).
inline bool KeyNotOpened(long last, const std::vector<std::string>& names) {
  return last == kEnumKeyNotOpened && names.empty();
}

}  // namespace registry
