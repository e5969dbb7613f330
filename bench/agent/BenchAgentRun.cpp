// A full unattended folder run of the agent on this PC, timed beside a local inventory of the
// same PC by fusioninventory-inventory (written to a file), in the same run. Each run is one
// process; its wall time and peak resident memory are measured by the parent.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Totals of one program over its successful runs: seconds is a sum that main divides by runs, and
// peakKb is the largest value seen, not a mean.
struct Figures {
  double seconds = 0;
  int runs = 0;
  long peakKb = 0;
};
// Filled by Measure and read by main, under the display name as key. A std::map keeps references
// to its entries valid while others are added, which Measure relies on.
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> r;
  return r;
}

// The folders of the agent's runs: its program folder, the share and its temporary folder.
struct Workspace {
  Workspace() {
    // mkdtemp writes the generated name into this buffer, so it must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/lt-bench-agent-XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root / "agent");
    fs::create_directories(root / "share");
    fs::create_directories(root / "temp");
    // This throws when the built agent is missing, before a run is timed. The copy keeps the
    // file's permissions, so it can be executed.
    fs::copy_file(fs::path(LT_BINARY_DIR) / "dist/agent/lumitax", root / "agent/lumitax");
    std::ofstream(root / "share/LUMITAX.INI") << "[Options]\r\nStartDelay=0\r\n";
    // The run beside the peer's same categories: software without definitions, no SNMP.
    fs::create_directories(root / "share-same");
    std::ofstream(root / "share-same/LUMITAX.INI")
        << "[Options]\r\nStartDelay=0\r\nSoftInfo=1\r\nSNMPAgent=0\r\n";
    // The hardware collectors alone: no software list, no SNMP.
    fs::create_directories(root / "share-devices");
    std::ofstream(root / "share-devices/LUMITAX.INI")
        << "[Options]\r\nStartDelay=0\r\nSoftInfo=0\r\nSNMPAgent=0\r\n";
  }
  ~Workspace() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root, ec);
  }
  fs::path root;
};
// Built on first use and removed at normal process exit, so the benchmarks share one folder and
// the setup stays outside the timed spans.
Workspace& Work() {
  static Workspace w;
  return w;
}

