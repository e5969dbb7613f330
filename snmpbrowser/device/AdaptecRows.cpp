// Rows of the storage agent of RAID adapters: SCSI units and their adapters, adapters,
// containers and physical devices, with the drives and volumes they give the host tables.

#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::DriveRow;
using snmpbrowser::Record;
using snmpbrowser::VolumeRow;

// These prefixes are the key columns of the five tables. They end in a dot so that an index can
// follow directly: kUnit with index 2 gives 1.3.6.1.4.1.134.27.2.12.2.1.1.1.2. Each has to agree
// with the first row of its table below, because the other columns find their node through it; a
// change on one side alone makes them look for a key that was not filed.
constexpr Lit kUnit = "1.3.6.1.4.1.134.27.2.12.2.1.1.1.";
constexpr Lit kScsiAdapter = "1.3.6.1.4.1.134.27.2.12.3.1.1.1.";
constexpr Lit kAdapter = "1.3.6.1.4.1.134.27.3.5.3.1.1.";
constexpr Lit kContainer = "1.3.6.1.4.1.134.27.3.5.4.1.2.";
constexpr Lit kDevice = "1.3.6.1.4.1.134.27.3.5.5.1.2.";

// clang-format off
constexpr Case kUnitType[] = {
  {"2",  "Unknown"},
  {"3",  "Disk",  "disk",  "disk"},
  {"8",  "CDRom", "cdrom", "cdrom"},
  {"12", "Tape",  "tape",  "tape"},
  {nullptr, "Other"},
};
// The codes differ from those of kUnitType: a disk is "0" here and "3" there, so the two maps
// cannot be shared. The text "Disk" is more than a label, since ExcludeKind compares with it. The
// entry without a code stands last and takes the remaining values, so "5" reads "Other".
constexpr Case kDeviceType[] = {
  {"0", "Disk",      "disk",      "disk"},
  {"3", "Backplane", "processor", "processor"},
  {nullptr, "Other"},
};
// A known status carries two image names, one for the status and one for the volume; "5" and "6"
// share both and differ in their texts. "3" carries no message. The closing entry has an empty
// text, and SnmpTree::FileAnswer adds no node for a value that is empty after decoding.
constexpr Case kContainerStatus[] = {
  {"3", "OK",             "statusok",      "volume-ok",      1},
  {"4", "NonCritical",    "statuswarning", "volume-warning", 2, "|Warning|Disk Array Container NonCritical warning. Check the status of the computer"},
  {"5", "Critical",       "statusfail",    "volume-fail",    3, "|Error|Disk Array Container Critical warning. Check the status of the computer"},
  {"6", "NonRecoverable", "statusfail",    "volume-fail",    3, "|Error|Disk Array Container NonRecoverable warning. Check the status of the computer"},
  {nullptr, ""},
};
// Same codes as kContainerStatus, but with disk images and messages about a physical disk, so a
// code added to one map usually belongs in the other too.
constexpr Case kDeviceStatus[] = {
  {"3", "OK",             "statusok",      "disk-ok",      1},
  {"4", "NonCritical",    "statuswarning", "disk-warning", 2, "|Warning|Disk Array physical disk NonCritical warning. Check the status of the computer"},
  {"5", "Critical",       "statusfail",    "disk-fail",    3, "|Error|Disk Array physical disk Critical warning. Check the status of the computer"},
  {"6", "NonRecoverable", "statusfail",    "disk-fail",    3, "|Error|Disk Array physical disk NonRecoverable warning. Check the status of the computer"},
  {nullptr, ""},
};
// clang-format on

// "0" shows nothing; any other size in kilobytes.
bool Size(Answer& a) {
  // The test is on the exact text "0". The emptied value still returns true: the answer counts as
  // handled, and the empty value is what keeps SnmpTree::FileAnswer from adding a node for it.
  if (a.value == "0") {
    a.value.clear();
    return true;
  }
  // The number is not parsed or scaled; the unit is put behind the text as it came, so "2048"
  // becomes "2048 KB".
  a.value += " KB";
  return true;
}

// Anything but a disk is kept off the array disks by its kind.
bool ExcludeKind(Answer& a) {
  // This compares with the mapped text, not the agent's code, so Map<kDeviceType> has to run
  // first. Code "0" has become "Disk" and stores nothing; code "3" has become "Backplane", which
  // is stored as the drive's ExcludeMark. Renaming "Disk" in the map would mark real disks as
  // excluded.
  if (a.value == "Disk") return true;
  return StoreDrive<"", Idx::kLast, &DriveRow::ExcludeMark>(a);
}

