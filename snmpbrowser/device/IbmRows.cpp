// Rows of IBM server agents: the system tables, the system information tables and the RAID
// adapters with their disks and logical drives.

#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::DriveRow;
using snmpbrowser::Record;
using snmpbrowser::VolumeRow;

// Identifier prefixes of the name columns of adapters, disks and logical drives. Each one repeats
// the pattern of the first row in its table below, and the other rows of that table pass it to
// ParentAt. A prefix and its first row therefore have to be changed together, or the detail rows
// would refer to a column that no row decodes.
constexpr Lit kAdapter = "1.3.6.1.4.1.2.6.129.39.2.1.2.1.1.3.";
constexpr Lit kDisk = "1.3.6.1.4.1.2.6.129.39.2.1.2.2.1.5.";
constexpr Lit kLogical = "1.3.6.1.4.1.2.6.129.39.2.1.2.3.1.2.";

// clang-format off
constexpr Row kSystemRows[] = {
  // contains                                      caption              value    image       parent   record
  {"1.3.6.1.4.1.2.6.71.129.72.1.1.3.1.2.",   "OS: ",              nullptr, nullptr,    nullptr, Assign<&Record::OS>},
  {"1.3.6.1.4.1.2.6.71.129.72.1.1.3.1.3.",   "OS ver: ",          nullptr, nullptr,    nullptr, AppendSpaced<&Record::OS>},
  {"1.3.6.1.4.1.2.6.71.129.72.1.1.4.1.2.",   "BIOS vendor: ",     nullptr, "chip",     nullptr, nullptr},
  {"1.3.6.1.4.1.2.6.71.129.72.1.1.4.1.3.",   "BIOS ver: ",        nullptr, "chip",     nullptr, Assign<&Record::BiosVer>},
  {"1.3.6.1.4.1.2.6.71.129.72.1.1.29.1.1.",  "KeyboardLayout: ",  nullptr, "keyboard", nullptr, Assign<&Record::Tastatur>},
  {"1.3.6.1.4.1.2.6.71.129.72.1.1.29.1.2.",  "KeyboardType: ",    nullptr, "keyboard", nullptr, AssignIfEmpty<&Record::Tastatur>},
  {"1.3.6.1.4.1.2.6.71.129.72.1.1.34.1.1.",  "Product Name: ",    nullptr, "computer", nullptr, nullptr},
};
// The closing dot of a pattern keeps column numbers apart: "60.3.1.3." is not contained in
// "60.3.1.30.", which a pattern without the dot would also match. The first row has no such dot,
// so it accepts whatever follows its last number. MaskinType comes from the product name in column
// 9; the server model in column 8 is only displayed.
constexpr Row kInformationRows[] = {
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.2.1.2",    "Server Name: ",         nullptr, "computer", nullptr, nullptr},
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.3.1.2.",   "System Name: ",         nullptr, "computer", nullptr, nullptr},
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.3.1.3.",   "System UUID: ",         nullptr, nullptr,    nullptr, nullptr},
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.3.1.4.",   "System AssetNumber: ",  nullptr, nullptr,    nullptr, nullptr},
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.3.1.5.",   "System AssetTag: ",     nullptr, nullptr,    nullptr, nullptr},
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.3.1.8.",   "Server Model: ",        nullptr, "computer", nullptr, nullptr},
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.3.1.9.",   "Product Name: ",        nullptr, "computer", nullptr, Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.2.6.129.31.1.1.60.3.1.10.",  "Serial number: ",       nullptr, nullptr,    nullptr, Assign<&Record::Serienummer>},
};
// clang-format on

// clang-format off
constexpr Case kAdapterStatus[] = {
  {"1", "OK",     "statusok",   "card-ok",   1},
  {"2", "Failed", "statusfail", "card-fail", 3, "|Error|Array Controller Status Failed warning. Check the status of the computer"},
  {nullptr, ""},
};
// In the coloured entries the number goes with the image: 1 with ok, 2 with warning, 3 with fail.
// Just the warning and fail entries carry a "|Warning|" or "|Error|" text. "7" and "9" have a text
// but no image or number, and "8" has no entry of its own.
constexpr Case kDiskState[] = {
  {"1", "Dead",    "statusfail",    "disk-fail",    3, "|Error|Disk Array physical disk Dead warning. Check the status of the computer"},
  {"2", "Online",  "statusok",      "disk-ok",      1},
  {"3", "Standby", "statusok",      "disk-ok",      1},
  {"4", "Rebuild", "statuswarning", "disk-warning", 2, "|Warning|Disk Array physical disk warning. Check the status of the computer"},
  {"5", "Spare",   "statusok",      "disk-ok",      1},
  {"6", "Ready",   "statusok",      "disk-ok",      1},
  {"7", "Empty"},
  {"9", "Unknown"},
  {nullptr, ""},
};
// The codes of logical drives are numbered differently from those of disks: "1" is Online here but
// Dead in kDiskState, and "2" is Critical here but Online there. The two tables must not be
// swapped or merged.
constexpr Case kDriveState[] = {
  {"1", "Online",    "statusok",      "volume-ok",      1},
  {"2", "Critical",  "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Critical warning. Check the status of the computer"},
  {"3", "Offline",   "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Offline warning. Check the status of the computer"},
  {"4", "Migrating", "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Migrating warning. Check the status of the computer"},
  {"5", "Free"},
  {"9", "Unknown"},
  {nullptr, ""},
};
// Two plain texts without images or status numbers; unlike the state tables above, this one does
// not end in an entry with a null code.
constexpr Case kCacheMode[] = {{"1", "WriteBack"}, {"2", "WriteThrough"}};
// clang-format on

