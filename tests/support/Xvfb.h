#pragma once
// For test programs on a real X display: an Xvfb server of the test's own, DISPLAY set to it and
// a QApplication on the xcb platform. Register it with testing::AddGlobalTestEnvironment.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/TestSupport.h"

namespace testsupport {

// The network namespace our server listens in (its thread's when it started), -1 before. Only
// there is the server's address its own: the abstract socket of a display number is per network
// namespace, so an Xvfb of another namespace (a container, another run's test program in a
// world of its own) takes the same number, replaces the file socket in the shared /tmp/.X11-unix
// and removes it as it ends. A client in a third namespace that has only the file would reach that
// server, or none.
inline int& DisplayNetNamespace() {
  static int fd = -1;
  return fd;
}

// Holds the calling thread in the display's network namespace for its scope, where a test
// moved it into another one: a tool started from here then reaches our server by its abstract
// socket.
class InDisplayNetNamespace {
 public:
  InDisplayNetNamespace() {
    const int display = DisplayNetNamespace();
    struct stat want {};
    struct stat now {};
    if (display < 0 || fstat(display, &want) != 0 || stat("/proc/thread-self/ns/net", &now) != 0 ||
        now.st_ino == want.st_ino)
      return;
    // Where the thread cannot move, the tool runs from here, as it would without this.
    back_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (back_ >= 0 && setns(display, CLONE_NEWNET) != 0) {
      close(back_);
      back_ = -1;
    }
  }
  ~InDisplayNetNamespace() {
    if (back_ < 0) return;
    // A thread left in the display's namespace would run the rest of the test in the wrong one.
    if (setns(back_, CLONE_NEWNET) != 0)
      ADD_FAILURE() << "cannot return to the test's network namespace";
    close(back_);
  }
  InDisplayNetNamespace(const InDisplayNetNamespace&) = delete;
  InDisplayNetNamespace& operator=(const InDisplayNetNamespace&) = delete;

 private:
  int back_ = -1;
};

// An X server of our own, and the application on it.
class XvfbEnvironment : public testing::Environment {
 public:
  // screen: WIDTHxHEIGHTxDEPTH; name: the application's name.
  XvfbEnvironment(std::string screen, std::string name)
      : screen_(std::move(screen)), name_(std::move(name)) {}
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",          "-displayfd", fd.c_str(), "-screen",  "0",
                          screen_.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    // The server ends with the test program, however that ends, and holds none of its output:
    // a test that crashes is then reported at once rather than when the runner gives up
    // waiting for the output to close.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      close(fds[0]);
      execvp("Xvfb", const_cast<char**>(argv));
      _exit(127);
    }
    close(fds[1]);
    ASSERT_GT(pid_, 0) << "Xvfb does not start";
    if (DisplayNetNamespace() < 0)
      DisplayNetNamespace() = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    std::string display;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(fds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display";
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;

    static char* args[] = {name_.data(), nullptr};
    app_ = std::make_unique<QApplication>(argc, args);
  }
  void TearDown() override {
    app_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  std::string screen_;
  std::string name_;
  pid_t pid_ = -1;
  std::unique_ptr<QApplication> app_;
};

// Lets the application's events run for that long.
inline void RunEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Lets the application's events run until done() holds, at most that long; whether it holds.
template <typename Done>
bool RunEventsUntil(Done done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A tool of the display (xdotool, import, xsetroot), run from our server's network namespace;
// its output, its exit code in *status. A tool that could not connect to the display (a server
// slow to accept on a loaded machine) has sent nothing and is run again, a few times.
inline std::string RunOnDisplay(const std::string& command, int* status) {
  std::string out;
  for (int attempt = 0; attempt < 5; ++attempt) {
    {
      InDisplayNetNamespace here;
      out = RunCommand(command + " 2>&1", status);
    }
    if (*status == 0 || out.find("Can't open display") == std::string::npos) break;
    RunEventsFor(200);
  }
  return out;
}

// The same for a tool that must succeed.
inline void RunTool(const std::string& command) {
  int status = -1;
  const std::string out = RunOnDisplay(command, &status);
  ASSERT_EQ(status, 0) << command << "\n" << out;
}

}  // namespace testsupport
