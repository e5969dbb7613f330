#pragma once
// Runs a body in a child process inside a private mount namespace (and a user namespace of its
// own when the test is not root), so that the body's mounts vanish with the child.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// The text the body returned, or nothing when the namespace could not be made or the body
// returned nothing.
inline std::optional<std::string> InMountNamespace(
    const std::function<std::optional<std::string>()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string out = "-";
    const int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (unshare(flags) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
      if (const auto text = body()) out = "+" + *text;
    }
    (void)!write(fds[1], out.data(), out.size());
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out.empty() || out[0] != '+') return std::nullopt;
  return out.substr(1);
}

}  // namespace testsupport
