#pragma once
// The firmware's own facts as the kernel publishes them (sys/class/dmi/id, readable by every
// user except the serial numbers), and the registry values where the programs read them.

#include <memory>
#include <string>

#include "platform/registry/Registry.h"

namespace sysinfo {

inline constexpr const char* kDescriptionSystemKey = "HARDWARE\\DESCRIPTION\\System";

struct BiosFacts {
  std::string vendor;   // bios_vendor
  std::string version;  // bios_version
  std::string date;     // bios_date, as the firmware writes it ("04/01/2014")
  std::string systemVendor;
  std::string productName;
  std::string serial;  // product_serial: root only; empty for others
};

// Each text is the first line of its file, empty when the file is missing or unreadable.
BiosFacts ReadBiosFacts();

// The key HARDWARE\DESCRIPTION\System: SystemBiosVersion (REG_MULTI_SZ, one string
// "<vendor> - <version>") and SystemBiosDate (REG_SZ), each only when the firmware names it,
// and the subkey CentralProcessor (answered by its own view).
std::shared_ptr<reg::RegistryProvider> DescriptionSystemProvider();

}  // namespace sysinfo
