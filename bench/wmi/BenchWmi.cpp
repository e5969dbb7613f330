// This PC's WMI host record beside `lshw -short`, the browser's Connect (the class tree with the
// instances of all 44 categories, the record and its summary) beside `lshw -json`, the
// installed-software list beside
// `dpkg-query -W`, and the EDID report of each kernel fixture block beside `edid-decode` on the
// same file (BM_DecodeEDIDProcess adds a child process's start to ours, as the peer's figure
// holds its own), in the same run. The peers run as child processes with their output thrown
// away; the figures compare wall time per call.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wmibrowser/EDID.h"
#include "wmibrowser/WMIBrowserCore.h"
#include "wmibrowser/m_WMI.h"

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

// The peer lshw with the given output option, once per iteration.
void Lshw(benchmark::State& state, const char* option) {
  for (auto _ : state) {
    if (!Run({"lshw", option})) {
      state.SkipWithError("lshw is not installed");
      break;
    }
  }
}

void BM_LshwShort(benchmark::State& state) {
  Lshw(state, "-short");
}
BENCHMARK(BM_LshwShort)->Unit(benchmark::kMillisecond);

void BM_Connect(benchmark::State& state) {
  wmibrowser::WMIBrowserCore core;
  wmibrowser::Module().host.clear();
  for (auto _ : state) core.Connect();
  if (core.TreeModel().size() < 45) state.SkipWithError("no class tree");
  state.counters["nodes"] = static_cast<double>(core.TreeModel().size());
}
BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond);

void BM_LshwJson(benchmark::State& state) {
  Lshw(state, "-json");
}
BENCHMARK(BM_LshwJson)->Unit(benchmark::kMillisecond);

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

const char* const kModes[] = {"800x600",   "1024x768",  "1280x1024",
                              "1600x1200", "1680x1050", "1920x1080"};

std::string File(int i) {
  return std::string(LT_SOURCE_DIR)
      .append("/tests/wmibrowser/fixtures/edid/kernel-")
      .append(kModes[i])
      .append(".bin");
}

std::string HexOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

void BM_DecodeEDID(benchmark::State& state) {
  std::string monitor = "Plug and Play Monitor";
  std::string hex = HexOf(File(static_cast<int>(state.range(0))));
  std::int32_t mode = 1;
  for (auto _ : state) benchmark::DoNotOptimize(wmibrowser::DecodeEDID(monitor, hex, mode));
}
BENCHMARK(BM_DecodeEDID)->DenseRange(0, 5);

// The same report from a child process that only starts and exits (`true`), as the peer's
// figure holds its own start.
void BM_DecodeEDIDProcess(benchmark::State& state) {
  std::string monitor = "Plug and Play Monitor";
  std::string hex = HexOf(File(static_cast<int>(state.range(0))));
  std::int32_t mode = 1;
  for (auto _ : state) {
    Run({"true"});
    benchmark::DoNotOptimize(wmibrowser::DecodeEDID(monitor, hex, mode));
  }
}
BENCHMARK(BM_DecodeEDIDProcess)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_EdidDecode(benchmark::State& state) {
  const std::string file = File(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!Run({"edid-decode", "-s", file})) {
      state.SkipWithError("edid-decode is not installed");
      break;
    }
  }
}
BENCHMARK(BM_EdidDecode)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
