#pragma once
// The sound step of the collector run: the wave-output drivers as one list text.

#include "agent/state/AgentState.h"

namespace agent {

void SoundStep(AgentState& state);

}  // namespace agent
