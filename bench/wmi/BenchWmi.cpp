// This PC's WMI host record beside `lshw -short`, and the installed-software list beside
// `dpkg-query -W`, in the same run. The peers run as child processes with their output thrown
// away; the figures compare wall time per call.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "wmibrowser/WMIBrowserCore.h"

extern char** environ;

namespace {

// Runs a program with its output to /dev/null; false when it cannot be run.
bool Run(std::vector<std::string> argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status);
}

void BM_GetHostWMIInfo(benchmark::State& state) {
  wmibrowser::WMIBrowserCore core;
  std::string password;
  bool res = false;
  for (auto _ : state) {
    com::WMIInfo info = core.GetHostWMIInfo("", "", password, res);
    benchmark::DoNotOptimize(info);
  }
  if (!res) state.SkipWithError("no answer");
}
BENCHMARK(BM_GetHostWMIInfo)->Unit(benchmark::kMillisecond);

void BM_LshwShort(benchmark::State& state) {
  for (auto _ : state) {
    if (!Run({"lshw", "-short"})) {
      state.SkipWithError("lshw is not installed");
      break;
    }
  }
}
BENCHMARK(BM_LshwShort)->Unit(benchmark::kMillisecond);

void BM_GetInstalledSoftware(benchmark::State& state) {
  wmibrowser::WMIBrowserCore core;
  std::string password;
  bool res = false;
  for (auto _ : state) {
    std::string list = core.GetInstalledSoftware("", "", password, res);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_GetInstalledSoftware)->Unit(benchmark::kMillisecond);

void BM_DpkgQuery(benchmark::State& state) {
  for (auto _ : state) {
    if (!Run({"dpkg-query", "-W"})) {
      state.SkipWithError("dpkg-query cannot be run");
      break;
    }
  }
}
BENCHMARK(BM_DpkgQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
