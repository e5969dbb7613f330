/*
 * Answers performance counter queries from the proc and sys files. Adding a counter resolves its
 * path to a Kind; a collection then takes the raw readings through one Snapshot and stores a value
 * and a status in each Counter, which the value call returns without reading files. A rate is the
 * change between two readings, so it needs two collections before it has a value. All queries and
 * counters live in one State for the process, which has no lock, so calls must not overlap.
 */
#include "platform/pdh/Pdh.h"

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text/Cp1252.h"
#include "platform/sysinfo/SysRoot.h"
#include "platform/sysinfo/SystemFacts.h"

namespace pdh {

namespace {

enum class Kind {
  kProcessorTime,
  kCommittedInUse,
  kDiskQueue,
  kDiskTime,
  kContextSwitches,
  kThreadCount,
  kProcesses,
  kAvailableMBytes,
  kPagesPerSec,
  kPagingUsage,
};

// Sample divides the change of these kinds by the change of their base, so Raw must give each of
// them a base that grows. A kind not listed is used as read.
bool IsRate(Kind k) {
  return k == Kind::kProcessorTime || k == Kind::kDiskQueue || k == Kind::kDiskTime ||
         k == Kind::kContextSwitches || k == Kind::kPagesPerSec;
}

struct CounterName {
  const char* english;
  const char* norwegian;  // UTF-8 here; paths arrive in Windows-1252
  Kind kind;
};
struct ObjectName {
  const char* english;
  const char* norwegian;
  bool total;  // has the one instance "_Total"
  std::vector<CounterName> counters;
};

// Both languages are tried for the object and for the counter separately, so a path may mix them.
const std::vector<ObjectName>& Objects() {
  static const std::vector<ObjectName> objects = {
      {"Processor",
       "Prosessor",
       true,
       {{"% Processor Time", "% Prosessortid", Kind::kProcessorTime}}},
      {"Memory",
       "Minne",
       false,
       {{"% Committed Bytes In Use", "% fordelte byte i bruk", Kind::kCommittedInUse},
        {"Available MBytes", "Tilgjengelige MB", Kind::kAvailableMBytes},
        {"Pages/sec", "Sider/sek", Kind::kPagesPerSec}}},
      {"PhysicalDisk",
       "Fysisk disk",
       true,
       {{"Avg. Disk Queue Length", "Gj.snittlig lengde på diskkø", Kind::kDiskQueue},
        {"% Disk Time", "% Disktid", Kind::kDiskTime}}},
      {"System",
       "System",
       false,
       {{"Context Switches/sec", "Kontekstvekslinger/sek", Kind::kContextSwitches},
        {"Processes", "Prosesser", Kind::kProcesses}}},
      {"Process", "Prosess", true, {{"Thread Count", "Trådteller", Kind::kThreadCount}}},
      {"Paging File",
       "Sidevekslingsfil",
       true,
       {{"% Usage", "Prosent i bruk", Kind::kPagingUsage}}},
  };
  return objects;
}

std::u32string Fold(std::u32string s) {
  for (auto& c : s) c = text::LowerChar(c);
  return s;
}
// Paths and table names are compared as folded code points, because their bytes differ: the "ø" of
// "diskkø" is one byte in Windows-1252 and two in UTF-8.
std::u32string FoldCp1252(std::string_view bytes) {
  return Fold(text::Utf8ToU32(text::Cp1252ToUtf8(bytes)));
}
// The first name must be folded already; just the table's name is folded here.
bool SameName(const std::u32string& folded, const char* utf8) {
  return folded == Fold(text::Utf8ToU32(utf8));
}

// One sample's files, each read once.
class Snapshot {
 public:
  // A file that cannot be read is remembered as nullopt and not tried again. The reference stays
  // valid while other files are added, since map entries do not move.
  const std::optional<std::string>& File(const std::string& name) {
    auto it = files_.find(name);
    if (it == files_.end()) {
      std::string content;
      std::optional<std::string> v;
      if (sysinfo::ReadSysFile("proc/" + name, &content)) v = std::move(content);
      it = files_.emplace(name, std::move(v)).first;
    }
    return it->second;
  }
  // The number after "key" at the start of a line of a "key value" file (stat, vmstat) or
  // "key: value kB" file (meminfo).
  std::optional<double> Field(const std::string& file, const std::string& key) {
    const auto& text = File(file);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string name;
      double v = 0;
      if (!(words >> name)) continue;
      // Makes the meminfo form equal to the stat form: "MemAvailable: 2048 kB" is found under
      // "MemAvailable" and gives 2048.
      if (!name.empty() && name.back() == ':') name.pop_back();
      if (name == key && (words >> v)) return v;
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, std::optional<std::string>> files_;
};

// Busy and total jiffies of all processors.
std::optional<std::pair<double, double>> CpuJiffies(Snapshot& s) {
  const auto& text = s.File("stat");
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string name;
  // The first line of stat is the sum over all processors; a line of a single one would be "cpu0"
  // and is not accepted.
  if (!(in >> name) || name != "cpu") return std::nullopt;
  // User, nice, system, idle, iowait, irq, softirq and steal. The guest times that follow are
  // already part of user and nice, so they are not read.
  double v[8] = {};
  for (double& x : v)
    if (!(in >> x)) return std::nullopt;
  double total = 0;
  for (double x : v) total += x;
  // Idle and iowait are not busy: "cpu 10 0 10 70 10 0 0 0" has a total of 100 and 20 of them
  // busy.
  return std::make_pair(total - v[3] - v[4], total);
}

// Names of the whole disks: the block devices less loop, RAM and mapped devices.
std::vector<std::string> WholeDisks() {
  std::vector<std::string> disks;
  for (const auto& n : sysinfo::ListSysDir("sys/block")) {
    if (n.rfind("loop", 0) == 0 || n.rfind("ram", 0) == 0 || n.rfind("zram", 0) == 0 ||
        n.rfind("dm-", 0) == 0)
      continue;
    disks.push_back(n);
  }
  return disks;
}

// The weighted milliseconds spent on I/O, summed over the whole disks.
std::optional<double> DiskWeightedMs(Snapshot& s) {
  const auto& text = s.File("diskstats");
  if (!text) return std::nullopt;
  const auto disks = WholeDisks();
  std::istringstream in(*text);
  std::string line;
  double sum = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string major, minor, name;
    if (!(words >> major >> minor >> name)) continue;
    bool whole = false;
    for (const auto& d : disks) whole = whole || d == name;
    // diskstats lists partitions too, and their I/O is already in the line of their disk. Taking
    // just the whole disks keeps it from being added twice.
    if (!whole) continue;
    double f[11] = {};
    for (double& x : f)
      if (!(words >> x)) return std::nullopt;
    // The last of the eleven fields, the time in milliseconds weighted by the number of requests
    // in progress. It keeps growing, so only differences of the sum mean anything.
    sum += f[10];
  }
  return sum;
}

// Used and total swap space over all areas; nullopt without any.
std::optional<std::pair<double, double>> Swap(Snapshot& s) {
  const auto& text = s.File("swaps");
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string line;
  std::getline(in, line);  // the heading
  double used = 0, size = 0;
  bool any = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string file, type;
    double sz = 0, u = 0;
    if (!(words >> file >> type >> sz >> u)) continue;
    size += sz;
    used += u;
    any = true;
  }
  // A file with nothing but its heading means no swap. The size test also lets the callers divide
  // by the total.
  if (!any || size <= 0) return std::nullopt;
  return std::make_pair(used, size);
}

// Seconds since boot, the first number of the file. It is the clock for the rates per second, so
// setting the system time does not disturb them.
std::optional<double> Uptime(Snapshot& s) {
  const auto& text = s.File("uptime");
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  double v = 0;
  if (!(in >> v)) return std::nullopt;
  return v;
}

// The status stays invalid until a collection gives a value: the first good one for a plain value,
// the second for a rate.
struct Counter {
  HQUERY query = 0;
  Kind kind{};
  PDH_STATUS status = kPdhCstatusInvalidData;
  double value = 0;
  // A rate's last raw reading: the counted quantity, its base (jiffies or seconds).
  std::optional<std::pair<double, double>> last;
};

// Queries and counters draw their handles from the same sequence, which starts at 1 because 0
// stands for no handle. A handle in a query's list must have its entry in counters, so both are
// changed together.
struct State {
  std::map<HQUERY, std::vector<HCOUNTER>> queries;
  std::map<HCOUNTER, Counter> counters;
  std::uint32_t next = 1;
  PDH_STATUS failNextOpen = 0;
};
State& S() {
  static State s;
  return s;
}

// The raw reading of a counter: for a rate the counted quantity and its base, else the value.
std::optional<std::pair<double, double>> Raw(Kind kind, Snapshot& s) {
  // Pairs a quantity with the uptime of the same snapshot; without either there is no reading.
  auto per = [&](std::optional<double> v) -> std::optional<std::pair<double, double>> {
    const auto t = Uptime(s);
    if (!v || !t) return std::nullopt;
    return std::make_pair(*v, *t);
  };
  auto value = [](std::optional<double> v) -> std::optional<std::pair<double, double>> {
    if (!v) return std::nullopt;
    return std::make_pair(*v, 0.0);
  };
  switch (kind) {
    case Kind::kProcessorTime:
      // The base is the total of jiffies, not the uptime, so the result is a share of all
      // processors whatever their number.
      return CpuJiffies(s);
    case Kind::kDiskQueue:
    case Kind::kDiskTime:
      return per(DiskWeightedMs(s));
    case Kind::kContextSwitches:
      return per(s.Field("stat", "ctxt"));
    case Kind::kPagesPerSec: {
      const auto major = s.Field("vmstat", "pgmajfault");
      const auto out = s.Field("vmstat", "pswpout");
      // Both fields are needed: a sum with one of them missing would look like a real, lower
      // figure.
      return per(major && out ? std::optional<double>(*major + *out) : std::nullopt);
    }
    case Kind::kCommittedInUse: {
      const auto committed = s.Field("meminfo", "Committed_AS");
      const auto limit = s.Field("meminfo", "CommitLimit");
      if (!committed || !limit || *limit <= 0) return std::nullopt;
      // 3000000 kB committed of a limit of 4000000 kB gives 75.
      return value(*committed / *limit * 100);
    }
    case Kind::kAvailableMBytes: {
      const auto kb = s.Field("meminfo", "MemAvailable");
      // Whole megabytes, rounded down: 1048000 kB gives 1023.
      return kb ? value(std::floor(*kb / 1024)) : std::nullopt;
    }
    case Kind::kThreadCount: {
      const auto& text = s.File("loadavg");
      if (!text) return std::nullopt;
      const auto slash = text->find('/');
      if (slash == std::string::npos) return std::nullopt;
      // The number after the slash counts all threads of the system, and strtod stops at the blank
      // behind it: "0.10 0.05 0.01 2/345 6789" gives 345.
      return value(std::strtod(text->c_str() + slash + 1, nullptr));
    }
    case Kind::kProcesses: {
      double n = 0;
      // Names made up of digits are process ids; the other entries of proc are passed over.
      for (const auto& name : sysinfo::ListSysDir("proc"))
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) ++n;
      // Finding none counts as a failed reading, not as zero processes.
      return n > 0 ? value(n) : std::nullopt;
    }
    case Kind::kPagingUsage: {
      const auto swap = Swap(s);
      return swap ? value(swap->first / swap->second * 100) : std::nullopt;
    }
  }
  return std::nullopt;
}

