// Memory device, built-in pointing device and portable battery structures (types 17, 21
// and 22).

#include "common/smbios/SMBiosStructure.h"
#include "common/smbios/m_SMBiosBios.h"

namespace smbios {
namespace {

using detail::ApplyBitList;
using detail::Code;
using detail::Find;

// Codes of the byte at 0x0E. When Find gives null for a code, the record's member keeps its
// earlier value; the other tables here work the same way.
constexpr Code kFormFactor[] = {
    {0x01, "Other"},  {0x02, "Unknown"}, {0x03, "SIMM"},         {0x04, "SIP"},
    {0x05, "Chip"},   {0x06, "DIP"},     {0x07, "ZIP"},          {0x08, "Proprietary Card"},
    {0x09, "DIMM"},   {0x0A, "TSOP"},    {0x0B, "Row of Chips"}, {0x0C, "RIMM"},
    {0x0D, "SODIMM"}, {0x0E, "SRIMM"},
};

constexpr Code kMemoryType[] = {
    {0x01, "Other"},  {0x02, "Unknown"}, {0x03, "DRAM"},  {0x04, "EDRAM"}, {0x05, "VRAM"},
    {0x06, "SRAM"},   {0x07, "RAM"},     {0x08, "ROM"},   {0x09, "FLASH"}, {0x0A, "EEPROM"},
    {0x0B, "FEPROM"}, {0x0C, "EPROM"},   {0x0D, "CDRAM"}, {0x0E, "3DRAM"}, {0x0F, "SDRAM"},
    {0x10, "SGRAM"},  {0x11, "RDRAM"},   {0x12, "DDR"},
};

constexpr Code kPointingType[] = {
    {0x01, "Other"},       {0x02, "Unknown"},     {0x03, "Mouse"},     {0x04, "Track Ball"},
    {0x05, "Track Point"}, {0x06, "Glide Point"}, {0x07, "Touch Pad"},
};

constexpr Code kPointingInterface[] = {
    {0x01, "Other"},    {0x02, "Unknown"}, {0x03, "Serial"},    {0x04, "PS/2"},
    {0x05, "Infrared"}, {0x06, "HP-HIL"},  {0x07, "Bus mouse"}, {0x08, "ADB (Apple Desktop Bus)"},
};

constexpr Code kChemistry[] = {
    {0x01, "Other"},
    {0x02, "Unknown"},
    {0x03, "Lead Acid"},
    {0x04, "Nickel Cadmium"},
    {0x05, "Nickel metal hydride"},
    {0x06, "Lithium-ion"},
    {0x07, "Zinc air"},
    {0x08, "Lithium Polymer"},
};

// 0xFFFF is the standard's mark for a width that is not known; other values are bit counts.
std::string WidthText(unsigned w) {
  return w == 0xFFFF ? "Unknown" : std::to_string(w);
}

// Bit 15 set: kilobytes, else megabytes.
std::string DeviceSizeText(unsigned w) {
  // Has to come before the bit 15 test, which 0xFFFF also passes: it would read as "32767 KB".
  if (w == 0xFFFF) return "Unknown";
  // 0x8200 (33280) gives "512 KB", while 0x0200 gives "512 MB".
  if (w >= 32768) return std::to_string(w - 32768) + " KB";
  return std::to_string(w) + " MB";
}

}  // namespace

// MemoryDevice[0].Count serves the whole array: raised first, it gives the slot as count less one,
// so a count going from 2 to 3 fills MemoryDevice[2].
void SMBiosDecoder::DecodeMemoryDevice(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos);
  MarkPresent(pos, false);
  ++MemoryDevice[0].Count;
  const int i = MemoryDevice[0].Count - 1;
  MemoryDeviceRecord scratch;
  // Past the array's end the structure is decoded into scratch, so the count can exceed the
  // records kept.
  MemoryDeviceRecord& r = i >= 0 && i < kTableRecords ? MemoryDevice[i] : scratch;

  if (auto w = s.Word(0x08)) r.TotalWidth = WidthText(*w);
  if (auto w = s.Word(0x0A)) r.DataWidth = WidthText(*w);
  if (auto w = s.Word(0x0C)) r.Size = DeviceSizeText(*w);
  if (auto t = Find(kFormFactor, s.Byte(0x0E))) r.FormFactor = t;
  // 0xFF stands for an unknown set; 0, which means the device belongs to no set, is stored as "0".
  if (auto v = s.Byte(0x0F)) r.DeviceSet = *v == 0xFF ? "Unknown" : std::to_string(*v);
  // These bytes are numbers of strings that follow the structure's formatted part, not text;
  // AppendString resolves them below.
  const auto device = s.Byte(0x10), bank = s.Byte(0x11);
  if (auto t = Find(kMemoryType, s.Byte(0x12))) r.MemoryType = t;
  // The names stand in bit order from bit 0, "Reserved", so bit 7 is "Synchronous". Removing or
  // moving one would shift the meaning of those after it.
  ApplyBitList(
      r.TypeDetail, s.Word(0x13), 3,
      {"Reserved", "Other", "Unknown", "Fast-paged", "Static column", "Pseudo-static", "RAMBUS",
       "Synchronous", "CMOS", "EDO", "Windows DRAM", "Cache DRAM", "Non-volatile"});
  s.AppendString(r.DeviceLocator, device);
  s.AppendString(r.BankLocator, bank);
  pos = s.Next();
}

// Uses the same counting as the memory devices, with the total in PointingDevice[0].Count and
// surplus structures going to scratch. This type has no string fields to resolve here.
void SMBiosDecoder::DecodePointingDevice(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos);
  MarkPresent(pos, false);
  ++PointingDevice[0].Count;
  const int i = PointingDevice[0].Count - 1;
  PointingDeviceRecord scratch;
  PointingDeviceRecord& r = i >= 0 && i < kTableRecords ? PointingDevice[i] : scratch;

  if (auto v = s.Byte(0x06)) r.Buttons = std::to_string(*v);
  if (auto t = Find(kPointingType, s.Byte(0x04))) r.Type = t;
  if (auto t = Find(kPointingInterface, s.Byte(0x05))) r.Interface = t;
  pos = s.Next();
}

// Unlike the two decoders above, this one fills a single record and keeps no count. MarkPresent
// decides whether the structure is decoded at all.
void SMBiosDecoder::DecodePortableBattery(std::size_t& pos) {
  detail::Structure s(SMBiosTable, pos);
  if (MarkPresent(pos, true)) {
    PortableBatteryRecord& b = PortableBattery;
    const auto location = s.Byte(0x04), maker = s.Byte(0x05), date = s.Byte(0x06),
               serial = s.Byte(0x07), name = s.Byte(0x08);
    if (auto t = Find(kChemistry, s.Byte(0x09))) b.DeviceChemistry = t;
    // Capacity and voltage are stored as bare numbers, without a unit.
    if (auto w = s.Word(0x0A)) b.DesignCapacity = std::to_string(*w);
    if (auto w = s.Word(0x0C)) b.DesignVoltage = std::to_string(*w);
    s.AppendString(b.Location, location);
    s.AppendString(b.Manufacturer, maker);
    s.AppendString(b.ManufacturerDate, date);
    s.AppendString(b.SerialNumber, serial);
    s.AppendString(b.DeviceName, name);
  }
  // Stands outside the condition so that a structure that is not decoded is still passed over;
  // otherwise pos would stay on it.
  pos = s.Next();
}

}  // namespace smbios