// clang-format off
constexpr Row kUnitRows[] = {
  // contains                                   caption             value           image    parent                                                record
  {"1.3.6.1.4.1.134.27.2.12.2.1.1.1.",  "Index: ",          nullptr,        nullptr, ParentAt<kScsiAdapter, Idx::kLast>,                   nullptr},
  {"1.3.6.1.4.1.134.27.2.12.2.1.1.2.",  "UnitType: ",       Map<kUnitType>, nullptr, ParentAt<kUnit, Idx::kLast>,                          nullptr},
  {"1.3.6.1.4.1.134.27.2.12.2.1.1.3.",  nullptr,            nullptr,        nullptr, MergeAt<kUnit, Idx::kLast, Merge::kReplace>,          nullptr},
  {"1.3.6.1.4.1.134.27.2.12.2.1.1.5.",  "BlockSize: ",      Size,           nullptr, ParentAt<kUnit, Idx::kLast>,                          nullptr},
  {"1.3.6.1.4.1.134.27.2.12.2.1.1.6.",  "MediaCapacity: ",  Size,           nullptr, ParentAt<kUnit, Idx::kLast>,                          nullptr},
};
// Column 1 makes the adapter's node as "Index: n", and column 2 then replaces that text with its
// own value and adds it to the HDC field. The node's key stays that of column 1, which is where
// the units of kUnitRows look for their parent.
constexpr Row kScsiAdapterRows[] = {
  {"1.3.6.1.4.1.134.27.2.12.3.1.1.1.",  "Index: ",          nullptr,        "card",  nullptr,                                              nullptr},
  {"1.3.6.1.4.1.134.27.2.12.3.1.1.2.",  nullptr,            nullptr,        nullptr, MergeAt<kScsiAdapter, Idx::kLast, Merge::kReplace>,   Append<&Record::HDC>},
};
// Column 1 makes the node, column 3 replaces its text and adds the same adapter to
// DiskRaidController, and column 4 hangs below it. Containers and physical devices use this node
// as their parent as well.
constexpr Row kAdapterRows[] = {
  {"1.3.6.1.4.1.134.27.3.5.3.1.1",      nullptr,            nullptr,        "card",  nullptr,                                              nullptr},
  {"1.3.6.1.4.1.134.27.3.5.3.1.3",      nullptr,            nullptr,        nullptr, MergeAt<kAdapter, Idx::kLast, Merge::kReplace>,       Append<&Record::DiskRaidController>},
  {"1.3.6.1.4.1.134.27.3.5.3.1.4",      "Bios Ver: ",       nullptr,        nullptr, ParentAt<kAdapter, Idx::kLast>,                       nullptr},
};
// The value of column 2 is the adapter's number: value "1" puts the container under kAdapter
// followed by 1. That number is no useful label, so column 3 replaces it, value "0" giving
// "Container 0". The columns after it hang below the container by their last index.
constexpr Row kContainerRows[] = {
  {"1.3.6.1.4.1.134.27.3.5.4.1.2",  nullptr,                      nullptr,                   "volume", ParentByValue<kAdapter>,                          nullptr},
  {"1.3.6.1.4.1.134.27.3.5.4.1.3",  nullptr,                      PrependText<"Container ">, nullptr,  MergeAt<kContainer, Idx::kLast, Merge::kReplace>, StoreVolume<"", Idx::kLast, &VolumeRow::Name, true>},
  {"1.3.6.1.4.1.134.27.3.5.4.1.4",  "Logical disk size: ",        AppendText<" MB">,         nullptr,  ParentAt<kContainer, Idx::kLast>,                 StoreVolume<"", Idx::kLast, &VolumeRow::Capacity, true>},
  {"1.3.6.1.4.1.134.27.3.5.4.1.5",  "Drive letter/Mount point: ", nullptr,                   nullptr,  ParentAt<kContainer, Idx::kLast>,                 nullptr},
  {"1.3.6.1.4.1.134.27.3.5.4.1.6",  "Raid Type: ",                nullptr,                   nullptr,  ParentAt<kContainer, Idx::kLast>,                 StoreVolume<"", Idx::kLast, &VolumeRow::RaidLevel, true>},
  {"1.3.6.1.4.1.134.27.3.5.4.1.7",  nullptr,                      nullptr,                   nullptr,  ParentAt<kContainer, Idx::kLast>,                 nullptr},
  {"1.3.6.1.4.1.134.27.3.5.4.1.8",  "Container Status: ",         Map<kContainerStatus>,     nullptr,  ParentAt<kContainer, Idx::kLast>,                 nullptr},
};
// Column 2 finds the adapter by its value, as for containers. Column 7 replaces the node's text
// with the vendor, and column 8 merges without kReplace, so the vendor stays beside the model. The
// order matters: a vendor filed after the model would wipe the model from the node.
constexpr Row kDeviceRows[] = {
  {"1.3.6.1.4.1.134.27.3.5.5.1.2.",  nullptr,               nullptr,              "disk",  ParentByValue<kAdapter>,                       nullptr},
  {"1.3.6.1.4.1.134.27.3.5.5.1.4.",  "SCSI ID: ",           nullptr,              nullptr, ParentAt<kDevice, Idx::kLast>,                 nullptr},
  {"1.3.6.1.4.1.134.27.3.5.5.1.5.",  "Logical Device ID: ", nullptr,              nullptr, ParentAt<kDevice, Idx::kLast>,                 nullptr},
  {"1.3.6.1.4.1.134.27.3.5.5.1.6.",  "Device Type: ",       Map<kDeviceType>,     nullptr, ParentAt<kDevice, Idx::kLast>,                 ExcludeKind},
  {"1.3.6.1.4.1.134.27.3.5.5.1.7.",  nullptr,               nullptr,              nullptr, MergeAt<kDevice, Idx::kLast, Merge::kReplace>, StoreDrive<"", Idx::kLast, &DriveRow::Vendor>},
  {"1.3.6.1.4.1.134.27.3.5.5.1.8.",  nullptr,               nullptr,              nullptr, MergeAt<kDevice, Idx::kLast>,                  StoreDrive<"", Idx::kLast, &DriveRow::Model>},
  {"1.3.6.1.4.1.134.27.3.5.5.1.9.",  "Revision: ",          nullptr,              nullptr, ParentAt<kDevice, Idx::kLast>,                 nullptr},
  {"1.3.6.1.4.1.134.27.3.5.5.1.10.", "Number of Blocks: ",  ZeroEmptyUnlessDebug, nullptr, ParentAt<kDevice, Idx::kLast>,                 StoreDrive<"", Idx::kLast, &DriveRow::BlockCount>},
  {"1.3.6.1.4.1.134.27.3.5.5.1.11.", "Bytes per Blocks: ",  ZeroEmptyUnlessDebug, nullptr, ParentAt<kDevice, Idx::kLast>,                 StoreDrive<"", Idx::kLast, &DriveRow::BlockSize>},
  {"1.3.6.1.4.1.134.27.3.5.5.1.12.", nullptr,               nullptr,              nullptr, ParentAt<kDevice, Idx::kLast>,                 nullptr},
  {"1.3.6.1.4.1.134.27.3.5.5.1.13.", "Device Status: ",     Map<kDeviceStatus>,   nullptr, ParentAt<kDevice, Idx::kLast>,                 nullptr},
};
// clang-format on

}  // namespace

// Sorts an answer by its subtree and hands it to the rows of that table. An identifier outside
// these subtrees leaves the answer as it was. This first test has no closing dot and so also lets
// through a number such as 134.270, but the longer tests below then turn it away.
void DecodeAdaptec(Answer& a) {
  if (!Contains(a.oid, "1.3.6.1.4.1.134.27")) return;
  if (Contains(a.oid, "1.3.6.1.4.1.134.27.2.12")) {
    if (Contains(a.oid, "1.3.6.1.4.1.134.27.2.12.2.1.1.")) ChainOrSuppress(kUnitRows, a);
    if (Contains(a.oid, "1.3.6.1.4.1.134.27.2.12.3.1.1.")) ChainOrSuppress(kScsiAdapterRows, a);
  }
  // These three tests name a whole table, not one column, so columns without a row of their own
  // reach ChainOrSuppress too, for example column 1 of the containers.
  if (Contains(a.oid, "1.3.6.1.4.1.134.27.3.5.3")) ChainOrSuppress(kAdapterRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.134.27.3.5.4")) ChainOrSuppress(kContainerRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.134.27.3.5.5")) ChainOrSuppress(kDeviceRows, a);
}

}  // namespace snmpdevice
