#pragma once
// Starting programs without a shell: an argument vector goes straight to the program, so no
// text of the caller's can turn into a second command.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace proc {

// The exit code read while a program still runs (the platform's still-active code).
inline constexpr int kStillActive = 259;

struct SpawnOptions {
  // The started program's working folder; empty keeps the caller's.
  std::filesystem::path workingFolder;
  // When not -1, the program's standard input comes from this descriptor.
  int stdinFd = -1;
  // When not -1, the program's standard output goes to this descriptor.
  int stdoutFd = -1;
  // The program's error output goes to /dev/null.
  bool stderrToNull = false;
};

struct [[nodiscard]] SpawnResult {
  pid_t pid = -1;  // the started process, -1 when the start failed
  int error = 0;   // errno of the failed start (ENOENT, EACCES, ...), 0 on success
};

// Starts `program` (a path; no search of PATH) with `args` as argv[1..], the caller's
// environment and open standard streams. Failures of the program's own start (missing file, no
// execute permission, bad working folder) are reported here as errno, never as an exit code.
SpawnResult Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const SpawnOptions& options = {});

// The program on PATH as the shell would find it (the first regular file of that name); empty
// when there is none.
std::filesystem::path FindOnPath(const std::string& program);

// The exit code of a started process when it has ended (and it is then reaped), else
// kStillActive. A process ended by a signal answers 128 + the signal's number; -1 when `pid` is
// no child of this process (already reaped, or never started).
int TryExitCode(pid_t pid);

// Hands the process to a background waiter that reaps it whenever it ends, so a program left
// running leaves no zombie behind. The caller must not wait for it afterwards.
void ReapWhenEnded(pid_t pid);

// Hands a file or address to the desktop's opener (xdg-open found on PATH) as its one
// argument, with no shell between, and reaps the opener whenever it ends: 0, or the errno of
// the failed start (ENOENT when there is no opener).
[[nodiscard]] int OpenWithDesktop(const std::string& target);

struct CaptureOptions {
  std::chrono::milliseconds wait{0};  // above 0: the program is killed once this has passed
  std::size_t limit = 1 << 20;        // output kept; the rest is read and dropped
  bool stderrToNull = false;
};

// Runs `program` with `args`, reads its standard output into *output until it ends and reaps
// it. Its exit code (128 + the signal's number when a signal ended it), or -1 when it could
// not start or was killed after the wait.
[[nodiscard]] int RunCapture(const std::filesystem::path& program,
                             const std::vector<std::string>& args, std::string* output,
                             const CaptureOptions& options = {});

}  // namespace proc
