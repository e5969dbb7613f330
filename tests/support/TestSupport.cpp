/*
 * Gives the tests temporary folders, scoped environment changes, whole-file access, shell commands
 * and waits with a time limit. The waits poll against the steady clock, so a change of the system
 * time neither shortens nor stretches them. The two process waits act on the caller's own children
 * and reap one they find ended, so a later waitpid for it fails.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/Waits.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace testsupport {

TempDir::TempDir() {
  // mkdtemp overwrites the six X characters in place, so the template must be a writable string
  // and the path is taken only afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "lt-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of a destructor,
  // which would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  // hadOld_ tells an unset variable from one set but empty. The value is copied because setenv may
  // invalidate getenv's pointer.
  hadOld_ = old != nullptr;
  if (old) old_ = old;
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (hadOld_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WaitForFileText(const std::filesystem::path& p, std::string_view text, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (ReadFile(p).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool EndedWithin(pid_t pid, int seconds, int* status) {
  // waitpid and kill take 0 and -1 as groups of processes: a failed fork's -1 could end up as
  // kill(-1, SIGKILL).
  if (pid <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t r = ::waitpid(pid, status, WNOHANG);
    // An error other than EINTR, such as ECHILD for a child already reaped, gives false without
    // killing.
    if (r == pid || (r < 0 && errno != EINTR)) return r == pid;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return false;
}

bool StoppedWithin(pid_t pid, int seconds) {
  if (pid <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (r == pid) return WIFSTOPPED(status);
    if (r < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path SourceDir() {
  const char* v = std::getenv("LT_SOURCE_DIR");
  return v ? v : ".";
}

std::filesystem::path BinaryDir() {
  const char* v = std::getenv("LT_BINARY_DIR");
  return v ? v : ".";
}

std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  // A shell ended by a signal has no exit code and gives -1, as a failed popen does.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::filesystem::path ArtifactsDir() {
  const char* binary = std::getenv("LT_BINARY_DIR");
  const std::filesystem::path dir =
      (binary != nullptr ? std::filesystem::path(binary) : std::filesystem::temp_directory_path()) /
      "test-artifacts";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace testsupport
