// Rows of the Compaq IDE agent: the drive table, controllers, ATA disks, ATAPI devices and IDE
// logical drives. An ATA disk is listed among the array disks only as a logical drive's member.

#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::DriveRow;
using snmpbrowser::Record;
using snmpbrowser::VolumeRow;

// Parent prefix for the drive table. It ends in column 2, the first row of kDriveRows, and
// DecodeCompaqIde also uses it for columns that no row lists.
constexpr Lit kDriveNode = "1.3.6.1.4.1.129.104.14.2.2.1.1.2.";
// Parent of three other tables besides its own: disks, logical drives and ATAPI devices each have
// a "ControllerIndex: " row that is placed under a controller by number. The controller's own rows
// find it through the last part of their index.
constexpr Lit kController = "1.3.6.1.4.1.129.104.14.2.3.1.1.1.";
// Used for two things: the tree key under which a disk's rows hang, and the prefix given to the
// steps that store its model, capacity and mark in the host's drive table.
constexpr Lit kDisk = "1.3.6.1.4.1.129.104.14.2.4.1.1.1.";
// The logical drive counterpart of kDisk: parent key for the rows and prefix for storing name,
// RAID level and capacity. With the whole index in each case, the three fields meet in one volume
// row.
constexpr Lit kVolume = "1.3.6.1.4.1.129.104.14.2.6.1.1.1.";
// Parent prefix for the ATAPI devices. Nothing under it is stored in the host tables; its rows
// only build the tree.
constexpr Lit kDevice = "1.3.6.1.4.1.129.104.14.2.5.1.1.1.";

// clang-format off
constexpr Case kDriveCondition[] = {
  {"1", ""},
  {"2", "OK",       "statusok",      "disk-ok",      1},
  {"3", "Degraded", "statuswarning", "disk-warning", 2, "|Warning|IDE Drive Degraded warning. Check the status of the computer"},
  {"4", "Failed",   "statusfail",    "disk-fail",    3, "|Error|IDE Drive Failed warning. Check the status of the computer"},
};
// Uses the same codes as kDriveCondition, but with card images and controller messages. "1" has an
// empty text and carries no image, level or message.
constexpr Case kControllerCondition[] = {
  {"1", ""},
  {"2", "OK",       "statusok",      "card-ok",      1},
  {"3", "Degraded", "statuswarning", "card-warning", 2, "|Warning|IDE Controller Degraded warning. Check the status of the computer"},
  {"4", "Failed",   "statusfail",    "card-fail",    3, "|Error|IDE Controller Failed warning. Check the status of the computer"},
};
// "Rebuilding" sits between degraded and failed and counts as a warning, which moves "Failed" to
// "5".
constexpr Case kLogicalStatus[] = {
  {"2", "OK",         "statusok",      "volume-ok",      1},
  {"3", "Degraded",   "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume degraded warning. Check the status of the computer"},
  {"4", "Rebuilding", "statuswarning", "volume-warning", 2, "|Warning|Disk Array Volume Rebuilding warning. Check the status of the computer"},
  {"5", "Failed",     "statusfail",    "volume-fail",    3, "|Error|Disk Array Volume Failed warning. Check the status of the computer"},
};
// Not interchangeable with kLogicalStatus: "4" means failed at level 3 here, but rebuilding at
// level 2 there.
constexpr Case kLogicalCondition[] = {
  {"2", "OK",       "statusok",      "volume-ok",      1},
  {"3", "Degraded", "statuswarning", "volume-warning", 2, "|Warning|Logical Drive Condition degraded warning. Check the status of the computer"},
  {"4", "Failed",   "statusfail",    "volume-fail",    3, "|Error|Logical Drive Condition Failed warning. Check the status of the computer"},
};
// Only "7" is told apart; the entry without a code makes any other answer a disk. kDeviceKind
// below lists its disk code explicitly instead.
constexpr Case kDriveKind[] = {
  {"7",     "CDROM", "cdrom", "cdrom"},
  {nullptr, "Disk",  "disk"},
};
// The mode number follows from the code within each run: code minus 2 for PIO, minus 7 for DMA and
// minus 10 for Ultra DMA. So "6" is PIO mode 4, "9" is DMA mode 2 and "12" is Ultra DMA mode 2. A
// new entry belongs before the one without a code.
constexpr Case kTransferMode[] = {
  {"2", "PIO mode 0"}, {"3", "PIO mode 1"}, {"4", "PIO mode 2"}, {"5", "PIO mode 3"},
  {"6", "PIO mode 4"}, {"7", "DMA mode 0"}, {"8", "DMA mode 1"}, {"9", "DMA mode 2"},
  {"10", "Ultra DMA mode 0"}, {"11", "Ultra DMA mode 1"}, {"12", "Ultra DMA mode 2"},
  {"13", "Ultra DMA mode 3"}, {"14", "Ultra DMA mode 4"}, {"15", "Ultra DMA mode 5"},
  {nullptr, "Unknown"},
};
// Text only; the channel does not influence where the disk is placed in the tree, which depends on
// the controller number.
constexpr Case kChannel[] = {{"2", "Primary channel"}, {"3", "Secondary channel"}, {nullptr, "Unknown"}};
// Supplies the displayed answer only. The effect on the array list comes from Membership, which
// tests for the same "2" that reads "YES" here, so the two must agree.
constexpr Case kMembership[] = {{"2", "YES"}, {"3", "NO"}, {nullptr, "Unknown"}};
// The code is not the RAID level: "2" is level 0 and "3" is level 1.
constexpr Case kRaidLevel[] = {
  {"1", "Unkown"}, {"2", "RAID level 0"}, {"3", "RAID level 1"}, {"4", "RAID level 0 plus 1"},
};
// Tape and printer entries have a text but no images, unlike disk and CDROM.
constexpr Case kDeviceKind[] = {
  {"2", "Disk",    "disk",  "disk"},
  {"3", "TAPE"},
  {"4", "Printer"},
  {"7", "CDROM",   "cdrom", "cdrom"},
};
// clang-format on

