#pragma once
// The running processes of this machine, read from /proc, and their end by signals.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace proc {

struct ProcessEntry {
  pid_t pid = 0;
  // The program file the process runs (a replaced file without its " (deleted)" mark); empty
  // when this process may not read it.
  std::filesystem::path program;
};

// Every process in increasing id order; `yield` (may be empty) runs between entries.
std::vector<ProcessEntry> ListProcesses(const std::function<void()>& yield = {});

// The program file of one process, as ListProcesses gives it; empty when gone or unreadable.
std::filesystem::path ProgramOf(pid_t pid);

// True while the process exists and has not ended (a zombie counts as ended).
bool ProcessAlive(pid_t pid);

// Asks the process to end (SIGTERM), waits up to `grace` for it, then kills it (SIGKILL) and
// waits as long again. True when it has ended; false when it may not be signalled (another
// user's, without the right) or outlives both. `yield` runs while waiting.
[[nodiscard]] bool EndProcess(pid_t pid, std::chrono::milliseconds grace,
                              const std::function<void()>& yield = {});

}  // namespace proc
