// Stands for the programs the updater starts and ends (manager, lumitax, Updalink2): appends
// its arguments to <program>.log beside itself. "--wait" runs until SIGTERM (logged);
// "--ignore-term" runs on through SIGTERM until killed. Both write "ready" once set up.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string g_log;

void Append(const std::string& line) {
  if (FILE* f = std::fopen(g_log.c_str(), "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

void OnTerm(int) {
  Append("SIGTERM");
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 2;
  self[n] = '\0';
  std::string exe(self);
  const std::string deleted = " (deleted)";
  if (exe.size() > deleted.size() &&
      exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
    exe.resize(exe.size() - deleted.size());
  g_log = exe + ".log";
  std::string line = "argv:";
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  Append(line);
  const bool wait = argc > 1 && std::strcmp(argv[1], "--wait") == 0;
  const bool ignore = argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0;
  if (!wait && !ignore) return 0;
  signal(SIGTERM, ignore ? SIG_IGN : OnTerm);
  Append("ready");
  for (;;) pause();
}
