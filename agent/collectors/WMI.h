#pragma once
// The agent's own WMI queries: this PC's WMI values into LocalWMIInfo when the WMI browser
// control gave none.

#include <string>

#include "agent/state/AgentState.h"

namespace agent {

// Fills state.LocalWMIInfo from the fixed list of classes; empty host, user and password mean
// this PC through the monikers. The members are not cleared first.
void GetLocalWMIInfo(AgentState& state, std::string& host, std::string& user,
                     std::string& password);

// The chassis text of a code for the key "Win32_SystemEnclosure|ChassisTypes"; otherwise, and
// for codes without a text, the code itself.
std::string ChassisTypeText(const std::string& key, const std::string& code);

// Raises LocalWMIInfo's SystemStatus to level; never lowers it.
void RaiseSystemStatus(AgentState& state, std::int16_t level);

}  // namespace agent
