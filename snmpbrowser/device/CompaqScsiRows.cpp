// Rows of the Compaq SCSI agent: controllers, units and their physical drives, and the serial
// numbers of the further device table.

#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// The model column doubles as the controller's node: firmware, slot and serial number rows name
// this prefix as parent, and the row index follows its final dot. The same text is the first
// pattern of kControllerRows, so the two must change together.
constexpr Lit kController = "1.3.6.1.4.1.129.104.5.2.2.1.1.3.";
// Both the unit table and the physical drive table hang their rows here, which works because a
// drive carries the same index as its unit.
constexpr Lit kUnit = "1.3.6.1.4.1.129.104.5.2.5.1.1.5.";

// clang-format off
constexpr Case kControllerModels[] = {
  {"1",  "Unknown SCSI Controller"},
  {"2",  "Compaq 32-Bit Fast SCSI-2 Controller"},
  {"3",  "Compaq Systempro/XL Integrated SCSI-2 Options Port"},
  {"4",  "Integrated Fast-SCSI-2 Controller/P"},
  {"5",  "Compaq 32-Bit Fast-Wide SCSI-2 /E Controller"},
  {"6",  "Compaq 32-Bit Fast-Wide SCSI-2 /P Controller"},
  {"7",  "Deskpro XL Integrated PCI SCSI-2 Controller"},
  {"8",  "Compaq Wide-Ultra SCSI Controller"},
  {"9",  "Compaq SCSI Controller"},
  {"10", "Compaq Wide Ultra2 SCSI Controller"},
  {"11", "Compaq 64-Bit Dual Channel Wide Ultra2 SCSI Controller \""},
  {"12", "Compaq Wide Ultra3 SCSI Adapter"},
  {"13", "Compaq StorageWorks Library Adapter"},
};
// The keys are matched as text. Code 6 has no entry of its own, so it falls to the closing
// null-key entry and reads "Other"; that entry has to stay last.
constexpr Case kUnitType[] = {
  {"2",  "Disk",      "disk",      "disk"},
  {"3",  "Tape",      "tape",      "tape"},
  {"4",  "Printer"},
  {"5",  "Processor", "processor", "processor"},
  {"7",  "CDRom",     "cdrom",     "cdrom"},
  {"8",  "Scanner"},
  {"9",  "Optical"},
  {"10", "Jukebox"},
  {nullptr, "Other"},
};
// Code 1 is listed with an empty text so that it counts as known but says nothing. There is no
// null-key entry here, unlike kUnitType.
constexpr Case kTransferSpeed[] = {
  {"1", ""}, {"2", "asynchronous"}, {"3", "fast"}, {"4", "ultra"}, {"5", "ultra2"},
  {"6", "ultra3"}, {"7", "SCSI-1"}, {"8", "ultra4"},
};
// The image pair, the level and the message prefix have to agree: level 3 goes with "|Error|",
// level 2 with "|Warning|", and level 1 has no message. Code 12, for example, gives "Hard Error"
// with disk-fail and level 3.
constexpr Case kDriveStatus[] = {
  {"1",  ""},
  {"2",  "OK",             "statusok",      "disk-ok",      1},
  {"3",  "Failed",         "statusfail",    "disk-fail",    3, "|Error|SCSI Disk Failed warning. Check the status of the computer"},
  {"4",  "Not Configured", "statuswarning", "disk-warning", 2, "|Warning|SCSI Disk Not Configured warning. Check the status of the computer"},
  {"5",  "Bad Cable",      "statusfail",    "disk-fail",    3, "|Error|SCSI Disk Bad Cable warning. Check the status of the computer"},
  {"12", "Hard Error",     "statusfail",    "disk-fail",    3, "|Error|SCSI Disk Hard Error warning. Check the status of the computer"},
};
// Shown under the same caption as kDriveStatus but numbered differently: 4 is "Failed" here and
// "Not Configured" there, so the two tables can't stand in for each other.
constexpr Case kDriveCondition[] = {
  {"1", ""},
  {"2", "OK",       "statusok",      "disk-ok",      1},
  {"3", "Degraded", "statuswarning", "disk-warning", 2, "|Warning|SCSI Disk Degraded warning. Check the status of the computer"},
  {"4", "Failed",   "statusfail",    "disk-fail",    3, "|Error|SCSI Disk Failed warning. Check the status of the computer"},
};
// clang-format on

