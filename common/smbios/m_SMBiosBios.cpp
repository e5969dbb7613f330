/*
 * Turns one stored SMBIOS text into decoder state: the version digits become a number, and the
 * hexadecimal table a string that a single walk cuts up by structure type. The walk passes its
 * position by reference to the decoder chosen for the type, which moves it on to the next
 * structure. Type flags and fields stay in the object between walks, so the reset has to come
 * before a walk over a new text.
 */
#include "common/smbios/m_SMBiosBios.h"

#include <algorithm>

#include "common/smbios/SMBiosStructure.h"

namespace smbios {
namespace {

// The number that characters 5 and 6 of the stored text start with, blanks skipped as the
// numeric reading of the programs does; 0 when they hold no digits.
std::int16_t VersionDigits(const std::string& text) {
  // Clamping the start to the text's size keeps substr from throwing on a text shorter than four
  // characters; the view is then empty and the result 0. For "_SM_23|" the view is "23" and the
  // result 23.
  std::string_view v = std::string_view(text).substr(std::min<std::size_t>(4, text.size()), 2);
  int sign = 1;
  int value = 0;
  bool started = false;
  for (char c : v) {
    if (c == ' ' || c == '\t') continue;
    // A sign counts only before the first digit: in "2-" the minus ends the number and 2 is
    // returned.
    if (!started && (c == '-' || c == '+')) {
      if (c == '-') sign = -1;
      started = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    started = true;
  }
  return static_cast<std::int16_t>(sign * value);
}

template <typename Table>
void ClearTable(Table& table) {
  // A fresh record also brings Count back to 0.
  for (auto& record : table) record = {};
}

}  // namespace

void SMBiosDecoder::ResetSMBiosFields() {
  TypePresent.fill(false);
  for (std::string* f : {&BiosVendor,
                         &BiosVersion,
                         &BiosDate,
                         &BiosSize,
                         &SystemManufacturer,
                         &SystemProductName,
                         &SystemVersion,
                         &SystemSerialNumber,
                         &SystemUUID,
                         &SystemWakeUpType,
                         &BaseBoardManufacturer,
                         &BaseBoardProduct,
                         &BaseBoardVersion,
                         &BaseBoardSerialNumber,
                         &BaseBoardAssetTag,
                         &SystemEnclosureManufacturer,
                         &SystemEnclosureType,
                         &SystemEnclosureVersion,
                         &SystemEnclosureSerialNumber,
                         &SystemEnclosureAssetTagNumber}) {
    f->clear();
  }
  MemoryController = {};
  PortableBattery = {};
  ClearTable(Processor);
  ClearTable(MemoryModule);
  ClearTable(Cache);
  ClearTable(PortConnector);
  ClearTable(SystemSlots);
  ClearTable(MemoryDevice);
  ClearTable(PointingDevice);
}

void SMBiosDecoder::ParseSMBiosText(std::string& text) {
  std::erase(text, '\n');
  std::erase(text, '\r');
  SMBiosVersion = VersionDigits(text);
  const auto bar = text.find('|');
  // With no bar in the text, the whole of it becomes the table.
  SMBiosTable.assign(text, bar == std::string::npos ? 0 : bar + 1);

  std::size_t pos = 0;
  int structures = 0;
  bool biosSeen = false;
  // A type takes two digits, so a single leftover character ends the walk.
  while (pos + 2 <= SMBiosTable.size()) {
    if (++structures > kMaxStructures) break;
    const std::size_t before = pos;
    const char hi = SMBiosTable[pos];
    const char lo = SMBiosTable[pos + 1];
    if (hi == '0' && lo == '0') {
      // Zero padding reads as type 00 too, so a second one is taken as the end of the table.
      if (biosSeen) break;
      DecodeBios(pos);
      biosSeen = true;
    } else if (hi == '0' && lo >= '1' && lo <= '9') {
      switch (lo) {
        case '1':
          DecodeSystemInfo(pos);
          break;
        case '2':
          DecodeBaseBoard(pos);
          break;
        case '3':
          DecodeSystemEnclosure(pos);
          break;
        case '4':
          DecodeProcessor(pos);
          break;
        case '5':
          DecodeMemoryController(pos);
          break;
        case '6':
          DecodeMemoryModule(pos);
          break;
        case '7':
          DecodeCache(pos);
          break;
        case '8':
          DecodePortConnector(pos);
          break;
        default:
          DecodeSystemSlot(pos);
          break;
      }
    } else if (hi == '1' && lo == '1') {
      DecodeMemoryDevice(pos);
    } else if (hi == '1' && lo == '5') {
      DecodePointingDevice(pos);
    } else if (hi == '1' && lo == '6') {
      DecodePortableBattery(pos);
    } else if ((hi == '7' || hi == 'F') && lo == 'F') {
      // Type 7F is the end-of-table structure of SMBIOS.
      break;
    } else {
      SkipStructure(pos);
    }
    if (pos <= before) break;  // never walk back or stand still
  }
}

void SMBiosDecoder::SkipStructure(std::size_t& pos) {
  pos = detail::Structure(SMBiosTable, pos).Next();
}

bool SMBiosDecoder::MarkPresent(std::size_t pos, bool singleInstance) {
  // The mask keeps the index inside the 256 flags.
  const unsigned type = detail::HexValue(std::string_view(SMBiosTable).substr(pos, 2)) & 0xFF;
  const bool seen = TypePresent[type];
  TypePresent[type] = true;
  // False needs both a single-instance type and a flag set earlier; repeatable types pass every
  // time.
  return !(singleInstance && seen);
}

}  // namespace smbios
