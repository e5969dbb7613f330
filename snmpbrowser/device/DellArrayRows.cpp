// Rows of Dell's array management agent: controllers, physical disks and virtual disks, with
// the drives and volumes they give the host tables.

#include "base/text/Cp1252.h"
#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::DriveRow;
using snmpbrowser::Record;
using snmpbrowser::VolumeRow;

// Same text as the pattern of the controller name row. The other controller columns hand it to
// ParentAt as the prefix of their parent key, so it must change together with that pattern or they
// lose their node.
constexpr Lit kController = "1.3.6.1.4.1.133.34.213.13.1.1.129.2.1.1.2.";
// Prefix for the physical disk columns, equal to the pattern of the row with the "disk" image.
constexpr Lit kDisk = "1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.2.";
// Prefix for the virtual disk columns, equal to the pattern of the row that stores
// VolumeRow::Name.
constexpr Lit kVirtual = "1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1.2.";

// A name of fewer than three characters is no controller.
bool ControllerName(Answer& a) {
  // Counts characters, not bytes: a two-letter name with an umlaut takes three bytes in UTF-8 and
  // is still too short.
  if (text::Utf8ToU32(a.value).size() < 3) {
    // The emptied value suppresses the node, and returning here keeps the name out of
    // DiskRaidController.
    a.value.clear();
    return true;
  }
  AppendItem(a.record().DiskRaidController, a.value);
  return true;
}

// clang-format off
constexpr Case kSeverity[] = {
  {"0", "OK",      "statusok",      "disk-ok",      1},
  {"1", "Warning", "statuswarning", "disk-warning", 2, "|Warning|Disk Array physical disk warning. Check the status of the computer"},
  {"2", "Error",   "statusfail",    "disk-fail",    3, "|Error|Disk Array physical disk Dead warning. Check the status of the computer"},
  {"3", "Failure", "statusfail",    "disk-fail",    3, "|Error|Disk Array physical disk Dead warning. Check the status of the computer"},
};
// Used for display only: the bus type row has no record step, so this text does not reach the
// drive table.
constexpr Case kBusType[] = {{"1", "SCSI"}, {"2", "IDE"}, {"3", "Fibre Channel"}, {"4", "SSA"}, {"5", "USB"}};
// States 1 to 7 carry image names, a number and, for the worse ones, a status message; states 15
// to 35 carry a text alone. The entry with nullptr closes the table with an empty text.
constexpr Case kVirtualState[] = {
  {"1",  "Ready",            "statusok",      "volume-ok",      1},
  {"2",  "Failed",           "statusfail",    "volume-fail",    3, "|Error|Disk Array Container Critical warning. Check the status of the computer"},
  {"3",  "Online",           "statusok",      "volume-ok",      1},
  {"4",  "Offline",          "statuswarning", "volume-warning", 2, "|Warning|Disk Array Container NonCritical warning. Check the status of the computer"},
  {"6",  "Degraded",         "statuswarning", "volume-warning", 2, "|Warning|Disk Array Container NonCritical warning. Check the status of the computer"},
  {"7",  "Verifying",        "statuswarning", "volume-warning", 2, "|Warning|Disk Array Container NonCritical warning. Check the status of the computer"},
  {"15", "Resynching"},
  {"18", "failedRedundancy"},
  {"24", "rebuilding"},
  {"26", "formatting"},
  {"28", "diagnostics"},
  {"35", "initializing"},
  {nullptr, ""},
};
// The numbers are codes, not RAID levels: "7" is Raid-5 and "2" is Raid-0, while "10" happens to
// be Raid-10. There are no entries for 16 and 17. The mapped text, not the code, is what the row's
// record step finds in the value, and ComposeRaidLists later prints the stored RaidLevel.
constexpr Case kRaidType[] = {
  {"1", "Concatenated"}, {"2", "Raid-0"}, {"3", "Mirror"}, {"4", "Raid-2"}, {"5", "Raid-3"},
  {"6", "Raid-4"}, {"7", "Raid-5"}, {"8", "Raid-6"}, {"9", "Raid-7"}, {"10", "Raid-10"},
  {"11", "Raid-30"}, {"12", "Raid-50"}, {"13", "Add Spares"}, {"14", "Delete Logical"},
  {"15", "Transform Logical"}, {"18", "Raid-0-plus-1 (0+1)"},
};
// clang-format on

constexpr Step kKbToMb = Scaled<1024, "0", " MB">;

