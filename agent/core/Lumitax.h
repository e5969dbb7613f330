#pragma once
// The agent's start-up: the kind of run from the command line, the settings files taken over
// from the shared folder, the start delay, the settings fetched from the server service, and
// the hand-over to the run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "agent/core/RunWindows.h"
#include "agent/state/AgentState.h"

namespace agent {

// The start delay in milliseconds for a StartDelay setting: its number of seconds (read as
// far as it is a number), rounded to the millisecond, halves to even; a negative value, or a
// count of milliseconds beyond a signed 32-bit number, is no delay.
std::int64_t StartDelayMs(const std::string& setting);

// Copies LUMITAX.INI, SOFTINFO.INI and KOVRINDE.LTX from the folder into the program's folder
// when the folder is not the program's own (as texts, without regard to case). A file that is
// missing (or is not a regular file) or cannot be copied is skipped and the old one stays.
void TakeOverSettingsFiles(AgentState& state, const std::string& folder);

// Holds the agent's instance lock (a lock file in the user's private runtime folder) while it
// lives; held() is false when another instance of the agent holds it.
class InstanceLock {
 public:
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Whether windows can be shown (an X or Wayland display, or a Qt platform, is named).
bool HasDisplay();

// A failure line of the start window's steps: three blanks, the date and time, a blank and the
// status text, then the number and the description.
void StatusFailure(const AgentState& state, int number, const std::string& description);

// The whole program after its arguments (argv[1..]): returns the exit code, 0 when the run
// delivered its result and 1 when it failed. With windows (a display) an empty command line
// hands the program over to the result viewer, and a missing folder to the error window;
// windows->KeepsRunning() then tells whether the event loop must run on.
int Main(AgentState& state, const std::vector<std::string>& args, RunWindows* windows = nullptr);

}  // namespace agent
