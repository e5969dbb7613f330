/*
 * Builds the settings file's path from the state's program folder and name and reads single values
 * from it; the path is formed anew for each read, so changes to either count at once.
 */
#include "agent/collectors/AgentSettings.h"

#include "platform/ini/Profile.h"

namespace agent {

std::filesystem::path AgentSettingsFile(const AgentState& state) {
  return state.ProgramFolder / (state.ProgramName + ".INI");
}

std::string ReadAgentSetting(const AgentState& state, std::string_view key,
                             std::string_view defaultValue) {
  return ReadAgentSetting(state, "Options", key, defaultValue);
}

std::string ReadAgentSetting(const AgentState& state, std::string_view section,
                             std::string_view key, std::string_view defaultValue) {
  return ini::GetPrivateProfileString(section, key, defaultValue, AgentSettingsFile(state));
}

}  // namespace agent
