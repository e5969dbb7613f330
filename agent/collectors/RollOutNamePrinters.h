#pragma once
// Three steps of the collector run: the RollOut line (one key of another settings file that
// the agent's settings name), the computer name and the printers with their drivers.

#include "agent/state/AgentState.h"

namespace agent {

void RollOutStep(AgentState& state);
void ComputerNameStep(AgentState& state);
void PrintersStep(AgentState& state);

// The text for a name that cannot be had, the same in both languages.
inline constexpr const char* kNotAvailable = "Ikke tilgjengelig";

}  // namespace agent
