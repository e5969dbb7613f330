#pragma once
// The machine's file systems as a Windows program sees its logical drives: one letter per file
// system, C: for "/", the rest from D: in mount order, each with the drive type code the
// programs know (2 removable, 3 fixed, 4 network, 5 CD-ROM).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sysinfo {

constexpr int kDriveRemovable = 2;
constexpr int kDriveFixed = 3;
constexpr int kDriveRemote = 4;
constexpr int kDriveCdRom = 5;

struct VolumeFigures {
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;  // every free block, also those kept for root
};

struct Volume {
  std::string letter;      // "C:"
  std::string mountPoint;  // "/"; empty for an optical drive without media
  int driveType = kDriveFixed;
  std::string fsType;  // "ext4"; empty for an optical drive without media
  std::string device;  // the kernel's block device name ("sda1", "sr0"), or the mount source
  std::optional<VolumeFigures> figures;  // absent when the size query fails
};

// The volumes of proc/self/mountinfo below the system root, then each optical drive (sr*) that
// holds no mounted file system. Pseudo and memory file systems get no letter; a file system
// mounted twice gets one. Figures come from statvfs at the real root, and from the lines
// "<mount point> <total bytes> <free bytes>" of the tree's file "statvfs" below a fixture root.
std::vector<Volume> ReadVolumeMap();

// The volume of a letter ("D:", any case); nullptr when the map has none.
const Volume* FindVolume(const std::vector<Volume>& volumes, std::string_view letter);

}  // namespace sysinfo
