#pragma once
// The collector's registry readers: one value of a key into the start window's RegValueText,
// by the value's type. Nothing here writes to the registry.

#include <string>
#include <string_view>

#include "agent/state/AgentState.h"
#include "common/dat/Variant.h"
#include "platform/registry/Registry.h"

namespace agent {

// Reads one value of an open key into value: a text (type 1) with its terminating NUL, a number
// (type 4) as a 32-bit number, any other type through a 255-byte buffer (a size in megabytes
// when the data begins with two zero bytes, else the characters before the first pair of NULs
// without the single NULs). The status of the last read; a failed size query leaves value.
long QueryKeyValue(reg::HKey key, std::string_view valueName, dat::Variant& value);

// Opens the key (again for reading only when access is denied), reads the value and leaves it
// as text in state.Form1.RegValueText: "" when the key or the value is missing.
void ReadRegValue(AgentState& state, reg::HKey hive, std::string_view keyPath,
                  std::string_view valueName);

// The text of a value read: RegValueText before its first NUL, or all of it.
std::string RegText(const AgentState& state);

// The text of a value read, as the collectors take it: RegValueText before its first NUL.
// False when RegValueText holds no NUL (absent, a number, or a text of another type), which
// fails the statement that takes it.
bool RegTextOf(const AgentState& state, std::string* text);

// The DriverDesc texts of a device-class key's subkeys, each behind ";" (without the first ";"
// when the key has exactly one subkey); "" without reading anything when RegValueText holds
// fewer than 2 characters. Throws when the key cannot be listed or a DriverDesc is no text.
std::string EnumReg(AgentState& state, reg::HKey hive, std::string_view keyPath);

}  // namespace agent
