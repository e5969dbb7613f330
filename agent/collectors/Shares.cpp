/*
 * Lists the computer's shared folders in Info slot 41 and, in a closing step, settles which source
 * wins where several know the same fact. ClosingMergeStep reads LocalWMIInfo and AgentFields and
 * may replace slot 41, so it must follow SharesStep and the steps that fill those two records. WMI
 * values that are not empty go in first; SNMP values then fill some gaps and overrule a few slots.
 * The order of its statements is therefore the precedence.
 */
#include "agent/collectors/Shares.h"

#include <initializer_list>
#include <vector>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "common/registry/Registry.h"
#include "platform/netapi/NetShare.h"

namespace agent {

namespace {

constexpr char kLanManKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Network\\LanMan";
std::string Entry(const std::string& name, const std::string& path) {
  return ";" + name + " (Path: " + path + ")";
}

// "Empty": never set or the empty text; any other value, Null and numbers included, is not.
bool IsEmptyValue(const dat::Variant& v) {
  return v.IsEmpty() || (v.IsText() && v.text().empty());
}

bool Contains(const dat::Variant& v, const char* word) {
  return VariantText(v).find(word) != std::string::npos;
}

void Windows9xShares(AgentState& state) {
  state.Form1.RegValueText.clear();
  std::vector<std::string> names;
  const long last = registry::EnumRegKeys(reg::kHkeyLocalMachine, kLanManKey, names);
  if (registry::KeyNotOpened(last, names)) return;
  for (long i = 0; i <= last && i < static_cast<long>(names.size()); ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    // A subkey without a Path value still gets its entry, because ReadRegValue then leaves "":
    // ";DOCS (Path: )".
    ReadRegValue(state, reg::kHkeyLocalMachine, std::string(kLanManKey).append("\\").append(name),
                 "Path");
    state.Info[41] = dat::Variant(InfoText(state, 41) + Entry(name, RegText(state)));
  }
}

}  // namespace

std::int32_t GetShares(const std::string& server, std::string& list) {
  std::vector<netapi::ShareInfo2> shares;
  if (netapi::NetShareEnum("\\\\" + server, 2, &shares) != netapi::kNerrSuccess) return 1;
  for (const netapi::ShareInfo2& share : shares) list += Entry(share.netname, share.path);
  // An enumeration that finds no shares also returns 1, as a failed one does; list is unchanged in
  // both cases.
  return static_cast<std::int32_t>(shares.size()) + 1;
}

void SharesStep(AgentState& state) {
  const std::string& family = state.Form1.OSFamily;
  if (family == "NT") {
    ProgressStep(state, 127, kBar | kLog);
    std::string list;
    GetShares("127.0.0.1", list);
    // Replaces the slot, where the Windows 95 and 98 branch appends to it. After a failed
    // enumeration the slot holds the empty text.
    state.Info[41] = dat::Variant(list);
  } else if (family == "WIN95" || family == "WIN98") {
    Windows9xShares(state);
  }
}

void ClosingMergeStep(AgentState& state) {
  const WMIInfo& wmi = state.LocalWMIInfo;
  dat::UnitRecord& snmp = state.AgentFields;
  auto& info = state.Info;

  if (IsEmptyValue(info[17])) info[17] = wmi.SystemName;
  // An SNMP processor text blocks the WMI one; slot 1 then keeps what it already held.
  if (IsEmptyValue(snmp.CPU) && !IsEmptyValue(wmi.CPU)) info[1] = wmi.CPU;

  const std::pair<const dat::Variant*, int> wmiSlots[] = {
      {&wmi.Memory, 4},
      {&wmi.HardDisk, 23},
      {&wmi.HDC, 22},
      {&wmi.Keyboard, 18},
      {&wmi.Monitor, 29},
      {&wmi.NetworkAdapter, 15},
      {&wmi.Shares, 41},
      {&wmi.Mouse, 19},
      {&wmi.SoundDevice, 10},
      {&wmi.CDROM, 9},
      {&wmi.CPUSpeed, 53},
      {&wmi.MemoryTotal, 54},
      {&wmi.VideoController, 12},
      {&wmi.VideoChip, 20},
      {&wmi.VideoMemory, 21},
  };
  // An empty WMI value leaves the slot alone, so what an earlier step found survives.
  for (const auto& [member, slot] : wmiSlots)
    if (!IsEmptyValue(*member)) info[static_cast<std::size_t>(slot)] = *member;

  const std::string mac = InfoText(state, 6);
  // An address of zeros counts as no address, just like an empty slot.
  if ((mac == "00:00:00:00:00:00" || mac.empty()) && !IsEmptyValue(wmi.MAC)) info[6] = wmi.MAC;

  // Part of the text is enough: "Sub Notebook" matches "Notebook". Without a match slot 40 keeps
  // its value.
  for (const char* word :
       {"Portable", "Laptop", "Notebook", "Docking Station", "Expansion Chassis"}) {
    if (Contains(wmi.ChassisType, word)) {
      info[40] = dat::Variant("Portable");
      break;
    }
  }

  const std::pair<const dat::Variant*, int> lateSlots[] = {
      {&wmi.AssetTag, 56}, {&wmi.ChassisType, 57}, {&wmi.TapeDrive, 24}, {&wmi.OS, 2}};
  for (const auto& [member, slot] : lateSlots)
    if (!IsEmptyValue(*member)) info[static_cast<std::size_t>(slot)] = *member;

  if (wmi.SystemStatus > snmp.SystemStatus) snmp.SystemStatus = wmi.SystemStatus;
  // Appends to the SNMP text, so a second run of this step would add the WMI message again.
  if (!IsEmptyValue(wmi.ErrorMessage))
    snmp.ErrorMessage =
        dat::Variant(VariantText(snmp.ErrorMessage) + VariantText(wmi.ErrorMessage));

  if (!IsEmptyValue(snmp.Monitor) && IsEmptyValue(wmi.Monitor)) info[29] = snmp.Monitor;
  // A WMI memory text that names memory chips outranks the SNMP agent's; no other does.
  if (!Contains(wmi.Memory, "Chip") && !IsEmptyValue(snmp.MEM)) info[4] = snmp.MEM;
  if (!IsEmptyValue(snmp.Nettverkskort) && IsEmptyValue(wmi.NetworkAdapter))
    info[15] = snmp.Nettverkskort;
  // WMI is not consulted here: an SNMP speed replaces the WMI speed that the first table put into
  // slot 53.
  if (!IsEmptyValue(snmp.CPUSpeed)) info[53] = snmp.CPUSpeed;
  if (!IsEmptyValue(snmp.OS) && IsEmptyValue(wmi.OS)) info[2] = snmp.OS;
  // A found address is kept; the SNMP one steps in only for an empty slot or one that contains the
  // broadcast address.
  const std::string address = InfoText(state, 11);
  if (!IsEmptyValue(snmp.ipAdr) &&
      (address.empty() || address.find("255.255.255.255") != std::string::npos))
    info[11] = snmp.ipAdr;
}

}  // namespace agent
