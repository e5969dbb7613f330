/*
 * Fills gaps in the Info slots from the decoded SMBIOS records, after checking whether the SNMP or
 * WMI record already holds the same fact. Values pass through Set, which drops empty ones. Order
 * matters for the chassis: slot 57 is filled before it is searched for the words that mark a
 * portable unit in slot 40.
 */
#include "agent/collectors/ValueFormatting.h"

#include <algorithm>

#include "agent/collectors/GetInfo.h"
#include "base/text/VbStrings.h"

namespace agent {

namespace {

bool Empty(const dat::Variant& v) {
  return VariantText(v).empty();
}

// An empty field of the table never overwrites what the system itself reported: a table
// without that structure would otherwise wipe the registry's BIOS version or write a "0 x" CPU.
void Set(AgentState& state, int slot, const std::string& value) {
  if (!value.empty()) state.Info[static_cast<std::size_t>(slot)] = dat::Variant(value);
}

// Bounds the count a table claims before it serves as a loop limit: -1 becomes 0, and a number
// above kTableRecords becomes kTableRecords.
int Count(std::int16_t count) {
  return std::clamp<int>(count, 0, smbios::kTableRecords);
}

}  // namespace

void FormatCollectedValues(AgentState& state) {
  const dat::UnitRecord& snmp = state.AgentFields;
  const WMIInfo& wmi = state.LocalWMIInfo;
  const smbios::SMBiosDecoder& sm = state.SMBios;
  const smbios::ProcessorRecord& cpu = sm.Processor[0];

  // The processor count is tested here because the joined text is never empty, so Set could not
  // hold back a meaningless one.
  if (Empty(snmp.CPU) && Empty(wmi.CPU) && cpu.Count > 0) {
    Set(state, 1,
        std::to_string(cpu.Count) + " x " + cpu.Manufacturer + " " + cpu.Family + " " +
            cpu.CurrentSpeed + "MHz");
  }
  if (Empty(wmi.Memory)) {
    std::string list;
    for (int i = 0; i < Count(sm.MemoryDevice[0].Count); ++i) {
      const auto& d = sm.MemoryDevice[static_cast<std::size_t>(i)];
      if (d.Size != "0 MB") list += ";" + d.Size + " Memory Chip - " + d.DeviceLocator;
    }
    // The module records are only a fallback, for a table whose device records show no fitted
    // memory.
    if (list.empty()) {
      for (int i = 0; i < Count(sm.MemoryModule[0].Count); ++i) {
        const auto& m = sm.MemoryModule[static_cast<std::size_t>(i)];
        if (m.InstalledSize != "Not installed")
          list += ";" + m.InstalledSize + " " + m.SocketDesign;
      }
    }
    Set(state, 4, list);
  }
  if (Empty(wmi.CPUSpeed)) Set(state, 53, cpu.CurrentSpeed);
  if (Empty(wmi.ChassisType)) Set(state, 57, sm.SystemEnclosureType);
  // Searches the slot rather than the SMBIOS field, so a type stored by an earlier step counts as
  // well. Part of the text is enough: "Sub Notebook" matches "Notebook".
  for (const char* word :
       {"Portable", "Laptop", "Notebook", "Docking Station", "Expansion Chassis"}) {
    if (InfoText(state, 57).find(word) != std::string::npos)
      state.Info[40] = dat::Variant("Portable");
  }
  if (Empty(wmi.AssetTag)) Set(state, 56, text::Trim(sm.SystemEnclosureAssetTagNumber));
  if (Empty(snmp.MaskinType) && Empty(wmi.ComputerType)) {
    const std::string maker = text::Trim(sm.SystemManufacturer);
    const std::string product = text::Trim(sm.SystemProductName);
    // Tested before joining, since the space between two empty names would get past Set and
    // overwrite the slot.
    if (!maker.empty() || !product.empty()) Set(state, 25, maker + " " + product);
  }
  if (Empty(snmp.Serienummer) && Empty(wmi.SerialNumber))
    Set(state, 26, text::Trim(sm.SystemSerialNumber));
  if (Empty(snmp.BiosVer) && Empty(wmi.BiosVersion)) Set(state, 13, sm.BiosVersion);
  if (Empty(snmp.BiosDato)) Set(state, 14, sm.BiosDate);
}

}  // namespace agent
