/*
 * Runs up to ten lookups configured in the settings file's sections CustomSearch1 to
 * CustomSearch10 and stores their results as "name|found" in the state's Info. RunCustomSearch
 * reads a section's Name and Value, and marks within Value choose the INI, registry or environment
 * reader. Each step is guarded, so one lookup that throws does not stop the rest.
 */
#include "agent/collectors/CustomSearch.h"

#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "agent/collectors/AgentSettings.h"
#include "common/registry/Registry.h"
#include "common/text/CustomSearchValue.h"
#include "platform/ini/Profile.h"

namespace agent {

namespace {

std::string CutAtNul(std::string s) {
  const std::size_t nul = s.find('\0');
  if (nul != std::string::npos) s.erase(nul);
  return s;
}

void SetSlot(AgentState& state, int n, const std::string& text) {
  // Search 1 goes to slot 43 and search 10 to slot 52.
  state.Info[static_cast<std::size_t>(42 + n)] = dat::Variant(text);
}

void Beep(AgentState& state) {
  if (state.Beep) {
    state.Beep();
  } else if (::isatty(STDERR_FILENO)) {
    (void)!::write(STDERR_FILENO, "\a", 1);
  }
}

template <typename Reader>
void Guarded(Reader reader) {
  try {
    reader();
  } catch (...) {
    // A failing reader writes nothing; the search goes on.
  }
}

}  // namespace

void ReadIniSearch(AgentState& state, const std::string& value, const std::string& name, int n) {
  const auto parts = text::SplitSearchValue(value);
  if (!parts) return;
  const std::string found =
      CutAtNul(ini::GetPrivateProfileString(parts->second, parts->rest, "", parts->first));
  // Nothing found leaves the slot untouched, whereas the registry and environment readers then
  // write "name|".
  if (!found.empty()) SetSlot(state, n, name + "|" + found);
}

void ReadRegistrySearch(AgentState& state, const std::string& value, const std::string& name,
                        int n) {
  const auto parts = text::SplitSearchValue(value);
  if (!parts) return;
  // Stays unset for a hive name not spelled exactly as below; the slot is then still written,
  // without a value.
  std::optional<reg::HKey> hive;
  if (parts->first == "HKEY_CLASSES_ROOT") hive = reg::kHkeyClassesRoot;
  if (parts->first == "HKEY_CURRENT_USER") hive = reg::kHkeyCurrentUser;
  if (parts->first == "HKEY_LOCAL_MACHINE") hive = reg::kHkeyLocalMachine;
  if (parts->first == "HKEY_USERS") hive = reg::kHkeyUsers;
  const std::string found =
      hive ? CutAtNul(registry::GetRegValueRaw(*hive, parts->second, parts->rest)) : "";
  SetSlot(state, n, name + "|" + found);
  Beep(state);
}

void ReadEnvironmentSearch(AgentState& state, const std::string& value, const std::string& name,
                           int n) {
  // The first five characters are dropped: ";ENV;HOME" leaves "HOME", and a value of five or fewer
  // leaves no variable to ask for.
  const std::string variable = value.size() > 5 ? value.substr(5) : "";
  const char* found = variable.empty() ? nullptr : ::getenv(variable.c_str());
  SetSlot(state, n, name + "|" + (found ? found : ""));
}

void RunCustomSearch(AgentState& state) {
  for (int n = 1; n <= 10; ++n) {
    const std::string section = "CustomSearch" + std::to_string(n);
    std::string name, value;
    Guarded([&] { name = ReadAgentSetting(state, section, "Name", ""); });
    // A read that threw leaves name empty too. A gap does not end the loop, so later sections
    // still run.
    if (name.empty()) continue;
    Guarded([&] { value = ReadAgentSetting(state, section, "Value", ""); });
    if (value.empty()) continue;
    // The three tests are separate: a value with several marks runs several readers in this order,
    // and the last to write keeps the slot.
    if (value.find(";INI") != std::string::npos) {
      Guarded([&] { ReadIniSearch(state, value, name, n); });
    }
    if (value.find(";REG") != std::string::npos) {
      Guarded([&] { ReadRegistrySearch(state, value, name, n); });
    }
    if (value.find(";ENV") != std::string::npos) {
      Guarded([&] { ReadEnvironmentSearch(state, value, name, n); });
    }
  }
}

}  // namespace agent
