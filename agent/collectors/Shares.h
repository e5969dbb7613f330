#pragma once
// The share step and the closing merge of the collector run: the PC's shared folders into
// Info slot 41, then the values the WMI and SNMP steps kept moved into the Info slots by fixed
// rules of precedence.

#include <cstdint>
#include <string>

#include "agent/state/AgentState.h"

namespace agent {

// Appends ";name (Path: path)" to list for each share of the server, in the order the
// enumeration returns them. The number of shares read plus 1; 1 when the enumeration fails.
std::int32_t GetShares(const std::string& server, std::string& list);

// Step 22: on the NT family the enumeration of this computer (with progress text 127), on
// Windows 95 and 98 the LanMan registry key.
void SharesStep(AgentState& state);

// Step 23: LocalWMIInfo and LocalSNMPInfo into the Info slots, the portable chassis, the
// greater system status and the WMI status messages.
void ClosingMergeStep(AgentState& state);

}  // namespace agent
