/*
 * Turns the text files of proc, sys and etc, fetched through ReadSysFile, into plain values and
 * structs for the callers. Small helpers cut text at a NUL, trim it, split it into lines and
 * convert numbers; the public functions combine them and keep nothing between calls, so a fact is
 * parsed again whenever it is asked for. Where no file gives a kernel release or host name, uname
 * is asked, but only when AtRealRoot() holds, so that a tree under another root does not answer
 * with facts of the running machine.
 */
#include "platform/sysinfo/SystemFacts.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "base/text/Ascii.h"
#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

// The fixed-size arrays of uname are passed in whole, so this also drops the padding behind their
// terminator: "6.1\0\0" becomes "6.1".
std::string CutAtNul(std::string s) {
  const auto nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

std::string Trim(std::string_view s) {
  return std::string(text::TrimSet(s));
}

// The views point into the caller's text, which must outlive them unchanged. A final newline adds
// no empty line: "a\nb\n" gives two entries, while "a\n\nb" gives three.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The value of an os-release line KEY=value, unquoted.
bool OsReleaseValue(std::string_view text, std::string_view key, std::string* value) {
  for (std::string_view line : Lines(text)) {
    // A line shorter than the key fails the first test, so the second substr cannot start past the
    // end. Asking for "=" right behind the key keeps NAME from matching a longer key that starts
    // the same way.
    if (line.substr(0, key.size()) != key || line.substr(key.size(), 1) != "=") continue;
    std::string v = Trim(line.substr(key.size() + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      const char quote = v.front();
      std::string unquoted;
      for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        // Between double quotes a backslash is dropped and the character behind it kept, so "a\"b"
        // yields a"b; between single quotes it stays. The bound on i + 2 keeps the closing quote
        // from being taken as an escaped character.
        if (quote == '"' && v[i] == '\\' && i + 2 < v.size()) ++i;
        unquoted += v[i];
      }
      v = unquoted;
    }
    *value = CutAtNul(v);
    // The first line with the key decides. An empty value counts as not found, which sends
    // OsPrettyName on from PRETTY_NAME to NAME.
    return !value->empty();
  }
  return false;
}

// Moves *pos behind the digits it reads; without a digit it returns 0 and leaves *pos alone.
std::uint32_t ParseNumber(std::string_view s, std::size_t* pos) {
  std::uint64_t v = 0;
  while (*pos < s.size() && s[*pos] >= '0' && s[*pos] <= '9') {
    v = v * 10 + static_cast<unsigned>(s[*pos] - '0');
    // Clamping at every digit keeps v * 10 + 9 far inside 64 bits, however long the run of digits
    // is.
    if (v > std::numeric_limits<std::uint32_t>::max())
      v = std::numeric_limits<std::uint32_t>::max();
    ++*pos;
  }
  return static_cast<std::uint32_t>(v);
}

// "2399.998" gives 2400. Text without a number, or a number out of range, gives 0, the mark for
// unknown that makes Processors try cpufreq. The range test has to come before the rounding so
// that the result fits 32 bits.
std::uint32_t RoundMhz(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(v) || v < 0 || v > 1e6) return 0;
  return static_cast<std::uint32_t>(std::lround(v));
}

}  // namespace

bool GetVersionEx(VersionInfo* info) {
  std::string release;
  std::string file;
  if (ReadSysFile("proc/sys/kernel/osrelease", &file, 4096)) release = FirstLineText(file);
  if (release.empty() && AtRealRoot()) {
    struct utsname u;
    if (uname(&u) == 0) release = CutAtNul(std::string(u.release, sizeof u.release));
  }
  if (release.empty()) return false;
  *info = VersionInfo{};
  info->csdVersion = release;
  std::size_t pos = 0;
  // "6.1.0-18-amd64" gives 6, 1 and 0, as the third number stops at the "-". In "6.8-rc1" no dot
  // follows the 8, so build keeps its 0.
  info->major = ParseNumber(release, &pos);
  if (pos < release.size() && release[pos] == '.') {
    ++pos;
    info->minor = ParseNumber(release, &pos);
    if (pos < release.size() && release[pos] == '.') {
      ++pos;
      info->build = ParseNumber(release, &pos);
    }
  }
  return true;
}

std::string HostName() {
  std::string file;
  if (ReadSysFile("proc/sys/kernel/hostname", &file, 4096)) {
    std::string name = FirstLineText(file);
    // An empty first line is treated like a missing file.
    if (!name.empty()) return name;
  }
  if (!AtRealRoot()) return {};
  struct utsname u;
  if (uname(&u) != 0) return {};
  return CutAtNul(std::string(u.nodename, sizeof u.nodename));
}

std::string OsPrettyName() {
  std::string text;
  // The second path is tried only when the first cannot be read; a readable file with neither name
  // ends in "Linux".
  if (!ReadSysFile("etc/os-release", &text, 65536) &&
      !ReadSysFile("usr/lib/os-release", &text, 65536))
    return "Linux";
  std::string value;
  if (OsReleaseValue(text, "PRETTY_NAME", &value) || OsReleaseValue(text, "NAME", &value))
    return value;
  return "Linux";
}

