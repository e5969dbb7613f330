#pragma once
// The administrator's own values: up to ten definitions in the settings file's sections
// CustomSearch1 to CustomSearch10, each a Name and a Value naming an INI key, a registry value
// or an environment variable. The results go to slots 43 to 52 as Name "|" value.

#include <string>

#include "agent/state/AgentState.h"

namespace agent {

void RunCustomSearch(AgentState& state);

// The readers, each given the Value text, the Name and n (1 to 10).
void ReadIniSearch(AgentState& state, const std::string& value, const std::string& name, int n);
void ReadRegistrySearch(AgentState& state, const std::string& value, const std::string& name,
                        int n);
void ReadEnvironmentSearch(AgentState& state, const std::string& value, const std::string& name,
                           int n);

}  // namespace agent
