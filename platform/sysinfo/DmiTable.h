#pragma once
// The firmware's SMBIOS structure table (sys/firmware/dmi/tables, root only) in the stored
// form the inventory keeps: "_SM_", the version's two digits, "|" and the table in upper-case
// hexadecimal.

#include <string>
#include <string_view>

namespace sysinfo {

// The stored text from an entry point (2.x "_SM_" or 3.x "_SM3_") and the table bytes; empty
// when the entry point is neither. A minor version above 9 is written as 9.
std::string SMBiosText(std::string_view entryPoint, std::string_view table);

// This machine's table: the entry point's version and the structure bytes; false when the
// files are missing, unreadable (as they are for a user who is not root) or of no known form.
bool ReadSMBiosTable(int* major, int* minor, std::string* table);

// The stored text of this machine's table; empty when the files are missing or unreadable
// (as they are for a user who is not root).
std::string ReadSMBiosText();

}  // namespace sysinfo
