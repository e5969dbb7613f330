// Every answer of a recorded Catalyst 3750 walk (51 008 variables, from the snmpsim package)
// through the answer decoder, timed beside a plain longest-prefix lookup of the same
// identifiers in a table of subtree names, and beside the reference tool naming them from all
// its MIBs (batched, its start-up included). The same for a ProLiant walk of about 5 000
// answers, grown from the composed fixture by repeating its rows under further indexes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/text/Cp1252.h"
#include "common/snmp/SnmpOid.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/AnswerDecoder.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "tests/support/TestSupport.h"

namespace {

// Measures how fast recorded SNMP answers are decoded, beside two other ways of naming the same
// identifiers: a hash table of prefixes and the snmptranslate program. Both walks pass through
// ParseRecords, which turns record lines into answers, and each is built on first use and then
// kept for the life of the process. The benches choose a walk by their argument, fetch it before
// the timed loop and skip the run when it is empty. Their common figure is answers per second.
constexpr const char* kRecording =
    "/usr/share/doc/snmpsim/examples/data/cisco_16_switch.snmprec.gz";

// The decoder takes name and value, the prefix lookup takes name, and snmptranslate takes numeric.
struct Answer {
  std::string numeric;  // as recorded
  std::string name;     // octet-dotted, as the codec names it
  std::string value;    // value text, as the codec writes it
};

std::string Unhex(const std::string& hex) {
  std::string out;
  // Two digits make one byte, so "c0a8" gives the bytes 192 and 168. A last digit without a
  // partner is dropped, and std::stoi throws on a pair that does not start like a number.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

// Answers of snmprec lines (OID|tag|value); "#" lines and others without two bars are skipped.
std::vector<Answer> ParseRecords(const std::string& text) {
  std::vector<Answer> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t a = line.find('|');
    // Without a first bar, a + 1 wraps round to 0 and this search finds nothing either, so the
    // test below catches both cases.
    const std::size_t b = line.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    Answer ans;
    ans.numeric = line.substr(0, a);
    const std::string tag = line.substr(a + 1, b - a - 1);
    // Everything after the second bar belongs to the value, further bars included.
    const std::string raw = line.substr(b + 1);
    std::string octets;
    // This call also fills in the octet-dotted name; a line whose identifier cannot be encoded is
    // left out.
    if (!snmp::EncodeOid(ans.numeric, snmp::OidMode::kNumeric, &octets, &ans.name)) continue;
    if (tag == "4") {
      ans.value = text::Cp1252ToUtf8(raw);
    } else if (tag == "4x") {
      ans.value = text::Cp1252ToUtf8(Unhex(raw));
    } else if (tag == "6") {
      std::string valueOctets;
      // If the value is not a valid identifier, the answer stays in the list with an empty value.
      if (snmp::EncodeOid(raw, snmp::OidMode::kNumeric, &valueOctets)) {
        ans.value = snmp::DecodeOidValue(valueOctets);
      }
    } else if (tag == "64x") {
      const std::string ip = Unhex(raw);
      // Bytes become decimal numbers with dots between: "7f000001" gives 127.0.0.1. The unsigned
      // type keeps bytes above 127 from turning negative.
      for (unsigned char c : ip) ans.value += (ans.value.empty() ? "" : ".") + std::to_string(c);
    } else {
      ans.value = raw;
    }
    out.push_back(std::move(ans));
  }
  return out;
}

std::vector<Answer> LoadRecording() {
  // The error output is thrown away: a missing file or gzip gives no text, hence an empty list,
  // which the benches report as a missing recording.
  FILE* p =
      popen((std::string("gzip -dc ").append(kRecording).append(" 2>/dev/null")).c_str(), "r");
  if (!p) return {};
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  pclose(p);
  return ParseRecords(text);
}

const std::vector<Answer>& Recording() {
  // The library may call a bench function several times while it settles the iteration count; the
  // static keeps the file from being unpacked and parsed again.
  static const std::vector<Answer> answers = LoadRecording();
  return answers;
}

// The fixture's Compaq answers again and again, the last sub-identifier of each replaced by
// the round's number, until about 5 000 answers.
std::vector<Answer> GrowCompaqWalk() {
  const std::string text = testsupport::ReadFile(
      std::filesystem::path(LT_SOURCE_DIR) / "tests/snmpbrowser/devices/compaq_proliant.snmprec");
  std::string rows;
  std::size_t start = 0;
  std::vector<std::string> compaq;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("1.3.6.1.4.1.232.", 0) == 0) compaq.push_back(line);
  }
  // With no rows the product in the loop condition below would stay 0 and the loop would not end.
  if (compaq.empty()) return {};
  // Whole rounds only, so the total can pass 5 000: 300 rows give 17 rounds and 5 100 answers.
  for (std::size_t round = 0; round * compaq.size() < 5000; ++round) {
    for (const std::string& line : compaq) {
      const std::size_t bar = line.find('|');
      // Searching backwards from the bar finds the last dot of the identifier and leaves dots in
      // the value alone. In round 3, "1.3.6.1.4.1.232.1.2.0|4|x" becomes
      // "1.3.6.1.4.1.232.1.2.3|4|x".
      const std::size_t dot = line.rfind('.', bar);
      rows += line.substr(0, dot + 1) + std::to_string(round) + line.substr(bar) + "\n";
    }
  }
  return ParseRecords(rows);
}

