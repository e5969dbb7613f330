#pragma once
// The first step of the collector run: what the SNMP agent of this PC knows, through the SNMP
// browser control (by identifier, after registration) or else through the agent's own client.

#include "agent/collectors/AgentSnmp.h"
#include "agent/state/AgentState.h"
#include "snmpbrowser/Record.h"

namespace agent {

void SnmpAgentDataStep(AgentState& state);

// The members of the control's record into LocalSNMPInfo by name, in the step's order; a
// member that cannot be read ends the copy there.
void CopySnmpAgentFields(AgentState& state, const snmpbrowser::Record& host);

// The interface tables, the memory size and the Compaq or else the Dell server tables.
void QueryServerMibs(AgentSnmp& client, std::string& host, std::string& community);

}  // namespace agent