void Sample(Counter& c, Snapshot& s) {
  const auto raw = Raw(c.kind, s);
  // Set first, so each way out that has no new value leaves the counter marked invalid.
  c.status = kPdhCstatusInvalidData;
  if (!raw) {
    // After a gap a rate starts over: the next good reading is only a base again, and no value
    // spans the gap.
    c.last.reset();
    return;
  }
  if (!IsRate(c.kind)) {
    c.value = raw->first;
    c.status = kPdhCstatusValidData;
    return;
  }
  if (c.last) {
    const double d = raw->first - c.last->first;
    const double base = raw->second - c.last->second;
    // A base that has not moved would divide by zero, and a quantity that fell has been reset or
    // lost a disk. Both give no value this time, but the reading still becomes the new base below.
    if (base > 0 && d >= 0) {
      switch (c.kind) {
        case Kind::kProcessorTime:
          c.value = d / base * 100;  // busy jiffies of all jiffies
          break;
        case Kind::kDiskQueue:
          // Weighted milliseconds over elapsed milliseconds is the mean number of requests in
          // progress: 5000 ms in 10 seconds gives 0.5.
          c.value = d / (base * 1000);
          break;
        case Kind::kDiskTime:
          // The same ratio in percent, 50 in that example. It passes 100 when requests overlap.
          c.value = d / (base * 1000) * 100;
          break;
        default:
          // Events per second: 3000 context switches in 10 seconds give 300.
          c.value = d / base;
      }
      c.status = kPdhCstatusValidData;
    }
  }
  c.last = raw;
}

