#include "agent/collectors/RollOutNamePrinters.h"

#include <vector>

#include "agent/collectors/AgentSettings.h"
#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "common/registry/Registry.h"
#include "platform/ini/Profile.h"

namespace agent {

namespace {

constexpr const char* kComputerNameKey =
    "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr const char* kPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
}  // namespace

void RollOutStep(AgentState& state) {
  const std::string file = ReadAgentSetting(state, "RollOutINIFile");
  const std::string section = file.empty() ? "" : ReadAgentSetting(state, "RollOutSection");
  const std::string key = section.empty() ? "" : ReadAgentSetting(state, "RollOutLine");
  std::string line;
  if (!file.empty() && !key.empty()) {
    // A name without a folder is looked for in the agent's folder, which stands where the
    // profile functions looked (the Windows folder).
    std::filesystem::path path(file);
    if (path.is_relative()) path = state.ProgramFolder / path;
    line = ini::GetPrivateProfileString(section, key, "", path);
  }
  state.Info[16] = dat::Variant(line);
}

void ComputerNameStep(AgentState& state) {
  const std::string& family = state.Form1.OSFamily;
  if (family != "NT" && family != "WIN95" && family != "WIN98") return;
  state.Form1.RegValueText.clear();
  ReadRegValue(state, reg::kHkeyLocalMachine, kComputerNameKey, "ComputerName");
  const std::string name = RegText(state);  // no NUL reaches the stored value
  state.Info[17] = dat::Variant(state.Form1.RegValueText.empty() ? kNotAvailable : name);
}

void PrintersStep(AgentState& state) {
  state.Form1.RegValueText.clear();
  std::vector<std::string> names;
  const long last = registry::EnumRegKeys(reg::kHkeyLocalMachine, kPrintersKey, names);
  if (registry::KeyNotOpened(last, names)) return;
  for (long i = 0; i <= last && i < static_cast<long>(names.size()); ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    ReadRegValue(state, reg::kHkeyLocalMachine, std::string(kPrintersKey).append("\\").append(name),
                 "Printer Driver");
    const std::string& raw = state.Form1.RegValueText;
    // A driver value that is not a text (no terminating NUL) is left out.
    if (raw.empty() || raw.find('\0') == std::string::npos) continue;
    state.Info[36] =
        dat::Variant(InfoText(state, 36) + ";" + name + " (Driver: " + RegText(state) + ")");
  }
}

}  // namespace agent
