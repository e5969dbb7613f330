/*
 * Fills the device slots of state.Info on the Windows 95 family and then makes sure that the
 * display slot, 12, has a text. The walk takes each entry under the Configuration Manager key,
 * follows its HardWareKey value to the matching key under Enum, and files the description there by
 * class. Display adapters take a longer path through their driver key, which also gives chip type
 * and video memory. The reads share Form1.RegValueText, so each result must be used before the
 * next read. The fallback must run after the walk, since it acts only on a slot 12 that is still
 * empty.
 */
#include "agent/collectors/DeviceEnumeration.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "agent/collectors/ScreenMemoryDrives.h"
#include "base/text/Ascii.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "platform/fs/Files.h"
#include "platform/ini/Profile.h"

namespace agent {

namespace {

constexpr const char* kConfigManager = "Config Manager\\Enum";
constexpr const char* kClassPrefix = "System\\CurrentControlSet\\Services\\Class\\";

struct ListClass {
  const char* name;
  int slot;
};
// Class names are compared exactly, case included. hdc and SCSIAdapter share slot 22, so their
// devices end up in one list.
constexpr ListClass kLists[] = {
    {"DiskDrive", 23}, {"hdc", 22},      {"SCSIAdapter", 22}, {"USB", 27},
    {"Ports", 28},     {"Monitor", 29},  {"ISDN", 30},        {"Net", 15},
    {"Modem", 32},     {"Infrared", 34}, {"PCMCIA", 33},      {"System", 35},
};

// Follows the Driver value to the class key of the driver, then reads that key for the description
// and its INFO subkey for the chip and memory. Without a Driver value no slot is touched.
void DisplayAdapter(AgentState& state, const std::string& hardwareKey) {
  ReadRegValue(state, reg::kHkeyLocalMachine, "Enum\\" + hardwareKey, "Driver");
  std::string driver;
  if (state.Form1.RegValueText.empty() || !RegTextOf(state, &driver)) return;
  const std::string driverKey = kClassPrefix + driver;
  ReadRegValue(state, reg::kHkeyLocalMachine, driverKey, "DriverDesc");
  // Kept up to its first NUL, so that an empty description leaves the fallback to run.
  state.Info[12] = dat::Variant(RegText(state));
  const std::string info = driverKey + "\\INFO";
  ReadRegValue(state, reg::kHkeyLocalMachine, info, "ChipType");
  if (!state.Form1.RegValueText.empty()) state.Info[20] = dat::Variant(RegText(state));
  ReadRegValue(state, reg::kHkeyLocalMachine, info, "Revision");
  // Must follow the ChipType read, because the revision is added to whatever slot 20 holds: "ABC"
  // and "B1" give "ABC Rev. B1".
  if (!state.Form1.RegValueText.empty())
    state.Info[20] = dat::Variant(InfoText(state, 20) + " Rev. " + RegText(state));
  ReadRegValue(state, reg::kHkeyLocalMachine, info, "VideoMemory");
  if (!state.Form1.RegValueText.empty()) {
    const std::string number = RegText(state);
    char* end = nullptr;
    // The end pointer shows whether the whole text was a number. For example, 4194304 / 1024000 is
    // 4.096, which the "#" format turns into "4MB".
    const double bytes = std::strtod(number.c_str(), &end);
    // A text that is not a number leaves the slot as it was.
    if (end != number.c_str() && *end == '\0' && std::isfinite(bytes))
      state.Info[21] = dat::Variant(
          text::Format(bytes / 1024000.0, "#", strings::CurrentLocale(strings::kAgent)) + "MB");
  }
}

}  // namespace

void DeviceWalkStep(AgentState& state) {
  if (state.Form1.OSFamily != "WIN95" && state.Form1.OSFamily != "WIN98") return;
  state.Form1.RegValueText.clear();
  std::vector<std::string> names;
  long last = registry::EnumRegKeys(reg::kHkeyDynData, kConfigManager, names);
  // With no names last becomes at most -1, so the loop is skipped.
  if (last >= static_cast<long>(names.size())) last = static_cast<long>(names.size()) - 1;
  for (long i = 0; i <= last; ++i) {
    ReadRegValue(
        state, reg::kHkeyDynData,
        std::string(kConfigManager).append("\\").append(names[static_cast<std::size_t>(i)]),
        "HardWareKey");
    std::string hardwareKey;
    // An entry without a hardware key or, below, without a class is passed over, and the walk goes
    // on with the next.
    if (state.Form1.RegValueText.empty() || !RegTextOf(state, &hardwareKey)) continue;
    ReadRegValue(state, reg::kHkeyLocalMachine, "Enum\\" + hardwareKey, "Class");
    std::string cls;
    if (state.Form1.RegValueText.empty() || !RegTextOf(state, &cls)) continue;
    int slot = 0;
    if (cls == "CDROM") slot = 9;
    // The test for 0 keeps the CDROM slot chosen above and lets the first matching row win.
    for (const ListClass& l : kLists)
      if (slot == 0 && cls == l.name) slot = l.slot;
    if (slot != 0) {
      ReadRegValue(state, reg::kHkeyLocalMachine, "Enum\\" + hardwareKey, "DeviceDesc");
      std::string desc;
      if (state.Form1.RegValueText.empty() || !RegTextOf(state, &desc)) continue;
      // Slot 9 keeps only the last drive found, while the other slots grow into a list. An empty
      // slot that receives "A" and then "B" holds ";A;B".
      state.Info[slot] = dat::Variant(slot == 9 ? desc : InfoText(state, slot) + ";" + desc);
    } else if (text::AsciiUpper(cls) == "DISPLAY") {
      // The display class is matched without regard to case, unlike the classes in the table.
      DisplayAdapter(state, hardwareKey);
    }
  }
}

// Whether a slot holds the empty text. A Null slot fails the comparison with "", and a failed
// test counts as false.
static bool EmptySlot(const AgentState& state, int slot) {
  return !state.Info[static_cast<std::size_t>(slot)].IsNull() && InfoText(state, slot).empty();
}

void DisplayFallbackStep(AgentState& state) {
  if (EmptySlot(state, 12)) {
    // SYSTEM.INI is looked for where the profile functions look: the Windows folder.
    const std::filesystem::path file = fsys::FindNoCase(WindowsDirectory(state), "SYSTEM.INI");
    if (!file.empty())
      state.Info[12] =
          dat::Variant(ini::GetPrivateProfileString("boot.description", "display.drv", "", file));
  }
  // Tested again, because SYSTEM.INI may be absent or have no display.drv entry, and both leave
  // the slot empty.
  if (EmptySlot(state, 12))
    state.Info[12] = dat::Variant(strings::LoadResString(strings::kAgent, 114));
}

}  // namespace agent