bool IsThisMachine(std::string_view host) {
  const std::u32string h = FoldCp1252(host);
  if (SameName(h, "localhost")) return true;
  const std::string own = sysinfo::HostName();
  // When the own name is unknown, just "localhost" is accepted; the test for empty keeps an empty
  // name from matching.
  return !own.empty() && h == Fold(text::Utf8ToU32(own));
}

// Parses "\\host\object(instance)\counter" (the host part may be left out) and finds the
// counter; a status other than 0 says why it cannot be had.
PDH_STATUS Resolve(std::string_view path, Kind* kind) {
  if (path.substr(0, 2) == "\\\\") {
    path.remove_prefix(2);
    const auto slash = path.find('\\');
    if (slash == std::string_view::npos || slash == 0) return kPdhCstatusBadCountername;
    if (!IsThisMachine(path.substr(0, slash))) return kPdhCstatusNoMachine;
    // The backslash after the host is kept, so a path with a host and one without go on in the
    // same form.
    path.remove_prefix(slash);
  }
  if (path.empty() || path[0] != '\\') return kPdhCstatusBadCountername;
  path.remove_prefix(1);
  const auto slash = path.find('\\');
  // Neither the object nor the counter may be empty. The split is at the first backslash, so a
  // further one stays in the counter's name.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size())
    return kPdhCstatusBadCountername;
  std::string_view object = path.substr(0, slash);
  const std::string_view counter = path.substr(slash + 1);
  std::optional<std::string_view> instance;
  if (const auto open = object.find('('); open != std::string_view::npos) {
    if (object.back() != ')') return kPdhCstatusBadCountername;
    // For "Processor(_Total)" the bracket is at 9 of 17 characters, which leaves 17 - 9 - 2 = 6
    // for "_Total".
    instance = object.substr(open + 1, object.size() - open - 2);
    object = object.substr(0, open);
  }
  const std::u32string o = FoldCp1252(object);
  const std::u32string c = FoldCp1252(counter);
  for (const auto& obj : Objects()) {
    if (!SameName(o, obj.english) && !SameName(o, obj.norwegian)) continue;
    for (const auto& cn : obj.counters) {
      if (!SameName(c, cn.english) && !SameName(c, cn.norwegian)) continue;
      // An object with instances must be given one, and an object without must not. This comes
      // after the counter's name has matched, so a wrong counter is reported before a wrong
      // instance.
      if (obj.total != instance.has_value()) return kPdhCstatusNoInstance;
      if (instance && !SameName(FoldCp1252(*instance), "_total")) return kPdhCstatusNoInstance;
      if (cn.kind == Kind::kPagingUsage) {
        Snapshot s;
        // Without swap there is no paging file to measure, so the counter is refused when it is
        // added.
        if (!Swap(s)) return kPdhCstatusNoInstance;
      }
      *kind = cn.kind;
      return kPdhCstatusValidData;
    }
    // The object is known, so the search ends here; kPdhCstatusNoObject is left for names that
    // match no object.
    return kPdhCstatusNoCounter;
  }
  return kPdhCstatusNoObject;
}

}  // namespace

