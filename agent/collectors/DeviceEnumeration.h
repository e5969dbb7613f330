#pragma once
// The device walk of the Windows 95 family, from the devices the Configuration Manager reports
// present, and the display fallback that ends the device group on every family.

#include "agent/state/AgentState.h"

namespace agent {

// Files every present device's description by its class (family WIN95 or WIN98 only).
void DeviceWalkStep(AgentState& state);
// An empty Display becomes SYSTEM.INI's display driver, else string 114.
void DisplayFallbackStep(AgentState& state);

}  // namespace agent
