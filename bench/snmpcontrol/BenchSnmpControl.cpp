// The browser control: AddHost of a test snmpd with a small device knowledge walking the
// interface table and the running programs, timed beside the reference client's walks of the
// same subtrees; and the tree text of 5 000 nodes written and read back.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "snmpbrowser/control/SNMPBrowser.h"
#include "tests/snmpbrowser/BrowserDouble.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

// Times the browser control's AddHost against an snmpd started for the run, then snmpwalk
// processes reading three subtrees of the same daemon, and last the tree text in both directions.
// The knowledge class adds a walk of the running programs' names to what its base walks, and one
// object of it lives through the whole AddHost loop. The tree benches need no daemon: FillTree
// builds the nodes, GetDataFile writes them and OpenFile reads them back.
class ProcessWalk : public snmptest::BrowserDouble {
 public:
  void WalkVendorSections(std::string& host, std::string& community) override {
    BrowserDouble::WalkVendorSections(host, community);
    std::string root = "1.3.6.1.2.1.25.4.2.1.2.";
    snmpbrowser::SnmpWalk(host, community, "1.3.6.1.2.1.25.4.2.1.2", root, "Processes");
  }
};

void BM_AddHostBesideSnmpwalk(benchmark::State& state) {
  if (!snmptest::HaveProgram("snmpd") || !snmptest::HaveProgram("snmpwalk")) {
    state.SkipWithError("snmpd or snmpwalk not installed");
    return;
  }
  testsupport::TempDir dir;
  snmptest::SnmpdConfig config;
  config.community = "public";
  snmptest::SnmpdPeer peer(dir.path(), config);
  std::string error;
  if (!peer.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The agent port is a setting outside the control, so the old settings are kept and put back
  // after the loop. The early returns above come before the change and have nothing to restore.
  const snmpbrowser::SnmpSettings saved = snmpbrowser::GetSnmpSettings();
  snmpbrowser::SnmpSettings settings = saved;
  settings.agentPort = peer.port();
  snmpbrowser::SetSnmpSettings(settings);
  ProcessWalk knowledge;

  using Clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
    snmpbrowser::SNMPBrowser control{false};
    bool res = false;
    auto t0 = Clock::now();
    control.AddHost("127.0.0.1", "public", res);
    auto t1 = Clock::now();
    // Each subtree is a client process of its own, so this span holds three process starts as well
    // as the walks.
    for (const char* subtree : {"1.3.6.1.2.1.1", "1.3.6.1.2.1.2.2.1.2", "1.3.6.1.2.1.25.4.2.1.2"}) {
      int status = 0;
      snmptest::RunClient(dir.path(), "snmpwalk -v1 -On -c public " + peer.Target() + " " + subtree,
                          &status);
    }
    auto t2 = Clock::now();
    if (!res) state.SkipWithError("the host did not answer");
    nodes = control.tree().size();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
    // Only the AddHost span counts as the iteration's time; the client's walks go into the
    // counters alone.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  snmpbrowser::SetSnmpSettings(saved);
  const double n = static_cast<double>(state.iterations());
  // Sums in seconds become means in milliseconds: 0.25 s over 5 iterations gives 1000 * 0.25 / 5 =
  // 50.
  state.counters["ours_ms"] = 1000 * ours / n;
  state.counters["snmpwalk_ms"] = 1000 * theirs / n;
  state.counters["ratio"] = ours / theirs;
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_AddHostBesideSnmpwalk)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// 50 hosts of 99 values under two sections each: 5 000 nodes.
void FillTree(snmpbrowser::BrowserTree& tree) {
  for (int h = 0; h < 50; ++h) {
    const std::string host = "10.0.0." + std::to_string(h + 1);
    tree.AddNode("", host, host + " (switch" + std::to_string(h) + ")", "switch");
    tree.AddNode(host, host + "Network", "Network", "card");
    // The host in front keeps the keys of different hosts apart, and each parent is added before
    // its children. A host makes 1 + 1 + 98 = 100 nodes, so 50 hosts make 5 000.
    for (int v = 0; v < 98; ++v) {
      tree.AddNode(host + "Network", host + "1.3.6.1.2.1.2.2.1.2." + std::to_string(v),
                   "GigabitEthernet1/0/" + std::to_string(v), "card");
    }
  }
}

void BM_GetDataFile5000(benchmark::State& state) {
  snmpbrowser::SNMPBrowser control{false};
  FillTree(control.tree());
  for (auto _ : state) {
    std::string text = control.GetDataFile();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["nodes"] = static_cast<double>(control.tree().size());
}
BENCHMARK(BM_GetDataFile5000)->Unit(benchmark::kMillisecond);

void BM_OpenFile5000(benchmark::State& state) {
  snmpbrowser::SNMPBrowser source{false};
  FillTree(source.tree());
  const std::string text = source.GetDataFile();
  std::size_t nodes = 0;
  for (auto _ : state) {
    snmpbrowser::SNMPBrowser control{false};
    // OpenFile gets a fresh copy each time, so every iteration reads the same text; the copy is
    // part of the measured time.
    std::string data = text;
    control.OpenFile(data);
    nodes = control.tree().size();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_OpenFile5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the walks wait through the event loop
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
