#pragma once
// The WMI step of the collector run: this PC's WMI values from the WMI browser control (by
// identifier, after registration, or straight from the library beside the agent), else from
// the agent's own queries; the WMI status; and whether the unit is a server.

#include "agent/state/AgentState.h"

namespace agent {

void WmiAgentDataStep(AgentState& state);

// Copies the members of the control's record into LocalWMIInfo, in the step's order.
void GetWMIObjInfo(AgentState& state, const com::WMIInfo& host);

// "Server" when the operating system's name holds "SERVER" (any case) or "2008", else "PC".
std::string MachineType(const std::string& osName);

}  // namespace agent
