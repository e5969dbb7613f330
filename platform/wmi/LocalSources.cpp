#include "platform/wmi/LocalSources.h"

#include <mutex>

#include "platform/netapi/NetShare.h"
#include "platform/sysinfo/DeviceRegistry.h"
#include "platform/sysinfo/DmiTable.h"
#include "platform/sysinfo/HardwareFacts.h"
#include "platform/sysinfo/HardwareIds.h"
#include "platform/sysinfo/InstalledPrograms.h"

namespace wmi {

std::vector<sysinfo::Volume> LocalVolumes() {
  return sysinfo::ReadVolumeMap();
}

std::vector<ShareFacts> LocalShares() {
  std::vector<netapi::ShareInfo2> shares;
  std::vector<ShareFacts> out;
  if (netapi::NetShareEnum("", 2, &shares) != 0) return out;
  for (const netapi::ShareInfo2& s : shares) out.push_back({s.netname, s.path});
  return out;
}

bool LocalSmbiosTable(int* major, int* minor, std::string* bytes) {
  return sysinfo::ReadSMBiosTable(major, minor, bytes);
}

std::uint64_t LocalMemoryKb() {
  return sysinfo::MemTotalBytes() / 1024;
}

void PciNames(std::uint16_t vendor, std::uint16_t device, std::string* vendorName,
              std::string* deviceName) {
  *vendorName = sysinfo::PciVendorName(vendor);
  *deviceName = sysinfo::PciDeviceName(vendor, device);
}

void MountUninstallView() {
  static std::once_flag once;
  std::call_once(once,
                 [] { reg::MountProvider(sysinfo::kUninstallKey, sysinfo::UninstallProvider()); });
}

void MountEnumView() {
  static std::once_flag once;
  std::call_once(once, [] { reg::MountProvider(sysinfo::kEnumKey, sysinfo::EnumProvider()); });
}

}  // namespace wmi
