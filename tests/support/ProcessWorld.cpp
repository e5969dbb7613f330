// Linked into a test program whose code looks processes up or ends them by name: before main the
// program moves into a PID namespace of its own, with a /proc of that namespace, so that it sees
// and can signal only the processes it started itself, into a network namespace whose loopback
// is its own, so that its servers' ports meet no other run's, and into a host name of its own
// (the machine's, until a test sets another). A small init (pid 1) reaps orphans, passes the
// test's end on and takes every leftover process of the run with it; the tests run as pid 2.
// Named network namespaces made in there are the world's own too, and so are X servers' sockets
// and compiled keymaps.

#include "tests/support/ProcessWorld.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace testsupport {

namespace {

const char* g_failure = nullptr;  // why no world could be made; null when in one
pid_t g_init = -1;                // the namespace's init, seen from outside

bool WriteText(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// A user namespace where this user is root, for a run without root.
bool MapOwnUser(uid_t uid, gid_t gid) {
  return WriteText("/proc/self/setgroups", "deny") &&
         WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
         WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

bool LoopbackUp() {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
  ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  ::close(s);
  return ok;
}

void KillInit(int) {
  if (g_init > 0) ::kill(g_init, SIGKILL);
}

// Ends this process the way the status says the test ended.
[[noreturn]] void EndAs(int status) {
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// pid 1 of the namespace: waits for the test, reaping every orphan meanwhile, and ends with
// the test's status, which the kernel follows by killing what is left in the namespace.
[[noreturn]] void RunInit(pid_t test, int statusFd) {
  int status = 0;
  for (;;) {
    int s = 0;
    const pid_t p = ::wait(&s);
    if (p == test) {
      status = s;
      break;
    }
    if (p < 0 && errno != EINTR) break;
  }
  (void)!::write(statusFd, &status, sizeof status);
  _exit(0);
}

void Enter() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  int flags = CLONE_NEWPID | CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWUTS;
  if (uid != 0) flags |= CLONE_NEWUSER;
  if (::unshare(flags) != 0) {
    g_failure = std::strerror(errno);
    return;
  }
  if (uid != 0 && !MapOwnUser(uid, gid)) {
    g_failure = "the user namespace's id maps cannot be written";
    return;
  }
  if (!LoopbackUp()) {
    g_failure = "the namespace's loopback does not come up";
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    g_failure = "pipe";
    return;
  }
  const pid_t init = ::fork();
  if (init < 0) {
    g_failure = "fork";
    return;
  }
  if (init > 0) {
    // The original process stays outside and only passes the end on.
    ::close(fds[1]);
    g_init = init;
    struct sigaction sa {};
    sa.sa_handler = KillInit;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::sigaction(sig, &sa, nullptr);
    int status = 0;
    const bool got = ::read(fds[0], &status, sizeof status) == sizeof status;
    while (::waitpid(init, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!got) {
      std::fprintf(stderr, "the test's own process namespace ended without the test's status\n");
      _exit(1);
    }
    EndAs(status);
  }
  ::close(fds[0]);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
    std::fprintf(stderr, "no /proc of the test's own: %s\n", std::strerror(errno));
    const int status = 1 << 8;
    (void)!::write(fds[1], &status, sizeof status);
    _exit(1);
  }
  // Named network namespaces live as files under /run/netns: a folder of this world's own, so
  // that names made here (they carry pid 2) meet no other run's.
  // Each folder below is made if missing (it mostly exists: EEXIST) and mounted where it can
  // be; one that cannot leaves the machine's folder shared with this world, as without a world.
  (void)::mkdir("/run/netns", 0755);
  (void)::mount("tmpfs", "/run/netns", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0755");
  // An X server started in here takes the lowest display number free in this network namespace,
  // which may be one a server of the machine holds: its socket file goes to a folder of this
  // world's own, so that it neither replaces nor, as it ends, removes the machine's.
  (void)::mkdir("/tmp/.X11-unix", 01777);
  (void)::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777");
  // It also compiles its keymap into /var/lib/xkb/server-<number>.xkm, which it reads and
  // removes at once: servers of two worlds that start together on one number would remove each
  // other's, and the one left without its keymap ends.
  (void)::mount("tmpfs", "/var/lib/xkb", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0755");
  const pid_t test = ::fork();
  if (test < 0) _exit(1);
  if (test > 0) RunInit(test, fds[1]);
  ::close(fds[1]);
}

// Before any test's static set-up, and before main parses the command line.
__attribute__((constructor(101))) void EnterBeforeMain() {
  Enter();
}

}  // namespace

bool InOwnProcessWorld() {
  return !g_failure && ::getpid() == 2;
}

std::string OwnProcessWorldMissing() {
  if (InOwnProcessWorld()) return {};
  return std::string("no process and network namespace of the test's own (") +
         (g_failure ? g_failure : "not linked in") +
         "): the test would see the machine's processes";
}

}  // namespace testsupport
