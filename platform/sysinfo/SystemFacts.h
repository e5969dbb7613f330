#pragma once
// The facts about this machine that the programs ask the platform for, read from the files
// below the system root (proc, sys, etc) and, at the real root only, from uname and the
// password database. Texts are UTF-8 and end at their first NUL.

#include <cstdint>
#include <string>
#include <vector>

namespace sysinfo {

// The platform identifier that marks this system in a version record: none of the Windows
// families, a modern system of its own.
constexpr std::uint32_t kVerPlatformLinux = 10;

struct VersionInfo {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;  // the kernel's patch level
  std::uint32_t platformId = kVerPlatformLinux;
  std::string csdVersion;  // the whole kernel release text, "6.1.0-18-amd64"
};

// The kernel release (proc/sys/kernel/osrelease, else uname at the real root); false when
// neither gives one.
bool GetVersionEx(VersionInfo* info);

// The host name (proc/sys/kernel/hostname, else uname at the real root); empty when none.
std::string HostName();

// The system's name for people: PRETTY_NAME of etc/os-release (else usr/lib/os-release), else
// its NAME, else "Linux".
std::string OsPrettyName();

struct ProcessorInfo {
  std::string name;       // "model name" (or "Processor", "cpu model"); empty when none is given
  std::uint32_t mhz = 0;  // "cpu MHz" rounded, else the cpufreq maximum; 0 when unknown
  int package = -1;       // "physical id"; -1 when not given
};
// One entry per logical processor of proc/cpuinfo, in its order.
std::vector<ProcessorInfo> Processors();

struct PrinterInfo {
  std::string name;
  std::string driver;  // the queue's make and model; empty when the queue names none
};
// The print queues of etc/cups/printers.conf; false when the file cannot be read (it is
// readable by root only on most systems).
bool Printers(std::vector<PrinterInfo>* printers);

// The name of the interface of the default IPv4 route with the lowest metric (proc/net/route);
// empty when there is none.
std::string DefaultRouteInterface();

// The name of the user the process runs as; empty when the password database has none.
std::string UserName();

}  // namespace sysinfo
