// Run by the display test: in a process world of its own (ProcessWorld.cpp linked in), an Xvfb
// on the display number given, started until it is ready and then ended. Exits 0 when the
// server came up.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int fds[2];
  if (pipe(fds) != 0) return 1;
  const std::string fd = std::to_string(fds[1]);
  const pid_t x = fork();
  if (x == 0) {
    // Quiet where it can be; a server that talks still comes up.
    const int null = open("/dev/null", O_RDWR);
    (void)dup2(null, 0);
    (void)dup2(null, 1);
    (void)dup2(null, 2);
    close(fds[0]);
    execlp("Xvfb", "Xvfb", argv[1], "-displayfd", fd.c_str(), "-screen", "0", "320x200x24",
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (x < 0) return 1;
  // Xvfb writes the number once it listens.
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  const bool up = poll(&p, 1, 30000) == 1 && read(fds[0], &c, 1) == 1;
  // The caller's bounded wait on this world ends the server with it should it not end here.
  const bool ended = kill(x, SIGTERM) == 0 && waitpid(x, nullptr, 0) == x;
  return up && ended ? 0 : 1;
}
