#pragma once
// The network-card (Windows NT 4), keyboard and mouse steps of the collector run (Windows NT 4
// and the Windows 95 family; later systems get these from the device classes).

#include "agent/state/AgentState.h"

namespace agent {

void NetworkCardStep(AgentState& state);
void KeyboardStep(AgentState& state);
void MouseStep(AgentState& state);
// The three in the run's order.
void NetworkKeyboardMouseStep(AgentState& state);

}  // namespace agent
