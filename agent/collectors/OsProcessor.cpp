/*
 * Writes the processor text, system name and processor speed to Info slots 1, 2 and 53, and sets
 * the markers OSFamily and IsWin2000OrLater. ProcessorStep has to come before OperatingSystemStep,
 * which may append the speed to slot 1; in the other order the copy would wipe it out. The version
 * record selects the branch: this system's own platform is finished in LinuxRow, while the Windows
 * versions get a base name to which build, service pack and product ID are added. Registry values
 * arrive in the shared Form1.RegValueText, so each must be used before the next read.
 */
#include "agent/collectors/OsProcessor.h"

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "base/text/VbStrings.h"

namespace agent {

namespace {

constexpr reg::HKey kHklm = reg::kHkeyLocalMachine;
constexpr const char* kProductOptions = "System\\CurrentControlSet\\Control\\ProductOptions";
constexpr const char* kProcessor0 = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const char* kWindowsVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kNtVersionKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";

enum class ProductWords { kNone, kNt4, kWin2000 };
// kAlways adds the speed even behind a processor text from SNMP, kGuarded only when SNMP gave
// none, and kNone does not read it.
enum class Speed { kNone, kAlways, kGuarded };

std::string ProductTypeText(AgentState& state, ProductWords words) {
  ReadRegValue(state, kHklm, kProductOptions, "ProductType");
  const std::string word = RegText(state);
  if (word == "WinNT") return words == ProductWords::kNt4 ? "WS " : "Professional ";
  if (word == "LanmanNT" || word == "ServerNT") return "Server ";
  // An unknown word is returned without a trailing blank, and a missing value adds nothing, as in
  // "Windows NT 4.0".
  return word;
}

void Append(AgentState& state, int slot, const std::string& text) {
  state.Info[static_cast<std::size_t>(slot)] = dat::Variant(InfoText(state, slot) + text);
}

bool SnmpCpuEmpty(const AgentState& state) {
  return VariantText(state.AgentFields.CPU).empty();
}

// This system's own row: the NT family's markers, its name and kernel release, and the
// processor named by the system with its speed when the SNMP agent named none.
void LinuxRow(AgentState& state, const sysinfo::VersionInfo& version) {
  // Marked as NT and 2000 or later so that steps testing these markers treat this system like the
  // later NT versions.
  state.Form1.OSFamily = "NT";
  state.Form1.IsWin2000OrLater = true;
  std::string name = sysinfo::OsPrettyName();
  if (!version.csdVersion.empty()) name += " " + version.csdVersion;
  state.Info[2] = dat::Variant(name);

  ReadRegValue(state, kHklm, kProcessor0, "ProcessorNameString");
  const std::string processor = text::Trim(RegText(state));
  ReadRegValue(state, kHklm, kProcessor0, "~MHz");
  const std::string mhz = RegText(state);
  if (SnmpCpuEmpty(state)) {
    std::string cpu = processor;
    // The comma appears only behind a processor name: "X" and "2400" give "X, 2400 MHz", without a
    // name "2400 MHz".
    if (!mhz.empty()) cpu += (cpu.empty() ? "" : ", ") + mhz + " MHz";
    if (!cpu.empty()) state.Info[1] = dat::Variant(cpu);
  }
  if (!mhz.empty()) state.Info[53] = dat::Variant(mhz);
}

}  // namespace

void ProcessorStep(AgentState& state) {
  if (!SnmpCpuEmpty(state)) state.Info[1] = state.AgentFields.CPU;
}

void OperatingSystemStep(AgentState& state) {
  sysinfo::VersionInfo version;
  // Starts again from a default record, so nothing a failed call may have filled in is classified.
  if (!sysinfo::GetVersionEx(&version)) version = sysinfo::VersionInfo{};
  OperatingSystemStep(state, version);
}

void OperatingSystemStep(AgentState& state, const sysinfo::VersionInfo& version) {
  const long major = static_cast<long>(version.major);
  const long minor = static_cast<long>(version.minor);
  const std::uint32_t platform = version.platformId;
  if (platform == sysinfo::kVerPlatformLinux) {
    LinuxRow(state, version);
    return;
  }
  const std::string numbers = std::to_string(major) + "." + std::to_string(minor);
  StartWindow& f = state.Form1;
  ProductWords words = ProductWords::kNone;
  Speed speed = Speed::kNone;
  std::string name;
  bool named = true;
  if (major == 4 && platform == 2) {
    f.OSFamily = "NT";
    words = ProductWords::kNt4;
    speed = Speed::kAlways;
    name = "Windows NT ";
  } else if (major == 4 && platform == 1) {
    f.OSFamily = minor == 10 ? "WIN98" : "WIN95";
    name = minor == 10 ? "Windows 98 " : "Windows 95 ";
  } else if (major == 4) {
    // Neither marker is set here and slot 2 gets no base name, but the additions further down
    // still apply.
    named = false;
  } else if ((major == 5 && minor <= 2) || (major == 6 && minor <= 1)) {
    f.OSFamily = "NT";
    f.IsWin2000OrLater = true;
    speed = Speed::kGuarded;
    static const char* const kNames[2][3] = {
        {"Windows 2000 ", "Windows XP ", "Windows Server 2003 "},
        {"Windows Vista ", "Windows 7 ", ""}};
    // The condition above keeps both indexes in range: 6.1 reads kNames[1][1], "Windows 7 ", and
    // the empty last entry is never reached.
    name = kNames[major - 5][minor];
    if (major == 5 && minor == 0) words = ProductWords::kWin2000;
  } else {
    state.Info[2] = dat::Variant("Windows version");
    named = false;
  }
  if (named) {
    const std::string product = words == ProductWords::kNone ? "" : ProductTypeText(state, words);
    // For 5.0 with the product type WinNT this gives "Windows 2000 Professional 5.0".
    state.Info[2] = dat::Variant(name + product + numbers);
  }
  if (speed != Speed::kNone) {
    ReadRegValue(state, kHklm, kProcessor0, "~MHz");
    const std::string mhz = f.RegValueText;
    if (!mhz.empty() && (speed == Speed::kAlways || SnmpCpuEmpty(state)))
      Append(state, 1, ", " + mhz + " MHz");
    if (!mhz.empty()) state.Info[53] = dat::Variant(mhz);
  }

  // The build's low 16 bits, read as a signed number, unless the NetWare client failed.
  if (f.ApiResult == 0) {
    // A record with 0x040A08AE in its build field gives ".2222", since the high half is dropped; a
    // low half of 40000 would show as -25536.
    const auto low = static_cast<std::int16_t>(version.build & 0xFFFF);
    Append(state, 2, "." + std::to_string(low));
  }
  if (f.OSFamily == "WIN95" || f.OSFamily == "WIN98") {
    ReadRegValue(state, kHklm, kWindowsVersionKey, "ProductID");
    if (!f.RegValueText.empty()) Append(state, 2, " (" + RegText(state) + ")");
  } else if (f.OSFamily == "NT") {
    // The order of the additions fixes the layout: name and numbers, "." and build, " - " and
    // service pack, then the product ID in brackets. An absent value leaves out its separator too.
    ReadRegValue(state, kHklm, kNtVersionKey, "CSDVersion");
    if (!f.RegValueText.empty()) Append(state, 2, " - " + RegText(state));
    ReadRegValue(state, kHklm, kNtVersionKey, "ProductID");
    if (!f.RegValueText.empty()) Append(state, 2, " (" + RegText(state) + ")");
  }
}

}  // namespace agent