// IDE drive table; an answer of no listed column still gets its parent key.
// clang-format off
constexpr Row kDriveRows[] = {
  // contains                                 caption                          value                   image    parent                          record
  {"1.3.6.1.4.1.129.104.14.2.2.1.1.2.",  "Disk type: ",                   nullptr,                "ide",   nullptr,                        nullptr},
  {"1.3.6.1.4.1.129.104.14.2.2.1.1.3.",  "Serial number: ",               nullptr,                "disk",  ParentAt<kDriveNode, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.14.2.2.1.1.4.",  "Firmvare: ",                    nullptr,                nullptr, ParentAt<kDriveNode, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.14.2.2.1.1.5.",  "Compaq IDE Drive Condition: ",  Map<kDriveCondition>,   nullptr, ParentAt<kDriveNode, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.14.2.2.1.1.7.",  "IDE Drive: ",                   Map<kDriveKind>,        nullptr, ParentAt<kDriveNode, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.14.2.2.1.1.9.",  "Compaq IDE Drive Condition: ",  Map<kDriveCondition>,   nullptr, ParentAt<kDriveNode, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.14.2.2.1.1.10.", "Compaq IDE Drive Satus: ",      Map<kDriveCondition>,   nullptr, ParentAt<kDriveNode, Idx::kLast>, nullptr},
};
// clang-format on

// clang-format off
constexpr Row kControllerRows[] = {
  {"1.3.6.1.4.1.129.104.14.2.3.1.1.1.", "Index: ",                            nullptr,                   "card",  nullptr,                                          nullptr},
  {"1.3.6.1.4.1.129.104.14.2.3.1.1.2.", "IDE Controller Overall Condition: ", Map<kControllerCondition>, nullptr, ParentAt<kController, Idx::kLast>,               nullptr},
  {"1.3.6.1.4.1.129.104.14.2.3.1.1.3.", nullptr,                              nullptr,                   nullptr, MergeAt<kController, Idx::kLast, Merge::kReplace>, Append<&Record::HDC>},
  {"1.3.6.1.4.1.129.104.14.2.3.1.1.4.", "Firmware Revision: ",                nullptr,                   nullptr, ParentAt<kController, Idx::kLast>,               nullptr},
  {"1.3.6.1.4.1.129.104.14.2.3.1.1.5.", "Slot: ",                             nullptr,                   nullptr, ParentAt<kController, Idx::kLast>,               nullptr},
};
// clang-format on

// A member of a logical drive loses the mark that keeps IDE disks off the array list.
bool Membership(Answer& a) {
  // Tests the answer as received, not a.value, because this row also maps the value and "2" is
  // shown as "YES". Any other answer succeeds without touching the mark.
  if (a.received != "2") return true;
  // The prefix and the whole index are the same as in kDiskModel and kDiskCapacity, so this
  // reaches the very drive row that they marked "IDE".
  return StoreDriveText<kDisk, Idx::kWhole, &DriveRow::ExcludeMark, "CLEAR">(a);
}

// A table row has room for one record step, so two are joined here: the model is stored, then the
// disk is marked "IDE". Without the mark, a disk outside any logical drive would appear among the
// array disks.
constexpr Step kDiskModel =
    Steps<StoreDrive<kDisk, Idx::kWhole, &DriveRow::Model, false>,
          StoreDriveText<kDisk, Idx::kWhole, &DriveRow::ExcludeMark, "IDE">>;
// Sets the mark again along with the capacity, so a disk that answers only one of the two columns
// is still marked.
constexpr Step kDiskCapacity =
    Steps<StoreDrive<kDisk, Idx::kWhole, &DriveRow::Capacity, false>,
          StoreDriveText<kDisk, Idx::kWhole, &DriveRow::ExcludeMark, "IDE">>;

// clang-format off
constexpr Row kDiskRows[] = {
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.1.",  "ControllerIndex: ",          nullptr,              "disk",   ParentByNumber<kController>,                 nullptr},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.3.",  nullptr,                      nullptr,              nullptr,  MergeAt<kDisk, Idx::kWhole, Merge::kReplace>, kDiskModel},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.4.",  "Firmware Revision: ",        nullptr,              nullptr,  ParentAt<kDisk>,                             nullptr},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.5.",  "Serial Number: ",            nullptr,              nullptr,  ParentAt<kDisk>,                             nullptr},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.6.",  "ATA Disk Status: ",          Map<kDriveCondition>, nullptr,  ParentAt<kDisk>,                             nullptr},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.7.",  "ATA Disk Condition: ",       Map<kDriveCondition>, nullptr,  ParentAt<kDisk>,                             nullptr},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.8.",  "Disk Capacity: ",            AppendText<" MB">,    nullptr,  ParentAt<kDisk>,                             kDiskCapacity},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.10.", "ATA Disk Transfer Mode: ",   Map<kTransferMode>,   nullptr,  ParentAt<kDisk>,                             nullptr},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.11.", "ATA Disk Channel: ",         Map<kChannel>,        nullptr,  ParentAt<kDisk>,                             nullptr},
  {"1.3.6.1.4.1.129.104.14.2.4.1.1.13.", "Logical Drive Membership? ", Map<kMembership>,     "volume", ParentAt<kDisk>,                             Membership},
};
// clang-format on

