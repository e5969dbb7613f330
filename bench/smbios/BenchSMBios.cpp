// Decoding a 64 KB structure table 1000 times, beside the independent decoder
// (`dmidecode --from-dump`, one process per run) on the same bytes as many times.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/smbios/m_SMBiosBios.h"
#include "common/ui/KeyedTree.h"
#include "tests/common/smbios/SMBiosFixture.h"

extern char** environ;

namespace {

constexpr int kRuns = 1000;

// The structures of the full 2.6 fixture, repeated with a long unreferenced string each,
// until the table is just under 64 KB and holds fewer than 100 structures, so that both
// decoders read every structure of it.
smbiosfixture::Table LargeTable() {
  // Structure 0 goes in once and the others are repeated in turn, so the fixture must hold at
  // least two structures: with one, the loop's modulus would be zero.
  const auto fixture = smbiosfixture::LoadFixture(std::filesystem::path(LT_SOURCE_DIR) /
                                                  "tests/common/smbios/fixtures/all-types-2.6.smb");
  smbiosfixture::Table t;
  t.Version(fixture.major(), fixture.minor());
  const auto& all = fixture.structures();
  t.Add(all[0].type, all[0].fields, all[0].strings);
  // The step runs through 1..size-1 and back to 1, never to 0: with 5 structures i goes 1, 2, 3,
  // 4, 1. It stops at 98, and with the one more that the reports count this makes 99, under the
  // 100.
  for (std::size_t i = 1; t.structures().size() < 98; i = i % (all.size() - 1) + 1) {
    auto strings = all[i].strings;
    // Appended last, so the numbers by which the fields refer to the earlier strings stay right.
    // The 97 strings alone take 97 * 661 = 64 117 bytes with their terminators, close to the limit
    // of 65 535.
    strings.emplace_back(660, 'a' + static_cast<char>(i % 26));
    t.Add(all[i].type, all[i].fields, strings);
  }
  // Drops the last structure by building the table again from the others, until it fits in 65 535
  // bytes.
  while (t.Bytes().size() > 0xFFFF) {
    auto last = t.structures().back();
    smbiosfixture::Table shorter;
    shorter.Version(fixture.major(), fixture.minor());
    for (std::size_t i = 0; i + 1 < t.structures().size(); ++i)
      shorter.Add(t.structures()[i].type, t.structures()[i].fields, t.structures()[i].strings);
    t = shorter;
  }
  return t;
}

const smbiosfixture::Table& Large() {
  static const smbiosfixture::Table t = LargeTable();
  return t;
}

void BM_DecodeTable(benchmark::State& state) {
  const std::string stored = Large().StoredText();
  auto decoder = std::make_unique<smbios::SMBiosDecoder>();
  for (auto _ : state) {
    std::string text = stored;
    // The decoder is reused, so each run first clears what the previous one left. The copy of the
    // text and this reset are part of the measured time.
    decoder->ResetSMBiosFields();
    decoder->ParseSMBiosText(text);
    benchmark::DoNotOptimize(decoder->Processor[0].Count);
  }
  // The rate is over the binary table, not over the stored text that is parsed, which has its own
  // length.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Large().Bytes().size()));
  state.counters["structures"] = static_cast<double>(Large().structures().size() + 1);
}
BENCHMARK(BM_DecodeTable)->Iterations(kRuns)->Unit(benchmark::kMicrosecond);

void BM_DecodeTableAndFillTree(benchmark::State& state) {
  const std::string stored = Large().StoredText();
  auto decoder = std::make_unique<smbios::SMBiosDecoder>();
  for (auto _ : state) {
    std::string text = stored;
    decoder->ResetSMBiosFields();
    decoder->ParseSMBiosText(text);
    // A new tree for each run, so the time also includes building and destroying it.
    ui::MemoryTree tree;
    decoder->FillSMBiosTree(tree);
    benchmark::DoNotOptimize(tree.size());
  }
}
BENCHMARK(BM_DecodeTableAndFillTree)->Iterations(kRuns)->Unit(benchmark::kMicrosecond);

void BM_DmidecodeFromDump(benchmark::State& state) {
  const auto dump = std::filesystem::temp_directory_path() /
                    ("bench_smbios_" + std::to_string(getpid()) + ".bin");
  // The temporary stream is closed at the end of this statement, so the dump is complete on disk
  // before the first process starts.
  std::ofstream(dump, std::ios::binary) << Large().Dump();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string path = dump.string();
  char arg0[] = "dmidecode";
  char arg1[] = "--from-dump";
  char* argv[] = {arg0, arg1, path.data(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    int status = 0;
    // The order matters: after a failed spawn pid is not set, and the short circuit keeps waitpid
    // from using it. The exit code is read only once the process is known to have exited normally.
    if (posix_spawnp(&pid, "dmidecode", &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("dmidecode --from-dump failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  std::filesystem::remove(dump);
}
BENCHMARK(BM_DmidecodeFromDump)->Iterations(kRuns)->Unit(benchmark::kMicrosecond);

// Shows the runs as usual and keeps their times for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the real time, as the child's work does not show in this process's CPU time. The value
  // is per iteration in the benchmark's own unit; both sides of the ratio use microseconds.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  // The library adds the fixed iteration count to the name, as in
  // "BM_DecodeTable/iterations:1000". Asking for the slash keeps BM_DecodeTable from also finding
  // BM_DecodeTableAndFillTree. A benchmark that did not run, for example because of a filter,
  // gives 0, and main then prints no ratio.
  double Time(const std::string& prefix) const {
    for (const auto& [name, t] : times_) {
      if (name.rfind(prefix + "/", 0) == 0 || name == prefix) return t;
    }
    return 0;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Time("BM_DecodeTable");
  const double other = reporter.Time("BM_DmidecodeFromDump");
  std::printf("table: %zu bytes, %zu structures; %d runs each\n", Large().Bytes().size(),
              Large().structures().size() + 1, kRuns);
  if (ours > 0 && other > 0)
    std::printf("dmidecode --from-dump / decoder, time per run: %.1f\n", other / ours);
  benchmark::Shutdown();
  return 0;
}
