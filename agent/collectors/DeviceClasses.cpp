/*
 * Walks the subkeys of the device setup class key in the registry, reads the Class value of each
 * one and looks it up in a row table that gives a slot of state.Info. What EnumReg returns for a
 * matching key is appended to that slot. Form1.IsWin2000OrLater selects the long table, otherwise
 * an OSFamily of "NT" selects the short one, and on other systems nothing is read.
 * Form1.RegValueText is the shared buffer through which the registry reads hand back their
 * results.
 */
#include "agent/collectors/DeviceClasses.h"

#include <exception>
#include <vector>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "common/registry/Registry.h"

namespace agent {

namespace {

constexpr const char* kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class";
struct ClassRow {
  const char* text;
  int slot;
};

// The Windows 2000 walk, in the order its rows are tested.
constexpr ClassRow kWin2000Rows[] = {
    {"USB", 27},    {"Keyboard", 18}, {"Mouse", 19},       {"Ports", 28},           {"Monitor", 29},
    {"ISDN", 30},   {"hdc", 22},      {"SCSIAdapter", 22}, {"Modem", 32},           {"PCMCIA", 33},
    {"System", 35}, {"Infrared", 34}, {"Net", 15},         {"SmartCardReader", 59}, {"Image", 60},
};
constexpr ClassRow kNt4Rows[] = {{"Modem", 32}};

template <std::size_t N>
void Walk(AgentState& state, const ClassRow (&rows)[N]) {
  state.Form1.RegValueText.clear();
  std::vector<std::string> names;
  long last = registry::EnumRegKeys(reg::kHkeyLocalMachine, kClassRoot, names);
  if (registry::KeyNotOpened(last, names)) return;
  // last is the highest index, not a count, so it is clamped to the names held; with no names it
  // ends at -1 and the loop does not run.
  if (last >= static_cast<long>(names.size())) last = static_cast<long>(names.size()) - 1;
  for (long i = 0; i <= last; ++i) {
    const std::string key = std::string(kClassRoot) + "\\" + names[static_cast<std::size_t>(i)];
    // Cleared before the read, so that the class left by the previous key is not taken for this
    // one's.
    state.Form1.RegValueText.clear();
    ReadRegValue(state, reg::kHkeyLocalMachine, key, "Class");
    std::string cls;
    if (!RegTextOf(state, &cls)) continue;
    for (const ClassRow& row : rows) {
      if (cls != row.text) continue;
      try {
        const std::string list = EnumReg(state, reg::kHkeyLocalMachine, key);
        // Appends rather than replaces, because several keys can share a slot: hdc and SCSIAdapter
        // both go to 22.
        state.Info[row.slot] = dat::Variant(InfoText(state, row.slot) + list);
      } catch (const std::exception&) {
        // The slot stays as it was; the walk goes on with the next class key.
      }
      break;
    }
  }
}

}  // namespace

void DeviceClassesStep(AgentState& state) {
  if (state.Form1.IsWin2000OrLater)
    Walk(state, kWin2000Rows);
  else if (state.Form1.OSFamily == "NT")
    Walk(state, kNt4Rows);
}

}  // namespace agent