// clang-format off
constexpr Row kLogicalRows[] = {
  {"1.3.6.1.4.1.129.104.14.2.6.1.1.1.", "ControllerIndex: ",              nullptr,                       "volume", ParentByNumber<kController>,                   nullptr},
  {"1.3.6.1.4.1.129.104.14.2.6.1.1.2.", nullptr,                          PrependText<"Logical Drive ">, "volume", MergeAt<kVolume, Idx::kWhole, Merge::kReplace>, StoreVolume<kVolume, Idx::kWhole, &VolumeRow::Name>},
  {"1.3.6.1.4.1.129.104.14.2.6.1.1.3.", "IDE Logical Drive RAID Level: ", Map<kRaidLevel>,               "volume", ParentAt<kVolume>,                              StoreVolume<kVolume, Idx::kWhole, &VolumeRow::RaidLevel>},
  {"1.3.6.1.4.1.129.104.14.2.6.1.1.4.", "Logical Drive Capacity: ",       AppendText<" MB">,             nullptr,  ParentAt<kVolume>,                              StoreVolume<kVolume, Idx::kWhole, &VolumeRow::Capacity>},
  {"1.3.6.1.4.1.129.104.14.2.6.1.1.5.", "Logical Drive Status: ",         Map<kLogicalStatus>,           nullptr,  ParentAt<kVolume>,                              nullptr},
  {"1.3.6.1.4.1.129.104.14.2.6.1.1.6.", "Logical Drive Condition: ",      Map<kLogicalCondition>,        nullptr,  ParentAt<kVolume>,                              nullptr},
  {"1.3.6.1.4.1.129.104.14.2.6.1.1.8.", "Logical Drive Stripe Size: ",    AppendText<" KB">,             nullptr,  ParentAt<kVolume>,                              nullptr},
};
// clang-format on

