// The software search's walk over a generated tree of 10 000 folders, beside find -xdev with
// the same name patterns (without regard to case), in the same run. Both must find the same
// files.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "agent/collectors/SoftInfo.h"

namespace {

namespace fs = std::filesystem;

// 10 x 10 x 100 folders, each with two files; every 50th folder holds a program file.
struct Tree {
  Tree() {
    char tmpl[] = "/tmp/lt-bench-scan-XXXXXX";
    root = mkdtemp(tmpl);
    int n = 0;
    for (int a = 0; a < 10; ++a) {
      for (int b = 0; b < 10; ++b) {
        for (int c = 0; c < 100; ++c, ++n) {
          const fs::path d = root / ("a" + std::to_string(a)) / ("b" + std::to_string(b)) /
                             ("c" + std::to_string(c));
          fs::create_directories(d);
          std::ofstream(d / "readme.txt") << "x";
          std::ofstream(d / "data.bin") << "x";
          if (n % 50 == 0) std::ofstream(d / (n % 100 == 0 ? "LUMITAX" : "tool.EXE")) << "x";
        }
      }
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};
Tree& Work() {
  static Tree t;
  return t;
}

constexpr int kExpected = 200;  // 100 of each pattern

void BM_ScanFolder(benchmark::State& state) {
  agent::AgentState s;
  for (auto _ : state) {
    s.SoftInfo.ProgramNames = {"lumitax", "*.exe"};
    s.SoftInfo.SearchRunning = true;
    s.Form5.lstFoundFiles.clear();
    agent::ScanFolder(s, Work().root.string());
    if (static_cast<int>(s.Form5.lstFoundFiles.size()) != kExpected) {
      state.SkipWithError("ScanFolder found another number of files");
      return;
    }
  }
  state.counters["folders"] = 10111;
}

void BM_FindXdevIname(benchmark::State& state) {
  const std::string command =
      "find '" + Work().root.string() + "' -xdev \\( -iname lumitax -o -iname '*.exe' \\) | wc -l";
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    int count = 0;
    if (!p || std::fscanf(p, "%d", &count) != 1) count = -1;
    if (p) pclose(p);
    if (count != kExpected) {
      state.SkipWithError("find found another number of files");
      return;
    }
  }
}

BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FindXdevIname)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the walk lets the event loop run, as in the agent
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Work();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
