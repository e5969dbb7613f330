#pragma once
// The agent's settings file: the program's file name with ".INI" in the program's folder
// (LUMITAX.INI as shipped, found without regard to case), section Options.

#include <filesystem>
#include <string>
#include <string_view>

#include "agent/state/AgentState.h"

namespace agent {

std::filesystem::path AgentSettingsFile(const AgentState& state);

// A value of section Options, at most 254 bytes and cut at its first NUL; the default when the
// file, the section or the key is missing.
std::string ReadAgentSetting(const AgentState& state, std::string_view key,
                             std::string_view defaultValue = {});
// The same for any section of the settings file.
std::string ReadAgentSetting(const AgentState& state, std::string_view section,
                             std::string_view key, std::string_view defaultValue);

}  // namespace agent