bool RaidLevel(Answer& a) {
  // Idx::kWhole is also what the name and size rows of kLogicalRows use, so level, name and
  // capacity of one drive meet under the same key. Another choice here would split the volume into
  // two entries.
  std::string index;
  if (!RowIndex(a, Idx::kWhole, &index)) return false;
  // Only the stored field gets the prefix: for "5" the volume holds "RAID 5", while a.value stays
  // "5" behind the caption "Drive RAID level:".
  return StoreVolumeField(index, &VolumeRow::RaidLevel, "RAID " + a.value);
}

// clang-format off
constexpr Row kAdapterRows[] = {
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.1.1.3.",  nullptr,          nullptr,             "card",  nullptr,            Append<&Record::DiskRaidController>},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.1.1.4.",  "Bios Ver.:",     nullptr,             nullptr, ParentAt<kAdapter>, nullptr},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.1.1.5.",  "Firmware Ver.:", nullptr,             nullptr, ParentAt<kAdapter>, nullptr},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.1.1.13.", "Stripe Size:",   nullptr,             nullptr, ParentAt<kAdapter>, nullptr},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.1.1.15.", "Vendor:",        nullptr,             nullptr, ParentAt<kAdapter>, nullptr},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.1.1.16.", "Status:",        Map<kAdapterStatus>, nullptr, ParentAt<kAdapter>, nullptr},
};
// Model and capacity are filed with the same prefix and index choice, which makes them fields of
// one drive. State and PreFail have no record function and so do not reach the DriveRow.
constexpr Row kDiskRows[] = {
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.2.1.5.",  "Physical disk ",  nullptr,           "disk",  nullptr,         StoreDrive<"", Idx::kWhole, &DriveRow::Model>},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.2.1.6.",  "Size:",           AppendText<" MB">, nullptr, ParentAt<kDisk>, StoreDrive<"", Idx::kWhole, &DriveRow::Capacity>},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.2.1.7.",  "Device Status:",  Map<kDiskState>,   nullptr, ParentAt<kDisk>, nullptr},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.2.1.10.", "PreFail:",        nullptr,           nullptr, ParentAt<kDisk>, nullptr},
};
// The name column often holds little more than a label, so "Logical Drive " goes in front: "1"
// becomes "Logical Drive 1". RAID level needs its own function because its prefix belongs in the
// stored volume and not in the displayed value.
constexpr Row kLogicalRows[] = {
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.3.1.2.", nullptr,              PrependText<"Logical Drive ">, nullptr, nullptr,            StoreVolume<"", Idx::kWhole, &VolumeRow::Name>},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.3.1.4.", "Status:",            Map<kDriveState>,              nullptr, ParentAt<kLogical>, nullptr},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.3.1.5.", "Size:",              AppendText<" MB">,             nullptr, ParentAt<kLogical>, StoreVolume<"", Idx::kWhole, &VolumeRow::Capacity>},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.3.1.6.", "Drive RAID level:",  nullptr,                       nullptr, ParentAt<kLogical>, RaidLevel},
  {"1.3.6.1.4.1.2.6.129.39.2.1.2.3.1.7.", "WriteCacheMode:",    Map<kCacheMode>,               nullptr, ParentAt<kLogical>, nullptr},
};
// clang-format on

}  // namespace

// Picks the table by the section of the identifier, from the widest test to the narrowest. An IBM
// identifier outside the three sections, such as one under "2.6.129.40.", leaves unchanged.
void DecodeIbm(Answer& a) {
  if (!Contains(a.oid, "1.3.6.1.4.1.2.")) return;
  // The version row extends the OS field that the name row assigns, so the name's answer has to
  // arrive first.
  if (Contains(a.oid, "1.3.6.1.4.1.2.6.71.129.72.")) ChainOrSuppress(kSystemRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.2.6.129.31.1.1.60.")) ChainOrSuppress(kInformationRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.2.6.129.39.")) {
    // The RAID section is split by table number before any row is tried: "39.2.1.2.2.1.7.4" skips
    // the adapter rows, goes to kDiskRows and is decoded there as a device status.
    if (Contains(a.oid, "1.3.6.1.4.1.2.6.129.39.2.1.2.1.")) {
      ChainOrSuppress(kAdapterRows, a);
    } else if (Contains(a.oid, "1.3.6.1.4.1.2.6.129.39.2.1.2.2.")) {
      ChainOrSuppress(kDiskRows, a);
    } else if (Contains(a.oid, "1.3.6.1.4.1.2.6.129.39.2.1.2.3.")) {
      ChainOrSuppress(kLogicalRows, a);
    } else {
      // Reached by RAID identifiers outside the three tables, for example under "39.2.1.2.4.";
      // they are suppressed here because no row list gets to see them.
      Suppress(a);
    }
  }
}

}  // namespace snmpdevice