PDH_STATUS PdhOpenQuery(const char* dataSource, std::uintptr_t, HQUERY* query) {
  if (query == nullptr) return kPdhInvalidArgument;
  *query = 0;
  // Only the live system can be queried, so a named data source is refused. The handle has been
  // set to 0 before this, as for each later failure.
  if (dataSource != nullptr && *dataSource != '\0') return kPdhInvalidArgument;
  State& s = S();
  if (s.failNextOpen != 0) {
    const PDH_STATUS st = s.failNextOpen;
    // Cleared on use, so a single open fails and the next one works again.
    s.failNextOpen = 0;
    return st;
  }
  *query = s.next++;
  // Creates the empty counter list, which is what makes the handle known to the other calls.
  s.queries[*query];
  return kPdhCstatusValidData;
}

PDH_STATUS PdhVbAddCounter(HQUERY query, std::string_view path, HCOUNTER* counter) {
  if (counter == nullptr) return kPdhInvalidArgument;
  *counter = 0;
  State& s = S();
  const auto q = s.queries.find(query);
  if (q == s.queries.end()) return kPdhInvalidHandle;
  Kind kind{};
  // Resolved before a handle is taken, so a refused path leaves the query as it was and the
  // caller's handle at 0.
  if (const PDH_STATUS st = Resolve(path, &kind); st != kPdhCstatusValidData) return st;
  *counter = s.next++;
  Counter c;
  c.query = query;
  c.kind = kind;
  s.counters[*counter] = c;
  q->second.push_back(*counter);
  return kPdhCstatusValidData;
}

