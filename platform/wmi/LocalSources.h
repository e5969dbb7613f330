#pragma once
// The facts of this PC that other layers own and the local provider only passes on. Until a
// source exists each answers with nothing, so its classes list no instances (or its
// properties stay null); each one is the single place where its owner's reader plugs in.

#include <cstdint>
#include <string>
#include <vector>

namespace wmi {

struct VolumeFacts {
  std::string letter;      // "C:"
  int driveType = 0;       // 3 local disk, 2 removable, 4 network, 5 optical
  std::string fileSystem;  // "ext4"
  std::uint64_t size = 0;
  std::uint64_t free = 0;
};
// The volume-letter map (C: is "/"), in its order.
std::vector<VolumeFacts> LocalVolumes();

struct ShareFacts {
  std::string name;
  std::string path;
};
// The shares this computer offers, in the share list's order.
std::vector<ShareFacts> LocalShares();

// The raw SMBIOS table: true with the version and the structure bytes.
bool LocalSmbiosTable(int* major, int* minor, std::string* bytes);

// The total physical memory in kilobytes; 0 when unknown.
std::uint64_t LocalMemoryKb();

// The names of a PCI device ("<vendor>", "<device>") as the ids list gives them; the numeric
// forms when the list has none.
void PciNames(std::uint16_t vendor, std::uint16_t device, std::string* vendorName,
              std::string* deviceName);

}  // namespace wmi
