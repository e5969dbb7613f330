#include "platform/process/Spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace proc {

SpawnResult Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const SpawnOptions& options) {
  SpawnResult result;
  std::vector<char*> argv;
  std::string argv0 = program.string();
  argv.push_back(argv0.data());
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    result.error = rc;
    return result;
  }
  if (!options.workingFolder.empty()) {
    if (int rc = posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
        rc != 0) {
      posix_spawn_file_actions_destroy(&actions);
      result.error = rc;
      return result;
    }
  }
  if (options.stdoutFd >= 0) {
    if (int rc = posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 1); rc != 0) {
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
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void ReapWhenEnded(pid_t pid) {
  if (pid <= 0) return;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace proc
