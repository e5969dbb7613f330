#pragma once
// The collector run: one fixed sequence of steps that fills the information array and the
// agent's records about this PC. Each step runs under its own guard: a step that fails is
// recorded in CollectorErrors and the run goes on with the next one.

#include <string>

#include "agent/state/AgentState.h"

namespace agent {

// What a progress step does besides showing its text.
enum ProgressFlags : unsigned {
  kBar = 1,    // raise the progress bar (when the progress display is active)
  kLog = 2,    // write the status text to the log in debug runs
  kYield = 4,  // let pending events run
};

// The progress display is active when the command line is empty or ShowLogo is not "0".
bool ProgressActive(const AgentState& state);

// One progress step: the bar, the status text (string id of the agent's table; 0 keeps the
// text shown), the debug log line and the yield, as flags say, in that order.
void ProgressStep(AgentState& state, int stringId, unsigned flags);

// The run. It never fails towards its caller.
void GetInfo(AgentState& state);

// Runs one step under the guard: a failure is added to CollectorErrors ("name: what"), and
// logged in debug runs.
void GuardedStep(AgentState& state, const char* name, void (*body)(AgentState&));

// The text of an element of the information array: "" for Empty and Null.
std::string InfoText(const AgentState& state, int index);
// The text of a variant: "" for Empty and Null.
std::string VariantText(const dat::Variant& value);

}  // namespace agent
