/*
 * Fills Info slot 10 with the descriptions of the wave-output drivers. SoundStep picks the way: a
 * fixed word when there is no device, a lookup from Drivers32 to drivers.desc on the NT family,
 * and the SOFTWAREKEY of each media subkey on Windows 95 and 98. Each registry read leaves its
 * result in state.Form1.RegValueText, so it must be used before the next read replaces it.
 */
#include "agent/collectors/SoundDevices.h"

#include <vector>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "common/registry/Registry.h"
#include "platform/sysinfo/HardwareFacts.h"

namespace agent {

namespace {

constexpr const char* kDrivers32 = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
constexpr const char* kDriversDesc =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc";
constexpr const char* kMediaWave = "System\\CurrentControlSet\\Control\\MediaResources\\Wave";

// Each entry brings its own leading separator, so two descriptions give ";a;b".
void Append(AgentState& state, const std::string& text) {
  state.Info[10] = dat::Variant(InfoText(state, 10) + ";" + text);
}

// Looks a driver up under drivers.desc and appends its description when there is one.
void AppendDescription(AgentState& state, const std::string& driver) {
  ReadRegValue(state, reg::kHkeyLocalMachine, kDriversDesc, driver);
  std::string desc;
  if (!state.Form1.RegValueText.empty() && RegTextOf(state, &desc)) Append(state, desc);
}

// "Wave" is always tried, but of Wave1 to Wave10 only the first that names a driver. With Wave1
// empty and Wave2 and Wave3 set, Wave2 is looked up and Wave3 is not.
void NtBranch(AgentState& state) {
  std::string driver;
  ReadRegValue(state, reg::kHkeyLocalMachine, kDrivers32, "Wave");
  if (RegTextOf(state, &driver) && !driver.empty()) AppendDescription(state, driver);
  for (int n = 1; n <= 10; ++n) {
    ReadRegValue(state, reg::kHkeyLocalMachine, kDrivers32, "Wave" + std::to_string(n));
    if (!RegTextOf(state, &driver) || driver.empty()) continue;
    AppendDescription(state, driver);
    break;
  }
}

void Win9xBranch(AgentState& state) {
  std::vector<std::string> names;
  const long last = registry::EnumRegKeys(reg::kHkeyLocalMachine, kMediaWave, names);
  for (long i = 0; i <= last && i < static_cast<long>(names.size()); ++i) {
    ReadRegValue(state, reg::kHkeyLocalMachine,
                 std::string(kMediaWave).append("\\").append(names[static_cast<std::size_t>(i)]),
                 "SOFTWAREKEY");
    std::string key;
    if (!RegTextOf(state, &key) || key.empty()) continue;
    ReadRegValue(state, reg::kHkeyLocalMachine, key, "DriverDesc");
    std::string desc;
    if (!state.Form1.RegValueText.empty() && RegTextOf(state, &desc)) Append(state, desc);
  }
}

}  // namespace

void SoundStep(AgentState& state) {
  const std::string& family = state.Form1.OSFamily;
  if (sysinfo::WaveOutDeviceCount() == 0) {
    state.Info[10] = dat::Variant("Nei");
  } else if (family == "NT") {
    NtBranch(state);
  } else if (family == "WIN95" || family == "WIN98") {
    Win9xBranch(state);
  }
  // Keeps the last value read here from being taken for a result by a later step.
  state.Form1.RegValueText.clear();
}

}  // namespace agent
