/*
 * Passes facts owned by the sysinfo, netapi and registry layers on to the class builders,
 * converting shape or unit where the two differ. The readers keep nothing between calls; the
 * mounts are the exception, each guarded by its own process-wide flag.
 */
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
  // A failed enumeration looks the same to callers as a computer without shares.
  if (netapi::NetShareEnum("", 2, &shares) != 0) return out;
  for (const netapi::ShareInfo2& s : shares) out.push_back({s.netname, s.path});
  return out;
}

bool LocalSmbiosTable(int* major, int* minor, std::string* bytes) {
  return sysinfo::ReadSMBiosTable(major, minor, bytes);
}

std::uint64_t LocalMemoryKb() {
  // Whole kilobytes, the remainder dropped; an unknown total of 0 stays 0.
  return sysinfo::MemTotalBytes() / 1024;
}

void PciNames(std::uint16_t vendor, std::uint16_t device, std::string* vendorName,
              std::string* deviceName) {
  *vendorName = sysinfo::PciVendorName(vendor);
  *deviceName = sysinfo::PciDeviceName(vendor, device);
}

namespace {

// A view that cannot be mounted leaves the stored keys alone to be listed; the failure is logged.
void MountView(const char* key, std::shared_ptr<reg::RegistryProvider> provider) {
  const long st = reg::MountProvider(key, std::move(provider));
  if (st != reg::kErrorSuccess) reg::LogFailure(std::string("mounting the view at ") + key, st);
}

}  // namespace

void MountUninstallView() {
  static std::once_flag once;
  // Concurrent callers wait until the first mount has finished. A failed mount is logged and still
  // counts as done, so it is not tried again in this process.
  std::call_once(once, [] { MountView(sysinfo::kUninstallKey, sysinfo::UninstallProvider()); });
}

void MountEnumView() {
  static std::once_flag once;
  std::call_once(once, [] { MountView(sysinfo::kEnumKey, sysinfo::EnumProvider()); });
}

}  // namespace wmi
