// The EDID report of each fixture block beside `edid-decode` on the same file, in the same
// run. The peer runs as a child process with its output thrown away, so its figure includes
// its start; ours is the call alone, and BM_DecodeEDIDProcess adds the start of a process
// for a like-for-like pair.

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

extern char** environ;

namespace {

const char* const kModes[] = {"800x600",   "1024x768",  "1280x1024",
                              "1600x1200", "1680x1050", "1920x1080"};

std::string File(int i) {
  return std::string(LT_SOURCE_DIR) + "/tests/wmibrowser/fixtures/edid/kernel-" + kModes[i] +
         ".bin";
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
