// The system classes of the local provider: the operating system, network adapters, volumes,
// shares, logged-on users (utmp), installed products (the registry's Uninstall view) and the
// health classes of root\WMI.

#include <utmp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/registry/Registry.h"
#include "platform/sysinfo/SysRoot.h"
#include "platform/sysinfo/SystemFacts.h"
#include "platform/wmi/LocalClasses.h"
#include "platform/wmi/LocalSources.h"
#include "platform/wmi/StdRegProv.h"
#include "platform/wmi/Wql.h"

namespace wmi::local {
namespace {

// A WMI date-time of a moment: yyyymmddHHMMSS.000000+ZZZ (minutes east of UTC).
std::string WmiDateTime(std::time_t t) {
  // The offset arrives in seconds: 3600 becomes 60 and prints as +060, while -18000 becomes -300
  // and prints as -300. The sign is written separately so that the digits are padded to three
  // places on either side of UTC.
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[96];
  const int offset = static_cast<int>(tm.tm_gmtoff / 60) % 1000;
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d.000000%c%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+',
                offset < 0 ? -offset : offset);
  return buf;
}

// 1044 for a Norwegian system, else 1033: the system's LANG (etc/default/locale), else the
// process's.
int SystemLanguage() {
  std::string text;
  std::string lang;
  if (sysinfo::ReadSysFile("etc/default/locale", &text)) {
    std::size_t p = text.find("LANG=");
    if (p != std::string::npos) {
      lang = sysinfo::FirstLineText(text.substr(p + 5));
      // Only the opening quote is dropped, because the test below looks at the start alone:
      // "nb_NO.UTF-8" in quotes still begins with nb and gives 1044.
      if (!lang.empty() && lang.front() == '"') lang = lang.substr(1);
    }
  }
  // The process's own environment describes the running system, so it is consulted only when the
  // system root is the real one.
  if (lang.empty() && sysinfo::AtRealRoot()) {
    const char* env = std::getenv("LANG");
    if (env) lang = env;
  }
  for (const char* no : {"nb", "nn", "no"}) {
    if (lang.rfind(no, 0) == 0) return 1044;
  }
  return 1033;
}

// One login record. The id is the record's position in utmp, and it ties a Win32_LogonSession to
// the Win32_LoggedOnUser that refers to it.
struct Session {
  std::string user;
  std::string host;
  int id = 0;
};

// The user processes of utmp, in its order.
std::vector<Session> Sessions() {
  std::vector<Session> out;
  std::string raw;
  if (!sysinfo::ReadSysFile("var/run/utmp", &raw, 4 << 20) &&
      !sysinfo::ReadSysFile("run/utmp", &raw, 4 << 20)) {
    return out;
  }
  // Steps through whole records; a partial record at the end is ignored.
  for (std::size_t pos = 0; pos + sizeof(utmp) <= raw.size(); pos += sizeof(utmp)) {
    utmp u;
    // Copied out because the bytes of a string need not be aligned for the structure.
    std::memcpy(&u, raw.data() + pos, sizeof u);
    if (u.ut_type != USER_PROCESS) continue;
    Session s;
    // utmp's text fields have no terminating zero when full, so the length is bounded by the field
    // size.
    s.user.assign(u.ut_user, strnlen(u.ut_user, sizeof u.ut_user));
    s.host.assign(u.ut_host, strnlen(u.ut_host, sizeof u.ut_host));
    // Skipped records count too: a user process in the third record gets id 2 even if the first
    // two were of other types. The ids are therefore distinct within one read, though not
    // consecutive.
    s.id = static_cast<int>(pos / sizeof(utmp));
    if (!s.user.empty()) out.push_back(std::move(s));
  }
  return out;
}

// The object path of an account. Its keys, Domain and Name, must stay the ones that Account marks
// as keys, with the same server name, or the reference would match no instance.
std::string AccountPath(const std::string& server, const std::string& name) {
  return "\\\\" + server + "\\root\\cimv2:Win32_Account.Domain=" + QuotePathValue(server) +
         ",Name=" + QuotePathValue(name);
}

// The object path of a session, keyed by LogonId as text just as LogonSession writes it.
std::string SessionPath(const std::string& server, int id) {
  return "\\\\" + server +
         "\\root\\cimv2:Win32_LogonSession.LogonId=" + QuotePathValue(std::to_string(id));
}

}  // namespace

