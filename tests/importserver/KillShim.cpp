// Preloaded into the import server by the kill test: the process kills itself with SIGKILL on
// the n-th call (LT_KILL_AT_CALL) of the calls that commit a database or delete a file, before
// the call runs, so a test can stop a run at each step of a commit and its deletions. With
// LT_FAIL_REMOVE set, remove() of a path ending in its text fails with EACCES instead, and so
// does renameat2() from such a path (the import claims a file by a rename before it removes it;
// both need the folder's write permission). With LT_STOP_AT_DAT_OPEN=n, the n-th open() of a
// path ending in .DAT stops the process (SIGSTOP) before it runs: a test that waits for the stop
// knows the run is past its first files and short of its end, signals it, and lets it go on.
// With LT_STOP_AT_SLEEP=n the n-th nanosleep() stops it the same way: the run's only sleeps are
// the steps of its waits for another's lock, so a stop there is a stop within such a wait.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// The n-th call counted sends the process a signal, n from an environment variable (unset or
// 0: never). A signal that cannot be sent leaves the run going, which the test sees as a run
// that was not stopped where it asked.
class NthCall {
 public:
  NthCall(const char* variable, int signal) : signal_(signal) {
    const char* v = std::getenv(variable);
    target_ = v ? std::atol(v) : 0L;
  }
  void Hit() {
    if (target_ > 0 && ++count_ == target_) (void)kill(getpid(), signal_);
  }

 private:
  std::atomic<long> count_{0};
  long target_ = 0;
  int signal_;
};

void Count() {
  static NthCall killAt("LT_KILL_AT_CALL", SIGKILL);
  killAt.Hit();
}

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool FailsRemove(const char* path) {
  static const char* suffix = std::getenv("LT_FAIL_REMOVE");
  if (suffix == nullptr || *suffix == '\0') return false;
  const std::size_t n = std::strlen(path), m = std::strlen(suffix);
  return n >= m && std::strcmp(path + n - m, suffix) == 0;
}

void StopAtDatOpen(const char* path) {
  static NthCall stop("LT_STOP_AT_DAT_OPEN", SIGSTOP);
  if (path == nullptr) return;
  const std::size_t n = std::strlen(path);
  if (n >= 4 && std::strcmp(path + n - 4, ".DAT") == 0) stop.Hit();
}

using OpenFn = int (*)(const char*, int, ...);

int OpenThrough(OpenFn next, const char* path, int flags, va_list ap) {
  const mode_t mode =
      ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) ? va_arg(ap, mode_t) : 0;
  StopAtDatOpen(path);
  return next(path, flags, mode);
}

}  // namespace

extern "C" int nanosleep(const struct timespec* wait, struct timespec* rest) {
  static auto next = Next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
  static NthCall stop("LT_STOP_AT_SLEEP", SIGSTOP);
  stop.Hit();
  return next(wait, rest);
}

extern "C" int open(const char* path, int flags, ...) {
  static auto next = Next<OpenFn>("open");
  va_list ap;
  va_start(ap, flags);
  const int fd = OpenThrough(next, path, flags, ap);
  va_end(ap);
  return fd;
}

// One function on 64-bit glibc, but a program may call either name.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

extern "C" int remove(const char* path) {
  static auto next = Next<int (*)(const char*)>("remove");
  Count();
  if (FailsRemove(path)) {
    errno = EACCES;
    return -1;
  }
  return next(path);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to,
                         unsigned int flags) {
  static auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  Count();
  if (FailsRemove(from)) {
    errno = EACCES;
    return -1;
  }
  return next(fromDir, from, toDir, to, flags);
}

extern "C" int unlink(const char* path) {
  static auto next = Next<int (*)(const char*)>("unlink");
  Count();
  return next(path);
}

extern "C" int fsync(int fd) {
  static auto next = Next<int (*)(int)>("fsync");
  Count();
  return next(fd);
}

extern "C" int fdatasync(int fd) {
  static auto next = Next<int (*)(int)>("fdatasync");
  Count();
  return next(fd);
}
