#include "platform/sysinfo/DmiTable.h"

#include <algorithm>

#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

// The table is at most 64 KiB for a 2.x entry point; a 3.x table names a 32-bit maximum, of
// which no firmware comes near this bound.
constexpr std::size_t kMaxTable = 1 << 20;

// The version of a 2.x or 3.x entry point; false for any other.
bool EntryVersion(std::string_view entryPoint, int* major, int* minor) {
  if (entryPoint.size() >= 8 && entryPoint.substr(0, 4) == "_SM_") {
    *major = static_cast<unsigned char>(entryPoint[6]);
    *minor = static_cast<unsigned char>(entryPoint[7]);
    return true;
  }
  if (entryPoint.size() >= 9 && entryPoint.substr(0, 5) == "_SM3_") {
    *major = static_cast<unsigned char>(entryPoint[7]);
    *minor = static_cast<unsigned char>(entryPoint[8]);
    return true;
  }
  return false;
}

}  // namespace

std::string SMBiosText(std::string_view entryPoint, std::string_view table) {
  int major = 0, minor = 0;
  if (!EntryVersion(entryPoint, &major, &minor)) return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "_SM_";
  out += static_cast<char>('0' + std::min(major, 9));
  out += static_cast<char>('0' + std::min(minor, 9));
  out += '|';
  out.reserve(out.size() + 2 * table.size());
  for (unsigned char c : table) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool ReadSMBiosTable(int* major, int* minor, std::string* table) {
  std::string entry;
  return ReadSysFile("sys/firmware/dmi/tables/smbios_entry_point", &entry, 64) &&
         EntryVersion(entry, major, minor) &&
         ReadSysFile("sys/firmware/dmi/tables/DMI", table, kMaxTable);
}

std::string ReadSMBiosText() {
  std::string entry, table;
  if (!ReadSysFile("sys/firmware/dmi/tables/smbios_entry_point", &entry, 64)) return {};
  if (!ReadSysFile("sys/firmware/dmi/tables/DMI", &table, kMaxTable)) return {};
  return SMBiosText(entry, table);
}

}  // namespace sysinfo
