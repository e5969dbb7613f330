#pragma once
// A child process for tests that need a second program holding a file or a lock: it runs
// body, reports whether it succeeded, and keeps what it opened until Release() or the end.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport {

class Child {
 public:
  // body returns false when it could not get what the test needs; after runs once the child is
  // released, before it ends.
  explicit Child(const std::function<bool()>& body, const std::function<void()>& after = {}) {
    if (pipe(ready_) != 0 || pipe(go_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      const char ok = body() ? 'y' : 'n';
      (void)!write(ready_[1], &ok, 1);
      char c;
      (void)!read(go_[0], &c, 1);
      if (after) after();
      _exit(0);
    }
    char c = 'n';
    ok_ = read(ready_[0], &c, 1) == 1 && c == 'y';
  }
  ~Child() { Release(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool ok() const { return ok_; }
  void Release() {
    if (pid_ <= 0) return;
    (void)!write(go_[1], "x", 1);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) close(fd);
  }

 private:
  int ready_[2] = {-1, -1};
  int go_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool ok_ = false;
};

}  // namespace testsupport
