#pragma once
// The two host tables in which the drive and volume answers of disk-array agents are gathered
// row by row during a host walk, then written as the record's RAID lists.

#include <array>
#include <string>

namespace snmpbrowser {

struct DriveRow {
  std::string Key{}, Vendor{}, Model{}, Capacity{}, ExcludeMark{}, BlockSize{}, BlockCount{};
};

struct VolumeRow {
  std::string Key{}, Name{}, Capacity{}, RaidLevel{};
};

constexpr std::size_t kHostTableRows = 101;  // rows 0 to 100
using DriveTableRows = std::array<DriveRow, kHostTableRows>;
using VolumeTableRows = std::array<VolumeRow, kHostTableRows>;

}  // namespace snmpbrowser