std::string ThisServerName() {
  std::string name = sysinfo::HostName();
  if (name.empty()) name = "localhost";
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void OperatingSystem(std::vector<Object>* out) {
  Object o("Win32_OperatingSystem");
  const std::string caption = sysinfo::OsPrettyName();
  sysinfo::VersionInfo v;
  const bool version = sysinfo::GetVersionEx(&v);
  o.Set("BootDevice", "/");
  o.Set("Caption", caption);
  o.Set("CSName", ThisServerName());
  std::string stat;
  if (sysinfo::ReadSysFile("proc/stat", &stat)) {
    // The leading newline ties the match to the start of a line. The match is 7 characters long,
    // so p + 7 is the first digit of the boot time in seconds since the epoch.
    std::size_t p = stat.find("\nbtime ");
    if (p != std::string::npos) {
      o.Set("LastBootUpTime", WmiDateTime(std::atoll(stat.c_str() + p + 7)), CimType::kDatetime);
    }
  }
  o.Set("LocalDateTime", WmiDateTime(std::time(nullptr)), CimType::kDatetime);
  o.Set("Name", caption + "|/|", CimType::kString, true);
  o.Set("OSLanguage", Value::Integer(SystemLanguage()), CimType::kUint32);
  o.Set("Status", "OK");
  const std::uint64_t kb = LocalMemoryKb();
  // 0 means the total is unknown, which is reported as Null and not as a machine without memory.
  o.Set("TotalVisibleMemorySize", kb ? Value::Uint64(kb) : Value::Null(), CimType::kUint64);
  o.Set("Version", version ? Value(v.csdVersion) : Value::Null());
  out->push_back(std::move(o));
}

void NetworkAdapter(std::vector<Object>* out) {
  for (const std::string& name : sysinfo::ListSysDir("sys/class/net")) {
    const std::string base = "sys/class/net/" + name + "/";
    bool present = false;
    const std::string index = SysText(base + "ifindex", &present);
    // The index becomes the DeviceID key, so an entry without one is skipped.
    if (!present) continue;
    std::string mac = SysText(base + "address");
    for (char& c : mac) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Loopback reports an all-zero address; clearing it makes MACAddress Null.
    if (mac == "00:00:00:00:00:00") mac.clear();
    // Software adapters (loopback, bridges, veth) have no device behind them and no maker.
    Value manufacturer = Value::Null();
    std::string description = name;
    bool vendorPresent = false;
    const std::string vendor = SysText(base + "device/vendor", &vendorPresent);
    if (vendorPresent) {
      std::string vendorName, deviceName;
      // sysfs writes the ids in hexadecimal with a prefix, which strtoul accepts in base 16:
      // "0x1234" gives 4660.
      PciNames(static_cast<std::uint16_t>(std::strtoul(vendor.c_str(), nullptr, 16)),
               static_cast<std::uint16_t>(
                   std::strtoul(SysText(base + "device/device").c_str(), nullptr, 16)),
               &vendorName, &deviceName);
      manufacturer = Value(vendorName);
      description = deviceName;
    }
    const std::string oper = SysText(base + "operstate");
    Object o("Win32_NetworkAdapter");
    o.Set("AdapterType", SysText(base + "type") == "1" ? Value("Ethernet 802.3") : Value::Null());
    o.Set("Caption", description);
    o.Set("Description", description);
    o.Set("DeviceID", index, CimType::kString, true);
    o.Set("MACAddress", TextOrNull(mac));
    o.Set("Manufacturer", manufacturer);
    o.Set("Name", description);
    o.Set("NetConnectionID", name);
    // Any state but "up" gives 7, including the "unknown" that loopback commonly reports.
    o.Set("NetConnectionStatus", Value::Integer(oper == "up" ? 2 : 7), CimType::kUint16);
    out->push_back(std::move(o));
  }
}

void LogicalDisk(std::vector<Object>* out) {
  for (const sysinfo::Volume& v : LocalVolumes()) {
    Object o("Win32_LogicalDisk");
    o.Set("Caption", v.letter);
    o.Set("DeviceID", v.letter, CimType::kString, true);
    o.Set("DriveType", Value::Integer(v.driveType), CimType::kUint32);
    o.Set("FileSystem", TextOrNull(v.fsType));
    // A volume without figures gets Null for its free space and size, which keeps it apart from a
    // full or empty one.
    o.Set("FreeSpace", v.figures ? Value::Uint64(v.figures->freeBytes) : Value::Null(),
          CimType::kUint64);
    o.Set("Name", v.letter);
    o.Set("Size", v.figures ? Value::Uint64(v.figures->totalBytes) : Value::Null(),
          CimType::kUint64);
    out->push_back(std::move(o));
  }
}

void Share(std::vector<Object>* out) {
  for (const ShareFacts& s : LocalShares()) {
    Object o("Win32_Share");
    o.Set("Caption", s.name);
    o.Set("Name", s.name, CimType::kString, true);
    o.Set("Path", s.path);
    out->push_back(std::move(o));
  }
}

void Account(std::vector<Object>* out) {
  const std::string server = ThisServerName();
  std::vector<std::string> seen;
  for (const Session& s : Sessions()) {
    bool known = false;
    // One account per user name, in order of first appearance: a user with three sessions gives
    // one Win32_Account but three Win32_LogonSession objects.
    for (const std::string& n : seen) known = known || n == s.user;
    if (known) continue;
    seen.push_back(s.user);
    Object o("Win32_Account");
    o.Set("Caption", server + "\\" + s.user);
    o.Set("Domain", server, CimType::kString, true);
    o.Set("LocalAccount", Value::Boolean(true), CimType::kBoolean);
    o.Set("Name", s.user, CimType::kString, true);
    o.Set("SIDType", Value::Integer(1), CimType::kUint8);
    o.Set("Status", "OK");
    out->push_back(std::move(o));
  }
}

void LogonSession(std::vector<Object>* out) {
  for (const Session& s : Sessions()) {
    Object o("Win32_LogonSession");
    o.Set("AuthenticationPackage", "PAM");
    o.Set("LogonId", std::to_string(s.id), CimType::kString, true);
    // A session from another host is a remote one; an X display (":0") is this machine's.
    const bool remote = !s.host.empty() && s.host[0] != ':';
    // An empty host or ":0" gives 2, and a host such as "alpha" gives 10.
    o.Set("LogonType", Value::Integer(remote ? 10 : 2), CimType::kUint32);
    out->push_back(std::move(o));
  }
}

// Joins each session to its account, one object per session. utmp is read afresh here, so the ids
// agree with those of LogonSession as long as the records keep their positions between the two
// reads.
void LoggedOnUser(std::vector<Object>* out) {
  const std::string server = ThisServerName();
  for (const Session& s : Sessions()) {
    Object o("Win32_LoggedOnUser");
    o.Set("Antecedent", AccountPath(server, s.user), CimType::kReference, true);
    o.Set("Dependent", SessionPath(server, s.id), CimType::kReference, true);
    out->push_back(std::move(o));
  }
}

void Product(std::vector<Object>* out) {
  constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  // Must come before the keys are listed, since the installed packages appear under the Uninstall
  // key through this view.
  MountUninstallView();
  StdRegProv reg;
  std::vector<std::string> keys;
  if (reg.EnumKey(reg::kHkeyLocalMachine, kUninstall, &keys) != 0) return;
  for (const std::string& key : keys) {
    const std::string path = std::string(kUninstall).append("\\").append(key);
    std::string name, version, vendor, location;
    // The name is one of the object's keys, so an entry without a display name is left out.
    if (reg.GetStringValue(reg::kHkeyLocalMachine, path, "DisplayName", &name) != 0 ||
        name.empty()) {
      continue;
    }
    std::uint32_t system = 0;
    // Entries marked as system components are hidden. A missing value makes the read fail, and the
    // entry is then kept as an ordinary program.
    if (reg.GetDWORDValue(reg::kHkeyLocalMachine, path, "SystemComponent", &system) == 0 &&
        system == 1) {
      continue;
    }
    // An absent value leaves its text empty, which the object gives as Null.
    (void)reg.GetStringValue(reg::kHkeyLocalMachine, path, "DisplayVersion", &version);
    (void)reg.GetStringValue(reg::kHkeyLocalMachine, path, "Publisher", &vendor);
    (void)reg.GetStringValue(reg::kHkeyLocalMachine, path, "InstallLocation", &location);
    Object o("Win32_Product");
    o.Set("Caption", name);
    o.Set("IdentifyingNumber", key, CimType::kString, true);
    o.Set("InstallLocation", TextOrNull(location));
    o.Set("Name", name, CimType::kString, true);
    o.Set("Vendor", TextOrNull(vendor));
    o.Set("Version", TextOrNull(version), CimType::kString, true);
    out->push_back(std::move(o));
  }
}

void ThermalZoneTemperature(std::vector<Object>* out) {
  // Kelvin tenths from the kernel's millidegrees Celsius.
  auto tenthsKelvin = [](const std::string& milli) {
    // Dividing millidegrees by 100 gives tenths of a degree, and 2732 is 273.15 K in tenths,
    // rounded up. For example, 45000 becomes 450 + 2732 = 3182, that is 318.2 K.
    return static_cast<std::int64_t>(std::llround(std::atof(milli.c_str()) / 100.0)) + 2732;
  };
  for (const std::string& zone : sysinfo::ListSysDir("sys/class/thermal")) {
    // The directory also holds cooling devices, which have no temperature of their own.
    if (zone.rfind("thermal_zone", 0) != 0) continue;
    const std::string base = "sys/class/thermal/" + zone + "/";
    bool present = false;
    const std::string temp = SysText(base + "temp", &present);
    if (!present || temp.empty()) continue;
    std::int64_t passive = 0, critical = 0;
    // Trip points are read from 0 upwards until the first missing number, with 32 as the upper
    // bound. The first passive and the first critical point are used; a kind that is not found
    // stays 0 in the object.
    for (int i = 0; i < 32; ++i) {
      bool has = false;
      const std::string type = SysText(base + "trip_point_" + std::to_string(i) + "_type", &has);
      if (!has) break;
      const std::string t = SysText(base + "trip_point_" + std::to_string(i) + "_temp");
      if (type == "passive" && !passive) passive = tenthsKelvin(t);
      if (type == "critical" && !critical) critical = tenthsKelvin(t);
    }
    Object o("MSAcpi_ThermalZoneTemperature");
    o.Set("Active", Value::Boolean(true), CimType::kBoolean);
    o.Set("CriticalTripPoint", Value::Integer(critical), CimType::kUint32);
    o.Set("CurrentTemperature", Value::Integer(tenthsKelvin(temp)), CimType::kUint32);
    o.Set("InstanceName", "ACPI\\ThermalZone\\" + zone, CimType::kString, true);
    o.Set("PassiveTripPoint", Value::Integer(passive), CimType::kUint32);
    // Linux keeps no thermal constants.
    o.Set("ThermalConstant1", Value::Null(), CimType::kUint32);
    o.Set("ThermalConstant2", Value::Null(), CimType::kUint32);
    out->push_back(std::move(o));
  }
}

}  // namespace wmi::local
