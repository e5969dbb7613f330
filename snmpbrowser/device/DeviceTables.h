#pragma once
// Small lookups of the answer decoder and the host tables of disk-array answers.

#include <cstdint>
#include <string>

#include "snmpbrowser/HostTables.h"

namespace snmpdevice {

// The name of an interface type (exact text), or the empty text.
std::string IfTypeName(const std::string& value);
// "Cisco " + the chassis type's name, or "Cisco Product " + n.
std::string CiscoModelName(std::int16_t n);
// The largest condition code of a packed condition array (4 octets an entry, the code in the
// second); 0 when the length is not a multiple of 4.
std::int16_t WorstCondition(const std::string& value);

// File the fields of a drive or a volume under its key; false when the table is full.
bool StoreDriveRow(const std::string& key, const snmpbrowser::DriveRow& row);
bool StoreVolumeRow(const std::string& key, const snmpbrowser::VolumeRow& row);
// Appends the host tables to the record's DiskRaidDisk and DiskRaidVolume.
void ComposeRaidLists();

}  // namespace snmpdevice
