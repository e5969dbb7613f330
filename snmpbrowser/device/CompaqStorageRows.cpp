// Rows of the Compaq storage systems and fibre array agents: storage boxes and systems, array
// controllers, their logical and physical drives, and the host bus adapters.

#include "snmpbrowser/device/CompaqRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// The box node starts out as a bare "-" and gets its readable text when column 4 is merged in
// front of it.
constexpr Lit kBox = "1.3.6.1.4.1.129.104.8.2.1.1.1.";
// Works like kBox, except that the text merged in front of the "-" is the model name from column
// 19.
constexpr Lit kSystem = "1.3.6.1.4.1.129.104.8.2.2.1.1.1.";
// Controllers are indexed by box and then I/O slot. Drives of both kinds build a parent from this
// prefix, the box number and ".1", so changing the prefix moves them as well as the controller's
// own lines.
constexpr Lit kArray = "1.3.6.1.4.1.129.104.16.2.2.1.1.3.";
// The other logical drive columns find this node by their whole index, since they come from the
// same table.
constexpr Lit kLogical = "1.3.6.1.4.1.129.104.16.2.3.1.1.2.";
// Anchor for the physical drive's own detail lines; the drive node itself hangs under kArray.
constexpr Lit kPhysical = "1.3.6.1.4.1.129.104.16.2.5.1.1.3.";
// Ends in a dot although the slot row's pattern doesn't, because the row index comes straight
// after it when the adapter's detail rows look for their parent.
constexpr Lit kHost = "1.3.6.1.4.1.129.104.16.2.7.1.1.2.";

// Replaces whatever the device sent with a fixed text and reports success. The text is a template
// argument so that the function fits the value column of a constexpr Row, which has no room for a
// parameter. Boxes and systems use it to start their node as "-", ready for a name to be merged in
// front.
template <Lit Text>
bool Shown(Answer& a) {
  a.value = std::string(Text.view());
  return true;
}

// clang-format off
constexpr Case kPlacement[] = {{"2", "Internal"}, {"3", "External"}, {nullptr, ""}};
// Code 1 has the visible text "Other", so an unspecified connection still gives a readable line.
constexpr Case kConnection[] = {{"1", "Other"}, {"2", "Fiber attached Storage"}, {"3", "SCSI attached Storage"}};
// The result isn't a line of its own: kSystemRows merges it in front of the system node. Code 3,
// for instance, puts "Compaq StorageWorks Modular SAN Array 1000" before the "-".
constexpr Case kSystemModels[] = {
  {"1", "Other"},
  {"2", "Compaq StorageWorks RAID Array 4000/4100"},
  {"3", "Compaq StorageWorks Modular SAN Array 1000"},
  {"4", "Compaq Smart Array Cluster Storage"},
  {"5", "Compaq StorageWorks Enterprise/Modular RAID Array"},
  {"6", "Compaq StorageWorks Enterprise Virtual Array"},
};
// Codes 2 to 4 name the controllers of the systems that kSystemModels has under the same codes,
// but the two tables serve different columns and are looked up separately.
constexpr Case kArrayModels[] = {
  {"1", "Other"},
  {"2", "Compaq StorageWorks RAID Array 4000 Controller"},
  {"3", "Compaq StorageWorks Modular SAN Array 1000 Controller"},
  {"4", "Compaq Smart Array Cluster Storage Controller"},
  {"5", "Compaq StorageWorks HSG80 RAID Array Controller"},
  {"6", "Compaq StorageWorks HSV110 Virtual Array Controller"},
};
// The codes are not continuous: 6 has no entry, and there is no null-key entry to catch it. "RAID
// ADG" must keep its key 7 and not be moved up.
constexpr Case kFaultTolerance[] = {
  {"1", "Other"}, {"2", "None"}, {"3", "Mirroring"}, {"4", "Data Guard"}, {"5", "RAID 5"}, {"7", "RAID ADG"},
};