std::vector<ProcessorInfo> Processors() {
  std::vector<ProcessorInfo> cpus;
  std::string text;
  if (!ReadSysFile("proc/cpuinfo", &text, 4 << 20)) return cpus;
  text = CutAtNul(text);
  std::string sharedName;  // some systems name the processor once, outside the entries
  for (std::string_view line : Lines(text)) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    // Keys are compared with case: "processor" opens a new entry, which the lines after it fill,
    // while "Processor" carries a name.
    if (key == "processor") {
      cpus.emplace_back();
    } else if (key == "model name" || key == "cpu model" || key == "Processor") {
      if (cpus.empty()) {
        sharedName = value;
      } else if (cpus.back().name.empty()) {
        // The first name within an entry wins; a later line with another of the three keys does
        // not replace it.
        cpus.back().name = value;
      }
    } else if (key == "physical id" && !cpus.empty()) {
      cpus.back().package = std::atoi(value.c_str());
    } else if (key == "cpu MHz" && !cpus.empty()) {
      cpus.back().mhz = RoundMhz(value);
    }
  }
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    if (cpus[i].name.empty()) cpus[i].name = sharedName;
    // Reached both when the entry had no "cpu MHz" line and when RoundMhz turned its text down.
    if (cpus[i].mhz == 0) {
      std::string khz;
      const std::string file =
          "sys/devices/system/cpu/cpu" + std::to_string(i) + "/cpufreq/cpuinfo_max_freq";
      if (ReadSysFile(file, &khz, 64)) {
        const unsigned long long v = std::strtoull(FirstLineText(khz).c_str(), nullptr, 10);
        // The file counts in kHz, and adding 500 rounds to the nearest MHz: 2399500 becomes 2400,
        // 2399499 becomes 2399. Text without digits reads as 0 and leaves the speed unknown.
        if (v < 1000000000ull) cpus[i].mhz = static_cast<std::uint32_t>((v + 500) / 1000);
      }
    }
  }
  return cpus;
}

bool Printers(std::vector<PrinterInfo>* printers) {
  printers->clear();
  std::string text;
  if (!ReadSysFile("etc/cups/printers.conf", &text, 4 << 20)) return false;
  text = CutAtNul(text);
  bool inside = false;
  for (std::string_view raw : Lines(text)) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // One character cannot be both "<" and ">", so the line has at least two and size() - 2 below
    // does not wrap.
    if (line.front() == '<' && line.back() == '>') {
      const std::string tag = line.substr(1, line.size() - 2);
      if (!tag.empty() && tag[0] == '/') {
        inside = false;
        continue;
      }
      const auto blank = tag.find(' ');
      const std::string kind = tag.substr(0, blank);
      // "<Printer Office>" splits at the blank into the kind Printer and the name Office. A
      // section of another kind clears the flag, so its lines are not credited to the queue before
      // it.
      inside = (kind == "Printer" || kind == "DefaultPrinter") && blank != std::string::npos;
      if (inside) printers->push_back({Trim(tag.substr(blank + 1)), {}});
      continue;
    }
    if (!inside) continue;
    const auto blank = line.find(' ');
    // With inside set a queue has been pushed, so back() is valid here.
    if (line.substr(0, blank) == "MakeModel" && blank != std::string::npos)
      printers->back().driver = Trim(line.substr(blank + 1));
  }
  return true;
}

std::string DefaultRouteInterface() {
  std::string text;
  if (!ReadSysFile("proc/net/route", &text, 4 << 20)) return {};
  text = CutAtNul(text);
  std::string best;
  unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
  bool first = true;
  for (std::string_view line : Lines(text)) {
    if (first) {  // the heading
      first = false;
      continue;
    }
    std::istringstream in{std::string(line)};
    std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
    // A line with fewer than eight fields is skipped; what follows the mask is not read.
    if (!(in >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
    constexpr unsigned long kRtfUp = 0x0001;
    const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    // The default route has destination and mask 0, and it counts only while it is up: flags
    // "0003" contain the bit 0001 and pass.
    if (std::strtoul(dest.c_str(), nullptr, 16) != 0 ||
        std::strtoul(mask.c_str(), nullptr, 16) != 0 || !(f & kRtfUp))
      continue;
    const unsigned long m = std::strtoul(metric.c_str(), nullptr, 10);
    // The strict comparison keeps the earlier line when metrics are equal: of 600, 100 and 100 the
    // second route is chosen. The test for an empty best lets the first candidate in whatever its
    // metric.
    if (best.empty() || m < bestMetric) {
      best = iface;
      bestMetric = m;
    }
  }
  return best;
}

std::string UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size, hence the fixed one.
  std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  struct passwd pw;
  struct passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, and only the null result tells that
  // apart. The name points into buf, so it is copied into the returned string before buf goes
  // away.
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_name)
    return {};
  return pw.pw_name;
}

}  // namespace sysinfo
