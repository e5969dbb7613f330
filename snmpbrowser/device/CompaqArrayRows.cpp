// Rows of the Compaq drive array agent: controllers, logical drives and physical drives, with
// the volumes and drives they give the host tables.

#include "snmpbrowser/device/CompaqRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::DriveRow;
using snmpbrowser::Record;
using snmpbrowser::VolumeRow;

// Prefix of the controller's model node, the same text as the first pattern in kControllerRows.
// Controller rows find it through the last part of their index, while logical and physical drives
// use the first part of theirs, because their index starts with the controller.
constexpr Lit kController = "1.3.6.1.4.1.129.104.3.2.2.1.1.2.";
// Parent prefix for the remaining logical drive rows, which append their whole index. It must
// match the first pattern in kLogicalRows.
constexpr Lit kLogical = "1.3.6.1.4.1.129.104.3.2.3.1.1.2.";
// Parent prefix for the physical drive rows. It ends in column 1, not column 2 as the two above,
// because the first row of kPhysicalRows makes its node from that column.
constexpr Lit kPhysical = "1.3.6.1.4.1.129.104.3.2.5.1.1.1.";

// clang-format off
constexpr Case kControllerModels[] = {
  {"2",  "Compaq 32-Bit Intelligent Drive Array Controller"},
  {"3",  "Compaq 32-Bit Intelligent Drive Array Expansion Controller"},
  {"4",  "Compaq Intelligent Drive Array Controller-2"},
  {"5",  "Compaq SMART Array Controller"},
  {"6",  "Compaq SMART-2/E Array Controller"},
  {"7",  "Compaq SMART-2/P Array Controller"},
  {"8",  "Compaq SMART-2SL Array Controller"},
  {"9",  "Compaq Smart Array 3100ES Controller"},
  {"10", "Compaq Smart Array 3200 Controller"},
  {"11", "Compaq SMART-2DH Array Controller"},
  {"12", "Compaq Smart Array 221 Controller"},
  {"13", "Compaq Smart Array 4250ES Controller"},
  {"14", "Compaq Smart Array 4200 Controller"},
  {"15", "Compaq Integrated Smart Array Controller"},
  {"16", "Compaq Smart Array 431 Controller"},
  {"17", "Compaq Smart Array 5300 Controller"},
  {"18", "Compaq RAID LC2 Controller"},
  {"19", "Compaq Smart Array 5i Controller"},
  {"20", "Compaq Smart Array 532 Controller"},
  {"21", "Compaq Smart Array 5312 Controller"},
  {"22", "HP Smart Array 641 Controller"},
  {"23", "HP Smart Array 642 Controller"},
  {nullptr, "HP/Compaq Array Controller"},
};
// clang-format on

// clang-format off
constexpr Row kControllerRows[] = {
  // contains                               caption             value                   image   parent                           record
  {"1.3.6.1.4.1.129.104.3.2.2.1.1.2.",  "",                 Map<kControllerModels>, "card", nullptr,                         Append<&Record::DiskRaidController>},
  {"1.3.6.1.4.1.129.104.3.2.2.1.1.3.",  "Firmware Rev.: ",  nullptr,                nullptr, ParentAt<kController, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.3.2.2.1.1.7.",  "Product Rev.: ",   nullptr,                nullptr, ParentAt<kController, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.3.2.2.1.1.15.", "Serial nr.: ",     nullptr,                nullptr, ParentAt<kController, Idx::kLast>, nullptr},
};
// clang-format on

// clang-format off
constexpr Case kFaultTolerance[] = {
  {"2", "None"}, {"3", "Mirroring"}, {"4", "Data Guard"}, {"5", "RAID 5"}, {"7", "RAID ADG"},
};
// clang-format on

bool LogicalDriveName(Answer& a) {
  // Stores the volume's name for the host tables. The caption "Logical Drive " belongs to the tree
  // node only, so it is added again here: an answer of "1" is stored as "Logical Drive 1".
  std::string index;
  // Without an index there is no volume to attach the name to, so nothing is stored.
  if (!RowIndex(a, Idx::kWhole, &index)) return false;
  // The whole index is the key, as in the fault tolerance and capacity rows, so that all three
  // fields land in the same volume row.
  return StoreVolumeField(index, &VolumeRow::Name, "Logical Drive " + a.value);
}

