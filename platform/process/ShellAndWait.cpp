/*
 * Starts a program through Spawn and polls it with TryExitCode until it ends or the deadline
 * passes, giving the caller's event loop a turn before each pause. A program that outlives the
 * deadline is handed to ReapWhenEnded. The overload with string parameters only builds the
 * argument list and passes it on.
 */
#include "platform/process/ShellAndWait.h"

#include <cerrno>
#include <thread>

#include "platform/process/Spawn.h"

namespace proc {

int StartErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return 53;
    case EACCES:
      return 70;
    default:
      return 5;
  }
}

int CheckedWindowStyle(std::optional<int> style) {
  if (!style || *style < 0 || *style > 6) return 6;
  return *style;
}

int ShellAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                 std::optional<int> windowStyle, double timeoutSeconds,
                 const WaitOptions& options) {
  using Clock = std::chrono::steady_clock;
  // The clock starts before the program does, so a slow start uses up part of the time-out. A
  // negative time-out becomes 0, which still allows one pause and a second look.
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(timeoutSeconds < 0 ? 0 : timeoutSeconds));
  if (CheckedWindowStyle(windowStyle) == 5) return kStartErrorBase + 5;

  SpawnOptions spawnOptions;
  spawnOptions.workingFolder = options.workingFolder;
  const SpawnResult started = Spawn(program, args, spawnOptions);
  if (started.pid < 0) return kStartErrorBase + StartErrorNumber(started.error);

  int code = kStillActive;
  for (;;) {
    code = TryExitCode(started.pid);
    if (code != kStillActive) break;
    if (options.yield) options.yield();
    std::this_thread::sleep_for(options.poll);
    if (Clock::now() > deadline) {
      // One last look, so a program that ended during the pause is not taken as running.
      code = TryExitCode(started.pid);
      break;
    }
  }
  // No ended program can be mistaken for a running one: exit statuses stop at 255, below
  // kStillActive (259).
  if (code == kStillActive) {
    ReapWhenEnded(started.pid);
    return kStillActive;
  }
  // Someone else reaped the child (SIGCHLD ignored): its exit code is lost, which is no success.
  if (code < 0) return kStartErrorBase + 5;
  return code;
}

int ShellAndWait(const std::string& program, const std::string& parameters,
                 const std::string& /*extra*/, std::optional<int> windowStyle,
                 double timeoutSeconds, const WaitOptions& options) {
  std::vector<std::string> args;
  if (!parameters.empty()) args.push_back(parameters);
  return ShellAndWait(std::filesystem::path(program), args, windowStyle, timeoutSeconds, options);
}

}  // namespace proc