// Codes 1 and 2, and others not listed, fall to the null-key entry, which gives an empty text with
// no image, level or message. A predicted failure already counts as level 3, the same as a drive
// that has failed.
constexpr Case kPhysicalState[] = {
  {"3", "OK",                 "statusok",   "disk-ok",   1},
  {"4", "Threshold Exceeded", "statusfail", "disk-fail", 3, "|Error|Fibre Channel Array Physical Drive Status: Threshold Exceeded. Check the status of the computer"},
  {"5", "Predictive Failure", "statusfail", "disk-fail", 3, "|Error|Fibre Channel Array Physical Drive Status: Predictive Failure. Check the status of the computer"},
  {"6", "Failed",             "statusfail", "disk-fail", 3, "|Error|Fibre Channel Array Physical Drive Status: Failed. Check the status of the computer"},
  {nullptr, ""},
};
// Differs from the table of the same name in the SCSI rows: code 1 reads "Other" instead of being
// empty, and the list ends at 6. Both names can coexist because each lies in its file's unnamed
// namespace.
constexpr Case kTransferSpeed[] = {
  {"1", "Other"}, {"2", "asynchronous"}, {"3", "fast"}, {"4", "ultra"}, {"5", "ultra2"}, {"6", "ultra3"},
};
// The null-key entry gives an adapter with an unlisted code, such as 9, the general name "Fiber
// Controller". The name matters beyond the tree, as the model row also adds to
// Record::DiskRaidController.
constexpr Case kHostModels[] = {
  {"1", "Other"},
  {"2", "Compaq StorageWorks Fibre Channel Host Bus Adapter/P"},
  {"3", "Compaq StorageWorks Fibre Channel Host Bus Adapter/E"},
  {"4", "Compaq StorageWorks 64-Bit/66-Mhz Fibre Host Bus Adapter"},
  {"5", "Compaq Smart Array, SAN Access Module"},
  {"6", "FCA-2101"},
  {"7", "Compaq StorageWorks 64bit/33Mhz PCI to Fibre Channel HBA"},
  {"8", "FCA-221x"},
  {nullptr, "Fiber Controller"},
};
// The levels follow this table, not the wording: "LoopDegraded" is level 3, while plain "Degraded"
// in kHostCondition is level 2. "Shutdown" is only a warning here, though kArrayVolumeStates ranks
// a volume's shutdown as a failure.
constexpr Case kHostStatus[] = {
  {"1", ""},
  {"2", "OK",           "statusok",      "card-ok",      1},
  {"3", "Failed",       "statusfail",    "card-fail",    3, "|Error|Fibre Channel Host Controller Status Failed warning. Check the status of the computer"},
  {"4", "Shutdown",     "statuswarning", "card-warning", 2, "|Warning|Fibre Channel Host Controller Status Shutdown warning. Check the status of the computer"},
  {"5", "LoopDegraded", "statusfail",    "card-fail",    3, "|Error|Fibre Channel Host Controller Status LoopDegraded warning. Check the status of the computer"},
  {"6", "LoopFailed",   "statusfail",    "card-fail",    3, "|Error|Fibre Channel Host Controller Status LoopFailed warning. Check the status of the computer"},
};
// A second, coarser judgement of the same adapter, shown beside kHostStatus under its own caption.
// Code 4 means "Failed" here but "Shutdown" there, so each column must keep its own table.
constexpr Case kHostCondition[] = {
  {"1", ""},
  {"2", "OK",       "statusok",      "card-ok",      1},
  {"3", "Degraded", "statuswarning", "card-warning", 2, "|Warning|Fibre Channel Host Controller Condition Degraded warning. Check the status of the computer"},
  {"4", "Failed",   "statusfail",    "card-fail",    3, "|Error|Fibre Channel Host Controller Condition Failed warning. Check the status of the computer"},
};
// clang-format on

