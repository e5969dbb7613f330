/*
 * Starts child processes with posix_spawn and collects their exit codes. Spawn is the base:
 * RunCapture gives it a pipe and reads the output to its end, while OpenWithDesktop joins it with
 * FindOnPath and ReapWhenEnded. A child can be reaped only once, so a started pid needs exactly
 * one waiter, be it TryExitCode polling, ReapWhenEnded or RunCapture's own wait.
 */
#include "platform/process/Spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace proc {

SpawnResult Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const SpawnOptions& options) {
  SpawnResult result;
  std::vector<char*> argv;
  std::string argv0 = program.string();
  argv.push_back(argv0.data());
  // posix_spawn wants writable char pointers, so the arguments are copied; argv points into these
  // strings, which must not change or go away before the call.
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    result.error = rc;
    return result;
  }
  // The child runs these actions in the order they are added and before it loads the program, so a
  // relative program path is looked up from the new folder.
  if (!options.workingFolder.empty()) {
    if (int rc = posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
        rc != 0) {
      posix_spawn_file_actions_destroy(&actions);
      result.error = rc;
      return result;
    }
  }
  if (options.stdinFd >= 0) {
    if (int rc = posix_spawn_file_actions_adddup2(&actions, options.stdinFd, 0); rc != 0) {
      posix_spawn_file_actions_destroy(&actions);
      result.error = rc;
      return result;
    }
  }
  if (options.stdoutFd >= 0) {
    // The duplicate loses the close-on-exec flag, so RunCapture's pipe reaches the program as
    // descriptor 1 alone.
    if (int rc = posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 1); rc != 0) {
      posix_spawn_file_actions_destroy(&actions);
      result.error = rc;
      return result;
    }
  }
  if (options.stderrToNull) {
    if (int rc = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0); rc != 0) {
      posix_spawn_file_actions_destroy(&actions);
      result.error = rc;
      return result;
    }
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling, whatever the caller ignores.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without these two flags the signal sets filled in above would have no effect.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  // glibc reports a failed exec of the child as posix_spawn's own result.
  const int rc = ::posix_spawn(&pid, argv0.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.error = rc;
    return result;
  }
  result.pid = pid;
  return result;
}

int TryExitCode(pid_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return kStillActive;
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGKILL (9) answers 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void ReapWhenEnded(pid_t pid) {
  if (pid <= 0) return;
  // The thread takes a copy of the pid and nothing else of the caller's, so it may outlive the
  // caller.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

int RunCapture(const std::filesystem::path& program, const std::vector<std::string>& args,
               std::string* output, const CaptureOptions& options) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  SpawnOptions spawn;
  spawn.stdoutFd = pipeFds[1];
  spawn.stderrToNull = options.stderrToNull;
  // The write end is closed here right after the start: while this process held it open, the read
  // below would never meet the end of the output.
  const SpawnResult r = Spawn(program, args, spawn);
  ::close(pipeFds[1]);
  if (r.pid < 0) {
    ::close(pipeFds[0]);
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + options.wait;
  char buf[4096];
  bool ended = false;
  for (;;) {
    int timeout = -1;
    if (options.wait.count() > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      // A rest below one millisecond is cut to 0 and counts as passed.
      if (left <= 0) break;
      timeout = static_cast<int>(left);
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      break;
    }
    // Output beyond the limit is still read, or the program would block on a full pipe. With a
    // limit of 1048576 and 1048000 bytes kept, 576 bytes of the next piece are added.
    if (output && output->size() < options.limit) {
      output->append(buf, std::min(static_cast<std::size_t>(n), options.limit - output->size()));
    }
  }
  ::close(pipeFds[0]);
  // Leaving the loop without the end of the output means time-out or a failed poll or read; the
  // kill makes sure the wait below returns.
  if (!ended) ::kill(r.pid, SIGKILL);
  int status = 0;
  while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::filesystem::path FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string dirs = path;
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / program;
    std::error_code ec;
    // An empty entry, as between the colons of "a::b", has end == start and is passed over.
    if (end > start && std::filesystem::is_regular_file(candidate, ec)) return candidate;
    start = end + 1;
  }
  return {};
}

int OpenWithDesktop(const std::string& target) {
  const std::filesystem::path opener = FindOnPath("xdg-open");
  if (opener.empty()) return ENOENT;
  const SpawnResult started = Spawn(opener, {target});
  if (started.pid < 0) return started.error;
  ReapWhenEnded(started.pid);
  return 0;
}

}  // namespace proc
