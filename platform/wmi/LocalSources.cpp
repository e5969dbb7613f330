#include "platform/wmi/LocalSources.h"

#include <charconv>
#include <mutex>

#include "platform/netapi/NetShare.h"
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
  // The stored form "_SM_" major minor "|" hex, from the one table reader.
  const std::string text = sysinfo::ReadSMBiosText();
  if (text.size() < 7 || text.compare(0, 4, "_SM_") != 0 || text[6] != '|') return false;
  *major = text[4] - '0';
  *minor = text[5] - '0';
  bytes->clear();
  bytes->reserve((text.size() - 7) / 2);
  for (std::size_t i = 7; i + 1 < text.size(); i += 2) {
    unsigned byte = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + i + 2) return false;
    bytes->push_back(static_cast<char>(byte));
  }
  return true;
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

}  // namespace wmi