// clang-format off
constexpr Row kBoxRows[] = {
  // contains                               caption                  value            image    parent                                        record
  {"1.3.6.1.4.1.129.104.8.2.1.1.1.",  nullptr,                 Shown<"-">,      nullptr, nullptr,                                      nullptr},
  {"1.3.6.1.4.1.129.104.8.2.1.1.4.",  nullptr,                 nullptr,         nullptr, MergeAt<kBox, Idx::kWhole, Merge::kPrepend>,  nullptr},
  {"1.3.6.1.4.1.129.104.8.2.1.1.5.",  "Firmware Revision: ",   nullptr,         nullptr, ParentAt<kBox>,                               nullptr},
  {"1.3.6.1.4.1.129.104.8.2.1.1.6.",  "Vendor: ",              nullptr,         nullptr, ParentAt<kBox>,                               nullptr},
  {"1.3.6.1.4.1.129.104.8.2.1.1.13.", "Total Bays: ",          nullptr,         nullptr, ParentAt<kBox>,                               nullptr},
  {"1.3.6.1.4.1.129.104.8.2.1.1.14.", "Drive Box Placement: ", Map<kPlacement>, nullptr, ParentAt<kBox>,                               nullptr},
};
// The final dots keep the columns apart: without one, the pattern for column 1 would also be found
// in OIDs of column 19, and the model name could be taken for the node's own row.
constexpr Row kSystemRows[] = {
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.1.",  nullptr,                                 Shown<"-">,         nullptr, nullptr,                                        nullptr},
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.2.",  "Connection Type: ",                     Map<kConnection>,   nullptr, ParentAt<kSystem>,                              nullptr},
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.3.",  "Serial Number: ",                       nullptr,            nullptr, ParentAt<kSystem>,                              nullptr},
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.4.",  "System Name: ",                         nullptr,            nullptr, ParentAt<kSystem>,                              nullptr},
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.5.",  "Controller Board Serial Number: ",      nullptr,            nullptr, ParentAt<kSystem>,                              nullptr},
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.6.",  "Controller Board Revision: ",           nullptr,            nullptr, ParentAt<kSystem>,                              nullptr},
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.7.",  "Power Backplane Board Serial Number: ", nullptr,            nullptr, ParentAt<kSystem>,                              nullptr},
  {"1.3.6.1.4.1.129.104.8.2.2.1.1.19.", nullptr,                                 Map<kSystemModels>, nullptr, MergeAt<kSystem, Idx::kWhole, Merge::kPrepend>, nullptr},
};
// The model column makes a node without a parent, so controllers stand at the top level and not
// under the storage system. Columns 8 and 14 have captions that differ in one word, port name
// against node name, and are easily swapped.
constexpr Row kArrayRows[] = {
  {"1.3.6.1.4.1.129.104.16.2.2.1.1.3.",  nullptr,                                           Map<kArrayModels>, "card",  nullptr,          nullptr},
  {"1.3.6.1.4.1.129.104.16.2.2.1.1.4.",  "Array Controller Firmware Revision: ",            nullptr,           nullptr, ParentAt<kArray>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.2.1.1.7.",  "Array Controller Product Revision: ",             nullptr,           nullptr, ParentAt<kArray>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.2.1.1.8.",  "Fibre Channel Controller World Wide Port Name: ", nullptr,           nullptr, ParentAt<kArray>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.2.1.1.9.",  "Fibre Channel Controller Serial Number: ",        nullptr,           nullptr, ParentAt<kArray>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.2.1.1.14.", "Fibre Channel Controller World Wide Node Name: ", nullptr,           nullptr, ParentAt<kArray>, nullptr},
};
// A logical drive hangs under the controller in I/O slot 1 of its box.
constexpr Row kLogicalRows[] = {
  {"1.3.6.1.4.1.129.104.16.2.3.1.1.2.",  "Logical Drive ",                                  nullptr,              "volume", ParentAt<kArray, Idx::kAllButLast, ".1">, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.3.1.1.3.",  "Logical Drive Fault Tolerance: ",                 Map<kFaultTolerance>, "volume", ParentAt<kLogical>,                         nullptr},
  {"1.3.6.1.4.1.129.104.16.2.3.1.1.4.",  "Logical Drive Status: ",                          Map<kArrayVolumeStates>,   nullptr,  ParentAt<kLogical>,                         nullptr},
  {"1.3.6.1.4.1.129.104.16.2.3.1.1.9.",  "Fibre Channel Array Logical Drive Size: ",        AppendText<" MB">,    nullptr,  ParentAt<kLogical>,                         nullptr},
  {"1.3.6.1.4.1.129.104.16.2.3.1.1.10.", "ID: ",                                            FirstCharCode,        nullptr,  ParentAt<kLogical>,                         nullptr},
  {"1.3.6.1.4.1.129.104.16.2.3.1.1.12.", "Fibre Channel Array Logical Drive Stripe Size: ", AppendText<" KB">,    nullptr,  ParentAt<kLogical>,                         nullptr},
  {"1.3.6.1.4.1.129.104.16.2.3.1.1.13.", "Fibre Channel Array Logical Drive OS Name: ",     nullptr,              nullptr,  ParentAt<kLogical>,                         nullptr},
};
// The drive node takes only the first index part, the box, and adds ".1" to reach the controller:
// a drive at index 5.7 hangs under controller 5.1. Its detail rows use the whole index 5.7 to find
// the drive. Logical drives drop just the last part instead, which gives the same controller as
// long as the index has two parts.
constexpr Row kPhysicalRows[] = {
  {"1.3.6.1.4.1.129.104.16.2.5.1.1.3.",  nullptr,                                       nullptr,              "disk",  ParentAt<kArray, Idx::kFirst, ".1">, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.5.1.1.4.",  "Firmware Revision: ",                         nullptr,              nullptr, ParentAt<kPhysical>,                 nullptr},
  {"1.3.6.1.4.1.129.104.16.2.5.1.1.5.",  "Bay Location: ",                              nullptr,              nullptr, ParentAt<kPhysical>,                 nullptr},
  {"1.3.6.1.4.1.129.104.16.2.5.1.1.6.",  "Fibre Channel Array Physical Drive Status: ", Map<kPhysicalState>,  nullptr, ParentAt<kPhysical>,                 nullptr},
  {"1.3.6.1.4.1.129.104.16.2.5.1.1.38.", "Physical Drive Size: ",                       AppendText<" MB">,    nullptr, ParentAt<kPhysical>,                 nullptr},
  {"1.3.6.1.4.1.129.104.16.2.5.1.1.43.", "Serial Number: ",                             nullptr,              nullptr, ParentAt<kPhysical>,                 nullptr},
  {"1.3.6.1.4.1.129.104.16.2.5.1.1.45.", "Data Transfer Speed: ",                       Map<kTransferSpeed>,  nullptr, ParentAt<kPhysical>,                 nullptr},
};
// The slot pattern keeps its missing final dot; the model row, which lists the adapter, matches
// its column whole.
constexpr Row kHostRows[] = {
  {"1.3.6.1.4.1.129.104.16.2.7.1.1.2",   "Fibre Channel Host Controller Slot: ",      nullptr,              "card",  nullptr,         nullptr},
  {"1.3.6.1.4.1.129.104.16.2.7.1.1.3.",  nullptr,                                     Map<kHostModels>,     "card",  ParentAt<kHost>, Append<&Record::DiskRaidController>},
  {"1.3.6.1.4.1.129.104.16.2.7.1.1.4.",  "Fibre Channel Host Controller Status: ",    Map<kHostStatus>,     nullptr, ParentAt<kHost>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.7.1.1.5.",  "Fibre Channel Host Controller Condition: ", Map<kHostCondition>,  nullptr, ParentAt<kHost>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.7.1.1.6.",  "Host Controller World Wide Node Name: ",    nullptr,              nullptr, ParentAt<kHost>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.7.1.1.10.", "Serial Number: ",                           nullptr,              nullptr, ParentAt<kHost>, nullptr},
  {"1.3.6.1.4.1.129.104.16.2.7.1.1.12.", "Host Controller World Wide Port Name: ",    nullptr,              nullptr, ParentAt<kHost>, nullptr},
};
// clang-format on

}  // namespace

// Covers two separate agent groups, 8 for storage boxes and systems and 16 for the fibre arrays.
// An answer from one group passes the other block untouched.
void DecodeCompaqStorage(Answer& a) {
  // The outer test only saves work, since each inner prefix already contains it. Its final dot
  // keeps groups such as 80 out.
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.8.")) {
    // Boxes and systems are tables 1 and 2 of the same group, so one answer reaches only one of
    // the two chains.
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.8.2.1.")) ChainOrSuppress(kBoxRows, a);
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.8.2.2.")) ChainOrSuppress(kSystemRows, a);
  }
  // A new fibre table needs both its rows and a further test in this block; rows alone are not
  // reached.
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.16.")) {
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.16.2.2.")) ChainOrSuppress(kArrayRows, a);
    // The status column uses kArrayVolumeStates from the shared header, so a change to its texts
    // or levels also reaches the drive array group. As for the parent, a logical drive at index
    // 5.2 loses its last part, gets ".1" and lands under controller 5.1.
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.16.2.3.")) ChainOrSuppress(kLogicalRows, a);
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.16.2.5.")) ChainOrSuppress(kPhysicalRows, a);
    // The test with its dot after 7 limits the chain to the adapter table, which matters for the
    // slot row, whose own pattern is open at the end.
    if (Contains(a.oid, "1.3.6.1.4.1.129.104.16.2.7.")) ChainOrSuppress(kHostRows, a);
  }
}

}  // namespace snmpdevice
