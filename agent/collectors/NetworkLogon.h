#pragma once
// The MAC and user step of the collector run, as far as this system has the sources: the MAC
// address of a NetBIOS adapter (none here) and the name of the user the agent runs as. The
// NetWare client, the network logon name and the full-name sources are not part of it yet.

#include <string>

#include "agent/state/AgentState.h"

namespace agent {

void MacUserStep(AgentState& state);

// The name of the user logged on: the user the process runs as, "" when there is none.
std::string Get_User_Name();

}  // namespace agent