// clang-format off
constexpr Row kControllerRows[] = {
  // contains                               caption                value                   image    parent                 record
  {"1.3.6.1.4.1.129.104.5.2.2.1.1.3.",  nullptr,               Map<kControllerModels>, "card",  nullptr,               Append<&Record::HDC>},
  {"1.3.6.1.4.1.129.104.5.2.2.1.1.4.",  "Firmware Version: ",  nullptr,                nullptr, ParentAt<kController>, nullptr},
  {"1.3.6.1.4.1.129.104.5.2.2.1.1.6.",  "Controller Slot: ",   nullptr,                nullptr, ParentAt<kController>, nullptr},
  {"1.3.6.1.4.1.129.104.5.2.2.1.1.13.", "Serial Number: ",     nullptr,                nullptr, ParentAt<kController>, nullptr},
};
// Column 5 makes the unit's node, and column 7, trimmed, is put in front of that node's text
// instead of getting a line of its own. The remaining columns become child lines.
constexpr Row kUnitRows[] = {
  {"1.3.6.1.4.1.129.104.5.2.5.1.1.4.",  "Unit type: ",           Map<kUnitType>,      nullptr, ParentAt<kUnit>,                            nullptr},
  {"1.3.6.1.4.1.129.104.5.2.5.1.1.5.",  nullptr,                 nullptr,             "disk",  nullptr,                                    nullptr},
  {"1.3.6.1.4.1.129.104.5.2.5.1.1.6.",  "Firmware Rev.: ",       nullptr,             nullptr, ParentAt<kUnit>,                            nullptr},
  {"1.3.6.1.4.1.129.104.5.2.5.1.1.7.",  nullptr,                 TrimValue,           nullptr, MergeAt<kUnit, Idx::kWhole, Merge::kPrepend>, nullptr},
  {"1.3.6.1.4.1.129.104.5.2.5.1.1.18.", "Data Transfer Speed: ", Map<kTransferSpeed>, nullptr, ParentAt<kUnit>,                            nullptr},
};
// No row here makes a node for the drive itself; all four lines go directly under the unit with
// the same index. A capacity of 17365 is shown as "Capacity: 17365 MB".
constexpr Row kDriveRows[] = {
  {"1.3.6.1.4.1.129.104.5.2.4.1.1.7.",  "Capacity: ",              AppendText<" MB">,    nullptr, ParentAt<kUnit>, nullptr},
  {"1.3.6.1.4.1.129.104.5.2.4.1.1.9.",  "Physical Drive Status: ", Map<kDriveStatus>,    nullptr, ParentAt<kUnit>, nullptr},
  {"1.3.6.1.4.1.129.104.5.2.4.1.1.26.", "Physical Drive Status: ", Map<kDriveCondition>, nullptr, ParentAt<kUnit>, nullptr},
  {"1.3.6.1.4.1.129.104.5.2.4.1.1.30.", "Serial Num.: ",           nullptr,              nullptr, ParentAt<kUnit>, nullptr},
};
// The further table's serial numbers hang under the unit of the index without its last part.
constexpr Row kSerialRows[] = {
  {"1.3.6.1.4.1.129.104.5.4.1.1.1.8.", "Serial Num.: ", nullptr, nullptr, ParentAt<kUnit, Idx::kAllButLast>, nullptr},
};
// clang-format on

}  // namespace

// Picks the row table by the number after the group's prefix. An answer belongs to one table, so
// the order of the inner tests doesn't matter.
void DecodeCompaqScsi(Answer& a) {
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.5.2.")) {
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.5.2.2.")) ChainOrSuppress(kControllerRows, a);
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.5.2.5.")) ChainOrSuppress(kUnitRows, a);
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.5.2.4.")) ChainOrSuppress(kDriveRows, a);
  }
  // This group lies beside 5.2, not inside it, and so needs its own test. Its index is one part
  // longer than the unit's: a serial number at index 1.3.2 goes under unit 1.3.
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.5.4.")) RunChain(kSerialRows, a);
}

}  // namespace snmpdevice
