// The display tools of a test that moved into a network namespace of its own still reach the
// test's own server, even where an Xvfb of another namespace took the same display number and
// so owns, and then removes, the socket file in /tmp/.X11-unix; and an Xvfb of a test program's
// own process world leaves the machine's socket files alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/support/Waits.h"
#include "tests/support/Xvfb.h"

namespace {

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("333x222x24", "lt-own-display"));

ino_t SocketFile(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

// Our server's size as a tool run from here sees it.
void ExpectOurServer() {
  int status = -1;
  const std::string out = testsupport::RunOnDisplay("xdotool getdisplaygeometry", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "333 222\n");
  testsupport::RunTool("xdotool mousemove 7 9");
  EXPECT_EQ(testsupport::RunOnDisplay("xdotool getmouselocation --shell", &status).substr(0, 8),
            "X=7\nY=9\n");
}

TEST(own_display, ToolsFromAnotherNetworkNamespaceReachTheTestsOwnServer) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  const std::string display = std::getenv("DISPLAY");
  const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
  const ino_t ours = SocketFile(socket);
  ASSERT_NE(ours, 0u) << socket;
  testsupport::ScopedNetNamespace ns("owndisp");
  if (!ns.ok()) GTEST_SKIP() << "network namespaces not permitted";

  // Another network namespace's server on our number, as a container or another run starts one.
  const pid_t parent = getpid();
  const pid_t other = fork();
  if (other == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    execlp("unshare", "unshare", "--net", "Xvfb", display.c_str(), "-screen", "0", "640x480x24",
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(other, 0);
  const bool replaced = testsupport::RunEventsUntil(
      [&] {
        const ino_t now = SocketFile(socket);
        return now != 0 && now != ours;
      },
      30000);
  if (!replaced) (void)testsupport::EndedWithin(other, 0);  // kills and reaps it
  ASSERT_TRUE(replaced) << "the other server did not take " << socket;

  const bool entered = ns.Enter();
  if (!entered) (void)testsupport::EndedWithin(other, 0);  // kills and reaps it
  ASSERT_TRUE(entered);
  {
    SCOPED_TRACE("while the other server holds the socket file");
    ExpectOurServer();
  }
  EXPECT_EQ(kill(other, SIGTERM), 0);
  EXPECT_TRUE(testsupport::EndedWithin(other, 30));
  ASSERT_EQ(SocketFile(socket), 0u) << "the other server left " << socket;
  {
    SCOPED_TRACE("after the other server removed it");
    ExpectOurServer();
  }
}

// An Xvfb of the machine's network namespace on a display number of its choosing; its pid, or
// -1 when it gave no number.
pid_t MachineXvfb(std::string* display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string fd = std::to_string(fds[1]);
  const pid_t parent = getpid();
  const pid_t x = fork();
  if (x == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    close(fds[0]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "444x333x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char c;
  *display = ":";
  while (poll(&p, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') *display += c;
  close(fds[0]);
  if (display->size() > 1) return x;
  (void)testsupport::EndedWithin(x, 0);  // kills and reaps it
  return -1;
}

// A test program in a world of its own finds the lowest display number free there, which a
// server of the machine may hold: the world's server comes and goes without touching its file.
TEST(own_display, AServerOfAProcessWorldLeavesTheMachinesSocketFileAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "namespaces need root";
  std::string display;
  const pid_t machine = MachineXvfb(&display);
  ASSERT_GT(machine, 0) << "Xvfb gave no display";
  const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
  const ino_t file = SocketFile(socket);
  EXPECT_NE(file, 0u) << socket;
  int status = -1;
  std::string world = LT_WORLD_XVFB;
  world.append(" ").append(display).append(" 2>&1");
  const std::string out = testsupport::RunCommand(world, &status);
  EXPECT_EQ(status, 0) << "no server in the world on " << display << ": " << out;
  EXPECT_EQ(SocketFile(socket), file) << socket;
  {
    testsupport::ScopedNetNamespace ns("owndisp2");
    if (ns.ok() && ns.Enter()) {
      // From another namespace only the file leads to the machine's server.
      EXPECT_EQ(testsupport::RunCommand("DISPLAY=" + display + " xdotool getdisplaygeometry 2>&1",
                                        &status),
                "444 333\n");
    } else {
      ADD_FAILURE() << "no network namespace";
    }
  }
  EXPECT_EQ(kill(machine, SIGTERM), 0);
  EXPECT_TRUE(testsupport::EndedWithin(machine, 30));
}

// Test programs of their own worlds started at once all take the same number, the lowest free
// in their own network namespaces: every one's server comes up.
TEST(own_display, ServersOfWorldsStartedTogetherOnOneNumberAllComeUp) {
  if (geteuid() != 0) GTEST_SKIP() << "namespaces need root";
  constexpr int kRounds = 10, kAtOnce = 8;
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    pid_t worlds[kAtOnce];
    for (pid_t& w : worlds) {
      w = fork();
      if (w == 0) {
        const int null = open("/dev/null", O_RDWR);
        // Quiet where it can be; the test reads only the exit status.
        (void)dup2(null, 1);
        (void)dup2(null, 2);
        execl(LT_WORLD_XVFB, LT_WORLD_XVFB, ":0", static_cast<char*>(nullptr));
        _exit(127);
      }
    }
    for (pid_t w : worlds) {
      int status = -1;
      if (w <= 0 || !testsupport::EndedWithin(w, 60, &status) || !WIFEXITED(status) ||
          WEXITSTATUS(status) != 0)
        ++failed;
    }
  }
  EXPECT_EQ(failed, 0) << "of " << kRounds * kAtOnce;
}

}  // namespace
