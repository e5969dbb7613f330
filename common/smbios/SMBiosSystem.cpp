// BIOS, system, base board and enclosure structures (types 0 to 3).

#include "common/smbios/SMBiosStructure.h"
#include "common/smbios/m_SMBiosBios.h"

namespace smbios {
namespace {

using detail::Code;
using detail::Find;

// Since 00h is listed, a damaged pair, which reads 0 in Whole mode, shows as "Reserved".
constexpr Code kWakeUpType[] = {
    {0x00, "Reserved"},     {0x01, "Other"},      {0x02, "Unknown"},
    {0x03, "APM Timer"},    {0x04, "Modem Ring"}, {0x05, "LAN Remote"},
    {0x06, "Power Switch"}, {0x07, "PCI PME#"},   {0x08, "AC Power Restore"},
};

// The texts as the system has always shown them, misspellings included.
constexpr Code kChassisType[] = {
    {0x01, "Other"},
    {0x02, "Unkown"},
    {0x03, "Desktop"},
    {0x04, "Low Profile Desktop"},
    {0x05, "Pizza Box"},
    {0x06, "Mini Tower"},
    {0x07, "Tower"},
    {0x08, "Portable"},
    {0x09, "LapTop"},
    {0x0A, "Notebook"},
    {0x0B, "Hand Held"},
    {0x0C, "Docking Station"},
    {0x0D, "All in One"},
    {0x0E, "Sub Notebook"},
    {0x0F, "Space-saving\""},
    {0x10, "Lunch Box"},
    {0x11, "Main Server Chassis"},
    {0x12, "Expansion Chassis"},
    {0x13, "SubChassis"},
    {0x14, "Bus Expansion Chassis"},
    {0x15, "Peripheral Chassis"},
    {0x16, "RAID Chassis"},
    {0x17, "Rack Mount Chassis"},
    {0x18, "Sealed-case PC"},
    {0x19, "Multi-system Chassis"},
};

}  // namespace

// Opens the structure in Leading mode, unlike the three decoders below, so a damaged size byte
// "1Z" counts as 1.
void SMBiosDecoder::DecodeBios(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos);
  MarkPresent(pos, true);
  const auto vendor = s.Byte(0x04), version = s.Byte(0x05), date = s.Byte(0x08);
  // The byte counts 64 KB units less one: 0Fh gives (15 + 1) * 64 = "1024", and 0 gives "64".
  if (auto rom = s.Byte(0x09)) BiosSize = std::to_string((*rom + 1) * 64);
  s.AppendString(BiosVendor, vendor);
  s.AppendString(BiosVersion, version);
  s.AppendString(BiosDate, date);
  pos = s.Next();
}

// Types 1 to 3 read a damaged pair such as "1Z" as 0, not as its first digit.
void SMBiosDecoder::DecodeSystemInfo(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos, detail::Pairs::Whole);
  // When MarkPresent returns false the fields stay as they are, but pos still advances at the end.
  if (MarkPresent(pos, true)) {
    const auto maker = s.Byte(0x04), product = s.Byte(0x05), version = s.Byte(0x06),
               serial = s.Byte(0x07);
    // The UUID and wake-up type are read from version value 21 on; below that both members keep
    // their text whatever the structure's length.
    if (SMBiosVersion >= 21) {
      // All 16 bytes must lie inside the structure, so it needs a length of at least 18h;
      // otherwise no part is stored. The 32 digits stay in table order without separators.
      if (auto uuid = s.Digits(0x08, 16)) SystemUUID = *uuid;
      if (auto wake = Find(kWakeUpType, s.Byte(0x18))) SystemWakeUpType = wake;
    }
    s.AppendString(SystemManufacturer, maker);
    s.AppendString(SystemProductName, product);
    s.AppendString(SystemVersion, version);
    s.AppendString(SystemSerialNumber, serial);
  }
  pos = s.Next();
}

// Five string numbers and no coded bytes. On a structure of only 8 bytes the tag at offset 08h is
// missing, and its AppendString call adds nothing.
void SMBiosDecoder::DecodeBaseBoard(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos, detail::Pairs::Whole);
  if (MarkPresent(pos, true)) {
    const auto maker = s.Byte(0x04), product = s.Byte(0x05), version = s.Byte(0x06),
               serial = s.Byte(0x07), tag = s.Byte(0x08);
    s.AppendString(BaseBoardManufacturer, maker);
    s.AppendString(BaseBoardProduct, product);
    s.AppendString(BaseBoardVersion, version);
    s.AppendString(BaseBoardSerialNumber, serial);
    s.AppendString(BaseBoardAssetTag, tag);
  }
  pos = s.Next();
}

void SMBiosDecoder::DecodeSystemEnclosure(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos, detail::Pairs::Whole);
  if (MarkPresent(pos, true)) {
    const auto maker = s.Byte(0x04), version = s.Byte(0x06), serial = s.Byte(0x07),
               tag = s.Byte(0x08);
    if (auto chassis = s.Byte(0x05)) {
      // For 83h this is 131 - 128 = 3, "Desktop". A byte of exactly 128 is not reduced, but like 0
      // it has no entry in the list, so the type keeps its text.
      unsigned v = *chassis > 128 ? *chassis - 128 : *chassis;  // bit 7 is the lock
      if (auto t = Find(kChassisType, v)) SystemEnclosureType = t;
    }
    // The strings are appended, not assigned, so these members must be empty before the first
    // enclosure is decoded.
    s.AppendString(SystemEnclosureManufacturer, maker);
    s.AppendString(SystemEnclosureVersion, version);
    s.AppendString(SystemEnclosureSerialNumber, serial);
    s.AppendString(SystemEnclosureAssetTagNumber, tag);
  }
  pos = s.Next();
}

}  // namespace smbios