PDH_STATUS PdhCollectQueryData(HQUERY query) {
  State& s = S();
  const auto q = s.queries.find(query);
  if (q == s.queries.end()) return kPdhInvalidHandle;
  if (q->second.empty()) return kPdhNoData;
  // Shared by all counters of the query, so they are worked out from the same reading of each
  // file.
  Snapshot snap;
  // A counter without data does not fail the collection; that shows in its own status.
  for (HCOUNTER h : q->second) Sample(s.counters[h], snap);
  return kPdhCstatusValidData;
}

// Gives 0 whenever there is no valid value, so the status is needed to tell that from a measured
// 0. Reading does not change the counter and can be repeated.
double PdhVbGetDoubleCounterValue(HCOUNTER counter, PDH_STATUS* status) {
  const State& s = S();
  const auto c = s.counters.find(counter);
  PDH_STATUS st = kPdhInvalidHandle;
  double v = 0;
  if (c != s.counters.end()) {
    st = c->second.status;
    if (st == kPdhCstatusValidData) v = c->second.value;
  }
  if (status != nullptr) *status = st;
  return v;
}

bool PdhVbIsGoodStatus(PDH_STATUS status) {
  // The top bit marks warnings and errors in a PDH status; the codes below it are success or
  // information.
  return (status & 0x80000000u) == 0;
}

PDH_STATUS PdhCloseQuery(HQUERY query) {
  State& s = S();
  const auto q = s.queries.find(query);
  if (q == s.queries.end()) return kPdhInvalidHandle;
  // The counters go with their query; reading one of their handles afterwards gives
  // kPdhInvalidHandle.
  for (HCOUNTER h : q->second) s.counters.erase(h);
  s.queries.erase(q);
  return kPdhCstatusValidData;
}

namespace testing {
// Takes effect at the next open whose arguments are accepted; a status of 0 cancels it.
void FailNextOpen(PDH_STATUS status) {
  S().failNextOpen = status;
}
}  // namespace testing

}  // namespace pdh
