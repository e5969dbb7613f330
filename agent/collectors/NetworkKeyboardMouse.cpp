/*
 * Fills Info slots 15 (network card), 18 (keyboard) and 19 (mouse) from the registry. The markers
 * OSFamily and IsWin2000OrLater choose where to look, so they must be set before these steps run;
 * on systems outside the two families the slots keep their values. Every value read passes through
 * the shared Form1.RegValueText, which the next read overwrites. Keyboard and mouse use one search
 * that differs only in class name, slot and key prefix.
 */
#include "agent/collectors/NetworkKeyboardMouse.h"

#include <vector>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "agent/collectors/RollOutNamePrinters.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"

namespace agent {

namespace {

constexpr const char* kNetworkCards =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\";
constexpr const char* kEnumRoot = "SYSTEM\\CurrentControlSet\\Enum\\Root";
constexpr const char* kEnumRootPrefix = "System\\CurrentControlSet\\Enum\\Root\\";

bool IsNt4(const AgentState& state) {
  return state.Form1.OSFamily == "NT" && !state.Form1.IsWin2000OrLater;
}

bool IsWin9x(const AgentState& state) {
  return state.Form1.OSFamily == "WIN95" || state.Form1.OSFamily == "WIN98";
}

std::vector<std::string> SubKeys(std::string_view key, long* last) {
  std::vector<std::string> names;
  *last = registry::EnumRegKeys(reg::kHkeyLocalMachine, key, names);
  // Keeps the last index inside the list: 0 with no names becomes -1, so the callers' loops do not
  // run.
  if (*last >= static_cast<long>(names.size())) *last = static_cast<long>(names.size()) - 1;
  return names;
}

struct Member {
  const char* className;
  int slot;
  const char* prefix9x;
};

void InputDeviceStep(AgentState& state, const Member& m, const std::string& fallback9x) {
  if (IsNt4(state)) {
    state.Form1.RegValueText.clear();
    long lastId = -1;
    const auto ids = SubKeys(kEnumRoot, &lastId);
    for (long i = 0; i <= lastId; ++i) {
      const std::string idKey = kEnumRootPrefix + ids[static_cast<std::size_t>(i)];
      long lastInst = -1;
      const auto instances = SubKeys(idKey, &lastInst);
      for (long j = 0; j <= lastInst; ++j) {
        const std::string key = idKey + "\\" + instances[static_cast<std::size_t>(j)];
        ReadRegValue(state, reg::kHkeyLocalMachine, key, "Class");
        std::string cls;
        // A Class value without a NUL is not a text and is passed over like a foreign class.
        if (!RegTextOf(state, &cls) || cls != m.className) continue;
        ReadRegValue(state, reg::kHkeyLocalMachine, key, "DeviceDesc");
        std::string desc;
        if (RegTextOf(state, &desc)) state.Info[m.slot] = dat::Variant(desc);
        // The first device of the class ends the search, even when its description is not a text
        // and the slot keeps its old value.
        return;
      }
    }
  } else if (IsWin9x(state)) {
    // The prefix ends in "000", so the digit gives the keys 0000 to 0009.
    for (int n = 0; n <= 9; ++n) {
      ReadRegValue(state, reg::kHkeyLocalMachine, m.prefix9x + std::to_string(n), "DriverDesc");
      if (state.Form1.RegValueText.empty()) continue;
      // Kept only up to its first NUL: no member holds one.
      state.Info[m.slot] = dat::Variant(RegText(state));
      return;
    }
    // Reached only when none of the ten keys has a DriverDesc; the NT 4 branch has no such
    // fallback.
    state.Info[m.slot] = dat::Variant(fallback9x);
  }
}

}  // namespace

void NetworkCardStep(AgentState& state) {
  if (!IsNt4(state)) return;
  for (int n = 0; n <= 10; ++n) {
    const std::string key = kNetworkCards + std::to_string(n);
    ReadRegValue(state, reg::kHkeyLocalMachine, key, "Hidden");
    // A number 1 reads as exactly "1", while a string that still carries its closing NUL does not
    // match.
    if (state.Form1.RegValueText == "1") continue;
    ReadRegValue(state, reg::kHkeyLocalMachine, key, "Description");
    if (state.Form1.RegValueText.empty()) continue;
    std::string desc;
    // Added behind what the slot already holds, so "A" becomes "A;card". The loop ends at the
    // first visible card with a description, text or not.
    if (RegTextOf(state, &desc)) state.Info[15] = dat::Variant(InfoText(state, 15) + ";" + desc);
    break;
  }
}

void KeyboardStep(AgentState& state) {
  InputDeviceStep(state,
                  {"Keyboard", 18, "System\\CurrentControlSet\\Services\\Class\\Keyboard\\000"},
                  kNotAvailable);
}

void MouseStep(AgentState& state) {
  InputDeviceStep(state, {"Mouse", 19, "System\\CurrentControlSet\\Services\\Class\\Mouse\\000"},
                  strings::LoadResString(strings::kAgent, 114));
}

void NetworkKeyboardMouseStep(AgentState& state) {
  GuardedStep(state, "Network cards", NetworkCardStep);
  GuardedStep(state, "Keyboard", KeyboardStep);
  GuardedStep(state, "Mouse", MouseStep);
}

}  // namespace agent