const std::vector<Answer>& CompaqWalk() {
  static const std::vector<Answer> answers = GrowCompaqWalk();
  return answers;
}

const std::vector<Answer>& Walk(std::int64_t which) {
  return which == 0 ? Recording() : CompaqWalk();
}

void BM_DecodeDeviceInfo(benchmark::State& state) {
  const auto& answers = Walk(state.range(0));
  if (answers.empty()) {
    state.SkipWithError("the recording is missing (the snmpsim package or the fixture)");
    return;
  }
  // Both callables return constants, so the passes do not depend on the machine's own locale.
  snmpdevice::SetDeviceSettings({[] { return text::Locale::kEnUs; }, [] { return 46000.5; }});
  for (auto _ : state) {
    // The reset stands inside the loop so that each pass begins from the same state; its cost is
    // part of the figure.
    snmpbrowser::ResetSnmpState();
    for (const Answer& a : answers) {
      // The decoder gets copies and newly set variables for each answer, so nothing it writes to
      // them reaches the shared list or the next answer. The copying is timed too.
      std::string name = a.name;
      std::string value = a.value;
      std::string parentKey, image = "default", nodeKey, parentImage;
      bool prepend = false;
      bool replace = false;
      benchmark::DoNotOptimize(snmpdevice::DecodeDeviceInfo(name, value, parentKey, image, nodeKey,
                                                            parentImage, prepend, replace));
    }
  }
  state.counters["answers"] = static_cast<double>(answers.size());
  // The library multiplies this by the iterations and divides by the time: 51 008 answers in 10
  // iterations over 2 s give 255 040 a second.
  state.counters["answers/s"] = benchmark::Counter(static_cast<double>(answers.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
// Argument 0: the Catalyst recording; 1: the grown ProLiant walk.
BENCHMARK(BM_DecodeDeviceInfo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Subtree names of the groups the decoder knows, looked up by the longest prefix at each "."
// of the identifier.
void BM_LongestPrefixLookup(benchmark::State& state) {
  const auto& answers = Walk(state.range(0));
  if (answers.empty()) {
    state.SkipWithError("the recording is missing (the snmpsim package or the fixture)");
    return;
  }
  // The keys are octet-dotted like Answer::name, so sub-identifiers above 127 take several
  // numbers: 232 = 1 * 128 + 104 is written 129.104. A key in plain decimal form would not match
  // there.
  const std::unordered_map<std::string, std::string> table = {
      {"1.3.6.1.2.1.1", "system"},
      {"1.3.6.1.2.1.2.2.1", "ifEntry"},
      {"1.3.6.1.2.1.4.21.1", "ipRouteEntry"},
      {"1.3.6.1.2.1.7.5.1", "udpEntry"},
      {"1.3.6.1.2.1.25", "host"},
      {"1.3.6.1.4.1.77.1.2", "lanmgr"},
      {"1.3.6.1.4.1.9.2", "local"},
      {"1.3.6.1.4.1.9.3.6", "chassis"},
      {"1.3.6.1.4.1.9.5.1.2", "chassisGrp"},
      {"1.3.6.1.4.1.9.9.10", "ciscoFlashMIB"},
      {"1.3.6.1.4.1.9.9.25", "ciscoImageMIB"},
      {"1.3.6.1.4.1.9", "cisco"},
      {"1.3.6.1.4.1.129.104", "compaq"},
      {"1.3.6.1.4.1.129.104.3.2", "cpqDaComponent"},
      {"1.3.6.1.4.1.129.104.14.2", "cpqIdeComponent"},
      {"1.3.6.1.4.1.11", "hp"},
      {"1.3.6.1.4.1.133.34", "dell"},
      {"1.3.6.1.4.1.134.27", "adaptec"},
      {"1.3.6.1.4.1.2", "ibm"},
      {"1.3.6.1.4.1.181.92", "vmware"},
  };
  std::size_t found = 0;
  for (auto _ : state) {
    for (const Answer& a : answers) {
      const std::string& oid = a.name;
      const std::string* best = nullptr;
      // Prefixes are tried from short to long and a later hit replaces an earlier one:
      // 1.3.6.1.4.1.9.2.1 first finds "cisco", then "local". The whole identifier is not tried, as
      // no dot follows it.
      for (std::size_t dot = oid.find('.'); dot != std::string::npos;
           dot = oid.find('.', dot + 1)) {
        auto it = table.find(oid.substr(0, dot));
        if (it != table.end()) best = &it->second;
      }
      if (best) ++found;
    }
  }
  // Using the count keeps the compiler from dropping the lookups.
  benchmark::DoNotOptimize(found);
  state.counters["answers/s"] = benchmark::Counter(static_cast<double>(answers.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LongestPrefixLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference tool names every identifier from all its MIBs, 2000 a run.
void BM_SnmptranslateNames(benchmark::State& state) {
  const auto& answers = Walk(state.range(0));
  int status = 0;
  testsupport::RunCommand("command -v snmptranslate >/dev/null 2>&1", &status);
  if (answers.empty() || status != 0) {
    state.SkipWithError("the recording or snmptranslate is missing");
    return;
  }
  testsupport::TempDir dir;
  std::vector<std::string> batches;
  // 51 008 answers make 26 batches, the last of 1 008. The command lines are built here, outside
  // the timed loop.
  for (std::size_t i = 0; i < answers.size(); i += 2000) {
    std::string args;
    for (std::size_t j = i; j < std::min(answers.size(), i + 2000); ++j) {
      args += " ." + answers[j].numeric;
    }
    batches.push_back(args);
  }
  for (auto _ : state) {
    for (const std::string& args : batches) {
      // Each run loads all MIBs anew, so that cost is spread over the names of its batch. The
      // persistent directory points into the temporary one, which keeps the tool's own files
      // there.
      testsupport::RunCommand("SNMP_PERSISTENT_DIR='" + dir.path().string() +
                              "' snmptranslate -m ALL -Ob" + args + " >/dev/null 2>&1");
    }
  }
  state.counters["answers/s"] = benchmark::Counter(static_cast<double>(answers.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
// The work is done in child processes, so real time is measured; the bench's own CPU time would
// leave it out.
BENCHMARK(BM_SnmptranslateNames)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
