#pragma once
// The processor step and the operating-system step of the collector run: the processor text
// of the local SNMP agent, and the system's name and version with the two markers that later
// steps test (OSFamily, IsWin2000OrLater), with the processor speed on the NT family.

#include "agent/state/AgentState.h"
#include "platform/sysinfo/SystemFacts.h"

namespace agent {

void ProcessorStep(AgentState& state);

// Classifies the running system's version record.
void OperatingSystemStep(AgentState& state);
// The same for a given record (its build field and, for this system, its release text).
void OperatingSystemStep(AgentState& state, const sysinfo::VersionInfo& version);

}  // namespace agent
