#pragma once
// Start a program and wait for it to end, up to a time-out, letting the caller's event loop run
// between polls.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace proc {

// A failed start answers its error number (StartErrorNumber) plus this base.
inline constexpr int kStartErrorBase = -2147221504;

// The error number of a failed start: 53 (file not found) for ENOENT, 70 (permission denied)
// for EACCES, 5 (invalid call) for anything else.
int StartErrorNumber(int errnoValue);

// The window style as started: a missing style, or one below 0 or above 6, becomes 6. Style 5
// is no valid style; starting with it fails with error 5.
int CheckedWindowStyle(std::optional<int> style);

struct WaitOptions {
  std::function<void()> yield;          // one turn of the event loop; may be empty
  std::chrono::milliseconds poll{100};  // the pause between two polls
  std::filesystem::path workingFolder;  // empty keeps the caller's
};

// Starts `program` with `args` as its arguments and waits until it ends or `timeoutSeconds`
// (on the monotonic clock) have passed. Returns the exit code, kStillActive (259) when the
// time-out passed first (the program runs on and is reaped when it ends), or a start error
// (kStartErrorBase + StartErrorNumber). A failure never answers 0. The window style is checked
// only: programs here have no window to show.
[[nodiscard]] int ShellAndWait(const std::filesystem::path& program,
                               const std::vector<std::string>& args, std::optional<int> windowStyle,
                               double timeoutSeconds, const WaitOptions& options = {});

// The companion programs' form: the parameters are one argument when not empty; `extra` is
// accepted and ignored.
[[nodiscard]] int ShellAndWait(const std::string& program, const std::string& parameters,
                               const std::string& extra, std::optional<int> windowStyle,
                               double timeoutSeconds, const WaitOptions& options = {});

}  // namespace proc