// clang-format off
constexpr Row kDeviceRows[] = {
  {"1.3.6.1.4.1.129.104.14.2.5.1.1.1.", "ControllerIndex: ", nullptr,          "ide",   ParentByNumber<kController>,                   nullptr},
  {"1.3.6.1.4.1.129.104.14.2.5.1.1.3.", nullptr,             nullptr,          nullptr, MergeAt<kDevice, Idx::kWhole, Merge::kReplace>, nullptr},
  {"1.3.6.1.4.1.129.104.14.2.5.1.1.4.", "Firmware: ",        nullptr,          nullptr, ParentAt<kDevice>,                              nullptr},
  {"1.3.6.1.4.1.129.104.14.2.5.1.1.5.", "IDE Drive: ",       Map<kDeviceKind>, nullptr, ParentAt<kDevice>,                              nullptr},
};
// clang-format on

}  // namespace

// Chooses a table by the number after "104.14.2.": 2 for the drive table, 3 controllers, 4 disks,
// 5 ATAPI devices and 6 logical drives. Only the drive table treats an unlisted column specially;
// in the other groups it is simply suppressed.
void DecodeCompaqIde(Answer& a) {
  // Answers from outside the IDE agent must leave unchanged, since the last branch below
  // suppresses whatever it receives.
  if (!Contains(a.oid, "1.3.6.1.4.1.129.104.14.2.")) return;
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.14.2.2.1.1.")) {
    // Calls RunChain directly, not ChainOrSuppress, because the failed match has more to do here
    // than suppress the answer.
    if (!RunChain(kDriveRows, a)) {
      Suppress(a);
      // No row matched, so the pattern is set by hand before ParentAt uses it. It stops before the
      // column: for an identifier ending in "2.2.1.1.6.1.3" the remainder is "6.1.3", and its last
      // part, "3", gives the same parent as a listed column of that drive.
      a.rowPattern = "1.3.6.1.4.1.129.104.14.2.2.1.1.";
      ParentAt<kDriveNode, Idx::kLast>(a);
    }
  } else if (Contains(a.oid, "1.3.6.1.4.1.129.104.14.2.3.")) {
    // Column 3 is the special row here: it has no caption and merges into the controller's node,
    // replacing what that node showed, and it is also appended to the host's HDC field.
    ChainOrSuppress(kControllerRows, a);
  } else if (Contains(a.oid, "1.3.6.1.4.1.129.104.14.2.4.")) {
    // A disk's node first appears as "ControllerIndex: " under its controller; the model answer,
    // column 3, then replaces that text, and the remaining columns hang below it.
    ChainOrSuppress(kDiskRows, a);
  } else if (Contains(a.oid, "1.3.6.1.4.1.129.104.14.2.6.") &&
             !Contains(a.oid, "1.3.6.1.4.1.129.104.14.2.5.")) {
    // Reached only when the identifier does not also contain the ATAPI prefix; one that holds both
    // goes to the next branch.
    ChainOrSuppress(kLogicalRows, a);
  } else if (Contains(a.oid, "1.3.6.1.4.1.129.104.14.2.5.")) {
    // Column 3 again replaces the "ControllerIndex: " text of the node, so firmware and kind
    // appear below the device's own name.
    ChainOrSuppress(kDeviceRows, a);
  } else {
    // Any other group under the IDE root has no table, so its answers are kept out of the tree.
    Suppress(a);
  }
}

}  // namespace snmpdevice