// clang-format off
constexpr Row kLogicalRows[] = {
  {"1.3.6.1.4.1.129.104.3.2.3.1.1.2.",  "Logical Drive ",                  nullptr,            "volume", ParentAt<kController, Idx::kFirst>, LogicalDriveName},
  {"1.3.6.1.4.1.129.104.3.2.3.1.1.3.",  "Logical Drive Fault Tolerance: ", Map<kFaultTolerance>, nullptr, ParentAt<kLogical>,              StoreVolume<"", Idx::kWhole, &VolumeRow::RaidLevel>},
  {"1.3.6.1.4.1.129.104.3.2.3.1.1.4.",  "Logical Drive Status: ",          Map<kArrayVolumeStates>, nullptr,  ParentAt<kLogical>,                nullptr},
  {"1.3.6.1.4.1.129.104.3.2.3.1.1.9.",  "Capacity: ",                      AppendText<" MB">,  nullptr,  ParentAt<kLogical>,                StoreVolume<"", Idx::kWhole, &VolumeRow::Capacity>},
  {"1.3.6.1.4.1.129.104.3.2.3.1.1.10.", "Disks ID's: ",                    FirstCharCode,      nullptr,  ParentAt<kLogical>,                nullptr},
  {"1.3.6.1.4.1.129.104.3.2.3.1.1.13.", "Stripe size: ",                   AppendText<" KB">,  nullptr,  ParentAt<kLogical>,                nullptr},
  {"1.3.6.1.4.1.129.104.3.2.3.1.1.14.", "Logical Drive OS Name: ",         nullptr,            "volume", ParentAt<kLogical>,                nullptr},
};
// clang-format on

// clang-format off
constexpr Case kPhysicalState[] = {
  {"2", "OK",                "statusok",      "disk-ok",      1},
  {"3", "Failed",            "statusfail",    "disk-fail",    3, "|Error|Disk Array Physical Disk Failed warning. Check the status of the computer"},
  {"4", "PredictiveFailure", "statuswarning", "disk-warning", 2, "|Warning|Disk Array Physical Disk PredictiveFailure warning. Check the status of the computer"},
  {nullptr, ""},
};
// The closing entry has no code and an empty text; it stands for answers other than the two
// listed.
constexpr Case kPlacement[] = {{"2", "Internal"}, {"3", "External"}, {nullptr, ""}};
// Display text only, without images, level or message, so the transfer speed has no effect on the
// host's status.
constexpr Case kTransferSpeed[] = {
  {"1", "Other"}, {"2", "asynchronous"}, {"3", "fast"}, {"4", "ultra"}, {"5", "ultra2"}, {"6", "ultra3"},
};
// Also text only. Among the physical drive tables, kPhysicalState alone carries images, levels and
// messages, so a "replaceDrive" answer is shown on its node without raising the status.
constexpr Case kSmartState[] = {{"2", "OK"}, {"3", "replaceDrive"}, {nullptr, ""}};
// clang-format on

bool DriveNumber(Answer& a) {
  // Replaces the received value with the last part of the index. For an identifier ending in
  // "3.2.5.1.1.1.2.5" the index is "2.5", so the node reads "Physical drive 5" and hangs under
  // controller 2, the first part.
  return RowIndex(a, Idx::kLast, &a.value);
}

// clang-format off
constexpr Row kPhysicalRows[] = {
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.1.",  "Physical drive ",                   DriveNumber,         "disk",  ParentAt<kController, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.3.",  "Model: ",                           nullptr,             "disk",  ParentAt<kPhysical>,              StoreDrive<"", Idx::kWhole, &DriveRow::Model>},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.4.",  "Firmware Rev.: ",                   nullptr,             nullptr, ParentAt<kPhysical>,              nullptr},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.5.",  "Drive Bay: ",                       nullptr,             nullptr, ParentAt<kPhysical>,              nullptr},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.6.",  "Physical Drive Status: ",           Map<kPhysicalState>, nullptr, ParentAt<kPhysical>,              nullptr},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.45.", "Capacity: ",                        AppendText<" MB">,   nullptr, ParentAt<kPhysical>,              StoreDrive<"", Idx::kWhole, &DriveRow::Capacity>},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.49.", "Physical Drive Placement: ",        Map<kPlacement>,     nullptr, ParentAt<kPhysical>,              nullptr},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.51.", "Serial Num.: ",                     nullptr,             nullptr, ParentAt<kPhysical>,              nullptr},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.54.", "Data Transfer Speed: ",             Map<kTransferSpeed>, nullptr, ParentAt<kPhysical>,              nullptr},
  {"1.3.6.1.4.1.129.104.3.2.5.1.1.57.", "Physical Drive S.M.A.R.T Status: ", Map<kSmartState>,    nullptr, ParentAt<kPhysical>,              nullptr},
};
// clang-format on

}  // namespace

// Runs the answer through the table of its group. The groups differ in the number after
// "104.3.2.": 2 for controllers, 3 for logical drives and 5 for physical drives. An answer outside
// all three passes through unchanged, where DecodeCompaqIde suppresses the rest of its root.
void DecodeCompaqArray(Answer& a) {
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.3.2.2.")) ChainOrSuppress(kControllerRows, a);
  // An identifier ending in "3.2.3.1.1.9.1.2" with the value "8670" matches the capacity row: the
  // node reads "Capacity: 8670 MB", hangs under the logical drive with index "1.2", and the
  // capacity goes to that volume's row.
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.3.2.3.")) ChainOrSuppress(kLogicalRows, a);
  // The closing dot of each pattern matters most in this table: without it, column 4 would also
  // match columns 45 and 49, and column 5 would match 51, 54 and 57, since these rows come later.
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.3.2.5.")) ChainOrSuppress(kPhysicalRows, a);
}

}  // namespace snmpdevice
