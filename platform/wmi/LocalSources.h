#pragma once
// The facts of this PC that other layers own and the local provider only passes on, each
// read through its owner's one reader.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sysinfo/VolumeMap.h"

namespace wmi {

// The volume-letter map (C: is "/"), in its order.
std::vector<sysinfo::Volume> LocalVolumes();

struct ShareFacts {
  std::string name;
  std::string path;
};
// The shares this computer offers, in the share enumeration's order.
std::vector<ShareFacts> LocalShares();

// The raw SMBIOS table as the DMI table reader gives it: true with the version and the
// structure bytes; false when the table is missing or unreadable (not root).
bool LocalSmbiosTable(int* major, int* minor, std::string* bytes);

// The total physical memory in kilobytes; 0 when unknown.
std::uint64_t LocalMemoryKb();

// The names of a PCI device as the ids list gives them; the numeric forms when it has none.
void PciNames(std::uint16_t vendor, std::uint16_t device, std::string* vendorName,
              std::string* deviceName);

// Mounts the Uninstall view of the installed packages once per process, where the registry
// provider and Win32_Product read it.
void MountUninstallView();
// The device tree's view (its DISPLAY branch holds the monitors), mounted once.
void MountEnumView();

}  // namespace wmi
