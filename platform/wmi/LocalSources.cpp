#include "platform/wmi/LocalSources.h"

#include <cstdio>

#include "platform/sysinfo/DmiTable.h"

namespace wmi {

// The volume map and the memory figure come with the disk and memory facts of the system
// layer, the shares with the share list and the names with the PCI ids reader; until they are
// there these give nothing.

std::vector<VolumeFacts> LocalVolumes() { return {}; }

std::vector<ShareFacts> LocalShares() { return {}; }

bool LocalSmbiosTable(int* major, int* minor, std::string* bytes) {
  return sysinfo::ReadSMBiosTable(major, minor, bytes);
}

std::uint64_t LocalMemoryKb() { return 0; }

void PciNames(std::uint16_t vendor, std::uint16_t device, std::string* vendorName,
              std::string* deviceName) {
  char v[16], d[16];
  std::snprintf(v, sizeof v, "%04x", vendor);
  std::snprintf(d, sizeof d, "%04x", device);
  *vendorName = std::string("Vendor ") + v;
  *deviceName = std::string("Device ") + d;
}

}  // namespace wmi
