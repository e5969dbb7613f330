#pragma once
// The viewer's printout of its hardware list: the unit sheet with the agent's title and footer
// on the printer and copies the print dialog chose. A failure shows the printer box.

#include <vector>

#include "agent/core/HardwareList.h"
#include "agent/state/AgentState.h"
#include "common/ui/PrintDialog.h"
#include "common/ui/Prompt.h"

namespace agentforms {

// 0, or the printer's error number after the box of string 305 was shown.
int Utskrift(agent::AgentState& state, const std::vector<agent::ListRow>& rows,
             const ui::PrintChoice& choice, ui::Prompt& prompt, const std::string& title);

}  // namespace agentforms