// Runs the program with its standard output into a file; the wall time, or -1 when it did
// not end with 0. *peakKb gets the child's peak resident memory.
double RunOnce(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& output, long* peakKb) {
  // The pointers borrow from the caller's strings, which must outlive the spawn. posix_spawn takes
  // non-const pointers, hence the casts, and needs both arrays to end with a null pointer.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Truncating makes each run start with an empty output file instead of adding to the previous
  // one.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The clock starts before the spawn, so process creation is part of the measured time.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawn does not search PATH, so args[0] must be a path to the program. It returns its
  // error code directly instead of setting errno.
  const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child, whereas getrusage for children would give the
  // maximum over the earlier ones too.
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *peakKb = usage.ru_maxrss;
  // Death by a signal counts as a failure, just like a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Runs the command once per iteration and reports the child's time to the library. The name serves
// as the key in Results, so it must match the text that main looks up.
void Measure(benchmark::State& state, const std::string& name, const std::vector<std::string>& argv,
             const std::vector<std::string>& env, const fs::path& output) {
  // Creates the entry with runs at 0 even if the first run then fails, which is why main tests
  // runs before it divides.
  Figures& f = Results()[name];
  for (auto _ : state) {
    long kb = 0;
    const double s = RunOnce(argv, env, output, &kb);
    if (s < 0) {
      // The first failure ends this benchmark; the figures of the runs before it stay in Results.
      state.SkipWithError((name + " did not end with exit code 0").c_str());
      return;
    }
    state.SetIterationTime(s);
    f.seconds += s;
    ++f.runs;
    f.peakKb = std::max(f.peakKb, kb);
  }
  // ru_maxrss is in KiB on Linux, so 5120 is shown as 5 MiB.
  state.counters["peak_rss_MiB"] = static_cast<double>(f.peakKb) / 1024.0;
}

// This list is the child's whole environment; nothing is inherited from the shell that starts the
// benchmark. Home, temporary and registry folders point into the workspace, so they go away with
// it.
std::vector<std::string> AgentEnvironment() {
  const fs::path& r = Work().root;
  return {"PATH=/usr/sbin:/usr/bin:/sbin:/bin",
          "LANG=C",
          "HOME=" + r.string(),
          "TEMP=" + (r / "temp").string(),
          "TMP=" + (r / "temp").string(),
          "XDG_RUNTIME_DIR=" + (r / "temp").string(),
          "ZENVOLTA_REGISTRY_DIR=" + (r / "registry").string()};
}

// The same PATH, language and home as the agent gets, so that the two sides differ as little as
// possible.
std::vector<std::string> PeerEnvironment() {
  const fs::path& r = Work().root;
  return {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C", "HOME=" + r.string(),
          "TMPDIR=" + (r / "temp").string()};
}

void BM_LumitaxFolderRun(benchmark::State& state) {
  const fs::path& r = Work().root;
  // The first name is the base of the ratio column in main, which looks up exactly "lumitax".
  Measure(state, "lumitax", {(r / "agent/lumitax").string(), (r / "share").string()},
          AgentEnvironment(), r / "temp/agent.out");
}

void BM_FusionInventoryLocal(benchmark::State& state) {
  const fs::path& r = Work().root;
  Measure(state, "fusioninventory-inventory", {"/usr/bin/fusioninventory-inventory"},
          PeerEnvironment(), r / "temp/inventory.xml");
}

void BM_FusionInventoryLocalNoSoftware(benchmark::State& state) {
  const fs::path& r = Work().root;
  Measure(state, "fusioninventory-inventory --no-category=software",
          {"/usr/bin/fusioninventory-inventory", "--no-category=software"}, PeerEnvironment(),
          r / "temp/inventory-nosw.xml");
}

// The agent and the peer on the same categories (hardware, system, network, shares, software).
constexpr char kPeerSameCategories[] =
    "--no-category=environment,process,local_user,local_group,slot,battery,psu,firewall,"
    "antivirus,licenseinfo,remote_mgmt,lvm,virtualmachine";

void BM_LumitaxSameCategories(benchmark::State& state) {
  const fs::path& r = Work().root;
  // main repeats this name as a literal; changing it in one place alone drops the comparison from
  // the output without an error.
  Measure(state, "lumitax (SoftInfo=1, SNMPAgent=0)",
          {(r / "agent/lumitax").string(), (r / "share-same").string()}, AgentEnvironment(),
          r / "temp/agent-same.out");
}

void BM_FusionInventorySameCategories(benchmark::State& state) {
  const fs::path& r = Work().root;
  // The category list is part of the key, and main builds the same key from the same constant.
  Measure(state, std::string("fusioninventory-inventory ").append(kPeerSameCategories),
          {"/usr/bin/fusioninventory-inventory", kPeerSameCategories}, PeerEnvironment(),
          r / "temp/inventory-same.xml");
}

// The peer without the categories that the agent leaves out with SoftInfo=0 and SNMPAgent=0.
constexpr char kPeerDeviceCategories[] =
    "--no-category=software,environment,process,local_user,local_group,slot,battery,psu,firewall,"
    "antivirus,licenseinfo,remote_mgmt,lvm,virtualmachine";
// One constant for the benchmark and the lookup in main, so the two cannot drift apart.
constexpr char kAgentDevices[] = "lumitax (SoftInfo=0, SNMPAgent=0)";

void BM_LumitaxDeviceCategories(benchmark::State& state) {
  const fs::path& r = Work().root;
  Measure(state, kAgentDevices, {(r / "agent/lumitax").string(), (r / "share-devices").string()},
          AgentEnvironment(), r / "temp/agent-devices.out");
}

void BM_FusionInventoryDeviceCategories(benchmark::State& state) {
  const fs::path& r = Work().root;
  Measure(state, std::string("fusioninventory-inventory ").append(kPeerDeviceCategories),
          {"/usr/bin/fusioninventory-inventory", kPeerDeviceCategories}, PeerEnvironment(),
          r / "temp/inventory-devices.xml");
}

// Manual time makes the library use the value from SetIterationTime. The iteration counts are
// fixed, and differ between agent and peer; this does not skew the comparison of means, since each
// total is divided by its own number of runs.
BENCHMARK(BM_LumitaxFolderRun)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumitaxSameCategories)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusionInventorySameCategories)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumitaxDeviceCategories)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusionInventoryDeviceCategories)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusionInventoryLocal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FusionInventoryLocalNoSoftware)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so that what the next line finds is really unknown.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& results = Results();
  const auto same = results.find("lumitax (SoftInfo=1, SNMPAgent=0)");
  const auto peer =
      results.find(std::string("fusioninventory-inventory ").append(kPeerSameCategories));
  // A benchmark filter or a failed first run can leave either side without figures; the comparison
  // is then left out rather than divided by zero.
  if (same != results.end() && peer != results.end() && same->second.runs && peer->second.runs) {
    const double a = same->second.seconds / same->second.runs;
    const double p = peer->second.seconds / peer->second.runs;
    // Agent over peer, so a value below 1 favours the agent: means of 0.5 s and 2 s print 0.250.
    std::printf(
        "\nsame categories: agent/peer time %.3f, peak memory %.3f\n", a / p,
        static_cast<double>(same->second.peakKb) / static_cast<double>(peer->second.peakKb));
  }
  const auto devices = results.find(kAgentDevices);
  const auto devicePeer =
      results.find(std::string("fusioninventory-inventory ").append(kPeerDeviceCategories));
  // The same test for the hardware pair, independent of the pair above, so one comparison can
  // appear without the other.
  if (devices != results.end() && devicePeer != results.end() && devices->second.runs &&
      devicePeer->second.runs) {
    const double a = devices->second.seconds / devices->second.runs;
    const double p = devicePeer->second.seconds / devicePeer->second.runs;
    std::printf("hardware categories: agent/peer time %.3f, peak memory %.3f\n", a / p,
                static_cast<double>(devices->second.peakKb) /
                    static_cast<double>(devicePeer->second.peakKb));
  }
  const auto agent = results.find("lumitax");
  // Without a mean for the full agent run the ratio column has no base, so the table is skipped.
  // This still counts as success.
  if (agent == results.end() || agent->second.runs == 0) return 0;
  const double agentMean = agent->second.seconds / agent->second.runs;
  std::printf("\n%-50s %10s %12s %8s\n", "program", "mean ms", "peak MiB", "ratio");
  // Rows come in the order of the names, as the map sorts them. A name longer than 50 characters
  // is not cut and pushes its figures to the right.
  for (const auto& [name, f] : results) {
    if (f.runs == 0) continue;
    const double mean = f.seconds / f.runs;
    // With an agent mean of 0.2 s, a program that takes 1 s shows 1000.0 ms and ratio 5.0; the
    // agent's own row shows 1.0.
    std::printf("%-50s %10.1f %12.1f %8.1f\n", name.c_str(), mean * 1000.0, f.peakKb / 1024.0,
                mean / agentMean);
  }
  return 0;
}
