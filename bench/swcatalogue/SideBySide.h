#pragma once
// The frame of the software benches: a units file made once, then our side and the sqlite3
// shell each in a process of its own, so that each peak resident memory is its own side's.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace benchside {

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs the shell on a script written beside the file.
inline int RunShell(const std::string& path, const std::string& sql) {
  const std::filesystem::path script = std::filesystem::path(path).replace_extension(".sql");
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(sql.c_str(), f);
    std::fclose(f);
  }
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(("sqlite3 -bail '" + path + "' < '" + script.string() + "'").c_str());
  std::printf("sqlite3 shell: %.3f s\n", Seconds(start));
  return rc == 0 ? 0 : 1;
}

// Runs one side in a child process; its peak resident memory in MB.
inline double Side(const char* self, const char* side, const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(self, self, side, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss / 1024.0;
}

// main: "--ours path" and "--shell path" run one side; otherwise [units] makes the file and
// runs both.
inline int Main(int argc, char** argv, const std::string& name,
                const std::function<void(const std::string&, int)>& generate,
                const std::function<int(const std::string&)>& ours,
                const std::function<int(const std::string&)>& shell) {
  if (argc == 3 && std::string(argv[1]) == "--ours") return ours(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--shell") {
    // The shell's own memory: measured as the grandchild through this process.
    const int rc = shell(argv[2]);
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("sqlite3 shell peak %.1f MB\n", usage.ru_maxrss / 1024.0);
    return rc;
  }
  const int units = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / (name + "." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "units.db").string();
  generate(path, units);
  std::fflush(stdout);
  std::printf("ours peak %.1f MB\n", Side(argv[0], "--ours", path));
  std::fflush(stdout);
  Side(argv[0], "--shell", path);
  std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace benchside
