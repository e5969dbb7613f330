#pragma once
// The device-class step of the collector run (Windows NT line): the devices installed under
// the device setup classes, each by its driver description.

#include "agent/state/AgentState.h"

namespace agent {

void DeviceClassesStep(AgentState& state);

}  // namespace agent
