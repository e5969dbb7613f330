// The SNMP codec alone (a request encoded and an answer decoded per message), and a walk of
// the whole MIB-2 tree of a test snmpd timed beside the reference client's walk of it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>

#include "common/snmp/SnmpMessage.h"
#include "snmpbrowser/SnmpHooks.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/snmpbrowser/TestResponder.h"
#include "tests/support/TestSupport.h"

namespace {

void BM_EncodeDecode(benchmark::State& state) {
  snmptest::ResponseSpec spec;
  spec.id = 42;
  // The instance after the one requested below (.12 after .11), as an agent would answer a
  // GetNextRequest.
  spec.nameOctets = snmptest::NameOctets("1.3.6.1.2.1.2.2.1.2.12");
  spec.value = "Intel Corporation 82574L Gigabit Network Connection";
  // Built once, outside the loop: each iteration encodes a request with a new id but decodes these
  // same bytes, whose id stays 42.
  const std::string answer = snmptest::BuildResponse(spec);
  int id = 0;
  std::string request;
  snmp::DecodedMessage decoded;
  for (auto _ : state) {
    id = id + 1;
    snmp::EncodeSnmpMessage("public", "GetNextRequest", "1.3.6.1.2.1.2.2.1.2.11",
                            snmp::OidMode::kNumeric, id, &request);
    snmp::DecodeSnmpMessage(answer, &decoded);
    benchmark::DoNotOptimize(request.data());
    benchmark::DoNotOptimize(decoded.value.data());
  }
  // One item is a request encoded plus an answer decoded.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeDecode)->Iterations(1000000)->Unit(benchmark::kMillisecond);

// Counts the answers and drops them, so the walk's time holds no cost of showing them.
class CountingTree : public snmpbrowser::AnswerTree {
 public:
  void AddTreeview(std::string&, std::string&, std::string&, std::string&, std::string&) override {
    ++answers;
  }
  long answers = 0;
};

void BM_WalkMib2BesideSnmpwalk(benchmark::State& state) {
  if (!snmptest::HaveProgram("snmpd") || !snmptest::HaveProgram("snmpwalk")) {
    state.SkipWithError("snmpd or snmpwalk not installed");
    return;
  }
  testsupport::TempDir dir;
  // Declared after the directory it works in, so it is destroyed before that directory is.
  snmptest::SnmpdPeer peer(dir.path(), snmptest::SnmpdConfig{});
  std::string error;
  if (!peer.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The settings are shared by the whole program: only the port is changed, to reach the test
  // agent, and the saved copy is put back after the loop.
  const snmpbrowser::SnmpSettings saved = snmpbrowser::GetSnmpSettings();
  snmpbrowser::SnmpSettings settings = saved;
  settings.agentPort = peer.port();
  snmpbrowser::SetSnmpSettings(settings);
  CountingTree tree;
  snmpbrowser::SetAnswerTree(&tree);

  using Clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  long lines = 0;
  for (auto _ : state) {
    // Reset for each walk, so the counter reported at the end is that of the last walk, not a sum.
    tree.answers = 0;
    auto t0 = Clock::now();
    std::string root = "1.3.6.1.2.1.";
    snmpbrowser::SnmpWalk("127.0.0.1", peer.config().community, "1.3.6.1.2.1", root, "MIB-2");
    auto t1 = Clock::now();
    int status = 0;
    // The same community and subtree as the walk above. This interval includes starting the
    // client's process, which ours does not have.
    std::string out = snmptest::RunClient(
        dir.path(),
        "snmpwalk -v1 -On -c " + peer.config().community + " " + peer.Target() + " 1.3.6.1.2.1",
        &status);
    auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
    // Counts line ends, so a value printed over several lines counts more than once and the figure
    // can differ from the number of answers.
    lines = static_cast<long>(std::count(out.begin(), out.end(), '\n'));
    // Only our walk becomes the benchmark's time; the client's appears in the counters alone.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // The tree is a local of this function, so the pointer to it must be withdrawn before it goes
  // out of scope.
  snmpbrowser::SetAnswerTree(nullptr);
  snmpbrowser::SetSnmpSettings(saved);
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1000 * ours / n;
  state.counters["snmpwalk_ms"] = 1000 * theirs / n;
  // Ours over theirs, from the totals of all iterations: 0.5 would mean that our walk took half
  // the client's time.
  state.counters["ratio"] = ours / theirs;
  state.counters["answers"] = static_cast<double>(tree.answers);
  state.counters["snmpwalk_lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_WalkMib2BesideSnmpwalk)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the walk waits through the event loop
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
