#pragma once
// Near the end of the collector run: fills the processor, memory, chassis, model, serial
// number and BIOS slots from the decoded SMBIOS table wherever neither the local SNMP agent
// nor WMI gave a value. A field the table does not hold leaves the slot as earlier steps left
// it (an empty table never wipes what the system itself reported).

#include "agent/state/AgentState.h"

namespace agent {

void FormatCollectedValues(AgentState& state);

}  // namespace agent