// The name column, which lists the controller, matches its column whole; the others keep
// their missing final dot.
// clang-format off
constexpr Row kControllerRows[] = {
  // contains                                           caption               value           image   parent                             record
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.1.1.2.",   nullptr,              ControllerName, "card", nullptr,                           nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.1.1.3",    "Vendor: ",           nullptr,        nullptr, ParentAt<kController, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.1.1.7",    "Rebuild Rate: ",     nullptr,        nullptr, ParentAt<kController, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.1.1.8",    "Firmware Version: ", nullptr,        nullptr, ParentAt<kController, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.1.1.9",    "Cache Size: ",       kKbToMb,        nullptr, ParentAt<kController, Idx::kLast>, nullptr},
};
// The final dot in each pattern keeps columns apart: without it the name column ending in "4.1.2"
// would also match "4.1.21", the bus type, and as the earlier row it would win in a first-match
// chain. Vendor, model and capacity arrive as separate answers and meet in one drive row. The
// record step runs after the value step, so a capacity of "70007" is already "70007 MB" when
// StoreDrive is reached; ComposeRaidLists relies on that unit when it looks for "0 MB".
constexpr Row kDiskRows[] = {
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.2.",   nullptr,          nullptr,           "disk",  nullptr,                     nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.3.",   "Vendor: ",       nullptr,           nullptr, ParentAt<kDisk, Idx::kLast>, StoreDrive<"", Idx::kLast, &DriveRow::Vendor>},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.5.",   "DiskSeverity: ", Map<kSeverity>,    nullptr, ParentAt<kDisk, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.6.",   "Product ID: ",   nullptr,           nullptr, ParentAt<kDisk, Idx::kLast>, StoreDrive<"", Idx::kLast, &DriveRow::Model>},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.7.",   "Serialnumber: ", nullptr,           nullptr, ParentAt<kDisk, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.8.",   "Revision: ",     nullptr,           nullptr, ParentAt<kDisk, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.11.",  "Capacity: ",     AppendText<" MB">, nullptr, ParentAt<kDisk, Idx::kLast>, StoreDrive<"", Idx::kLast, &DriveRow::Capacity>},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1.21.",  "DiskBusType: ",  Map<kBusType>,     nullptr, ParentAt<kDisk, Idx::kLast>, nullptr},
};
// The columns that fill the volume table match whole; the display-only ones keep their
// missing final dot.
constexpr Row kVirtualRows[] = {
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1.2.",  nullptr,         nullptr,                  "volume", nullptr,                        StoreVolume<"", Idx::kLast, &VolumeRow::Name, true>},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1.3",   nullptr,         nullptr,                  nullptr,  ParentAt<kVirtual, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1.4",   nullptr,         Map<kVirtualState>,       nullptr,  ParentAt<kVirtual, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1.6.",  "Capacity: ",    AppendText<" MB">,        nullptr,  ParentAt<kVirtual, Idx::kLast>, StoreVolume<"", Idx::kLast, &VolumeRow::Capacity, true>},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1.13.", "Raid Type: ",   Map<kRaidType>,           nullptr,  ParentAt<kVirtual, Idx::kLast>, StoreVolume<"", Idx::kLast, &VolumeRow::RaidLevel, true>},
  {"1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1.15",  "Stripe Size: ", Scaled<1024, "0", " KB">, nullptr,  ParentAt<kVirtual, Idx::kLast>, nullptr},
};
// clang-format on

}  // namespace

// Each table is entered only behind a test for its own prefix. Without these tests an answer from
// one table would also be handed to the chains of the other two, where no row names it. The
// prefixes have no final dot, so they are wider than the rows below them: a column such as
// "129.2.1.1.5" passes the controller test and then finds no row.
void DecodeDellArray(Answer& a) {
  if (Contains(a.oid, "1.3.6.1.4.1.133.34.213.13.1.1.129.2.1.1"))
    ChainOrSuppress(kControllerRows, a);
  // Physical disks differ from controllers in the "2.4.1" part of the identifier, so one answer
  // does not pass both tests.
  if (Contains(a.oid, "1.3.6.1.4.1.133.34.213.13.1.1.129.2.4.1")) ChainOrSuppress(kDiskRows, a);
  // Virtual disks sit under "129.12", apart from the "129.2" of the controllers and disks. Rows
  // from here feed VolumeTable, those above feed DriveTable.
  if (Contains(a.oid, "1.3.6.1.4.1.133.34.213.13.1.1.129.12.1.1")) ChainOrSuppress(kVirtualRows, a);
}

}  // namespace snmpdevice
