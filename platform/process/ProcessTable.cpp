/*
 * Reads the process table out of /proc and ends processes by signal. ListProcesses collects the
 * numeric folder names and pairs each with the target of its exe link through ProgramOf;
 * EndProcess signals a process and lets WaitEnded poll ProcessAlive until it is gone. Nothing is
 * cached, so a listed process may have ended before its entry is used.
 */
#include "platform/process/ProcessTable.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <thread>

namespace proc {

namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

bool AllDigits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// The state letter of /proc/<pid>/stat: the field after the command's closing parenthesis.
char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The command may itself hold spaces and ")", so the last ")" counts: in "12 (a) b) S 1" the
  // state is the S two characters after it.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return 0;
  return line[close + 2];
}

bool WaitEnded(pid_t pid, std::chrono::milliseconds wait, const std::function<void()>& yield) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (ProcessAlive(pid)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (yield) yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

std::filesystem::path ProgramOf(pid_t pid) {
  char buf[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  if (path.size() > kDeletedMark.size() &&
      path.compare(path.size() - kDeletedMark.size(), kDeletedMark.size(), kDeletedMark) == 0)
    path.resize(path.size() - kDeletedMark.size());
  return path;
}

std::vector<ProcessEntry> ListProcesses(const std::function<void()>& yield) {
  std::vector<pid_t> ids;
  if (DIR* dir = ::opendir("/proc")) {
    while (const dirent* e = ::readdir(dir))
      if (AllDigits(e->d_name)) ids.push_back(static_cast<pid_t>(std::stol(e->d_name)));
    ::closedir(dir);
  }
  std::sort(ids.begin(), ids.end());
  std::vector<ProcessEntry> out;
  out.reserve(ids.size());
  for (pid_t id : ids) {
    if (yield) yield();
    out.push_back({id, ProgramOf(id)});
  }
  return out;
}

bool ProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  // Only ESRCH means gone: EPERM comes from a process that exists but belongs to another user, so
  // its state is still read.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  const char state = StateOf(pid);
  return state != 0 && state != 'Z' && state != 'X';
}

bool EndProcess(pid_t pid, std::chrono::milliseconds grace, const std::function<void()>& yield) {
  if (pid <= 0 || !ProcessAlive(pid)) return false;
  if (::kill(pid, SIGTERM) != 0) return false;
  if (WaitEnded(pid, grace, yield)) return true;
  // ESRCH here means the process ended after the last poll, which the wait below then confirms.
  if (::kill(pid, SIGKILL) != 0 && errno != ESRCH) return false;
  return WaitEnded(pid, grace, yield);
}

}  // namespace proc
