#pragma once
// The video, serial-port and SCSI steps of the collector run (Windows NT line), from the
// registry's hardware maps.

#include "agent/state/AgentState.h"

namespace agent {

void VideoStep(AgentState& state);
void SerialPortStep(AgentState& state);
void ScsiStep(AgentState& state);
// The three in the run's order, on the NT family only.
void VideoSerialScsiStep(AgentState& state);

}  // namespace agent
