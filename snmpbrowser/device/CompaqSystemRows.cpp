// Rows of the Compaq server agents: rack and blade tables, system information and status,
// operating system, standard equipment, file systems and memory modules. The other Compaq
// groups follow in the root's order.

#include <cmath>

#include "snmpbrowser/device/DeviceTables.h"
#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

constexpr Lit kEnclosure = "1.3.6.1.4.1.129.104.22.2.2.1.1.2.";
// The rack number column serves as the blade's node, and the other blade columns find it by their
// whole index, so each blade gets a node of its own.
constexpr Lit kBlade = "1.3.6.1.4.1.129.104.22.2.4.1.1.1.1.";
// A scalar's full OID, with its .0, so version and patch merge into it directly and need no row
// index. Record::OS is built alongside: the name is assigned and the other two are appended, which
// relies on the name's answer coming first, as it does in ascending OID order.
constexpr Lit kOsNode = "1.3.6.1.4.1.129.104.11.2.2.1.0";
// Speed, step and socket reach this node by the last index part. The cache rows have to use the
// first part, because their last part is the cache level.
constexpr Lit kCpuNode = "1.3.6.1.4.1.129.104.1.2.2.1.1.3.";
// Must equal the pattern of the "Drive: " row, as size and use are merged into the node which that
// row makes.
constexpr Lit kDriveNode = "1.3.6.1.4.1.129.104.11.2.4.1.1.2.";

// Rack group, one chain.
// clang-format off
constexpr Row kRackRows[] = {
  // contains                                  caption                                                           value    image    parent                            record
  {"1.3.6.1.4.1.129.104.22.2.2.1.1.2",    "Rack Description: ",                                             nullptr, nullptr, nullptr,                          nullptr},
  {"1.3.6.1.4.1.129.104.22.2.3.1.1.1.3",  "Model Name: ",                                                   nullptr, nullptr, ParentAt<kEnclosure, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.129.104.22.2.3.1.1.1.5",  "The part number of the enclosure: ",                             nullptr, nullptr, ParentAt<kEnclosure, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.129.104.22.2.3.1.1.1.6",  "The spare part number of the enclosure: ",                       nullptr, nullptr, ParentAt<kEnclosure, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.129.104.22.2.3.1.1.1.7",  "The serial number of the enclosure: ",                           nullptr, nullptr, ParentAt<kEnclosure, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.129.104.22.2.3.1.1.1.8",  "The firmware revision of the enclosure: ",                       nullptr, nullptr, ParentAt<kEnclosure, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.129.104.22.2.3.1.1.1.9",  "The name of the enclosure: ",                                    nullptr, nullptr, ParentAt<kEnclosure, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.1.", "Rack Number: ",                                                  nullptr, nullptr, nullptr,                          nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.2.", "Enclosure number in the rack: ",                                 nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.3",  "Server blade number within the enclosure: ",                     nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.4",  "The name of the server blade: ",                                 nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.5",  "The name of the enclosure which contains the blade: ",           nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.6",  "The part number of the server blade: ",                          nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.7",  "The spare part number of the server blade: ",                    nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.8",  "Slot number of the server blade within the enclosure: ",         nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.14", "The serial number of the enclosure which contains the blade: ",  nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
  {"1.3.6.1.4.1.129.104.22.2.4.1.1.1.16", "The serial number of the server blade: ",                        nullptr, nullptr, ParentAt<kBlade>,                 nullptr},
};
// clang-format on

// Worst condition of the status octets: 2 OK, 3 degraded, 4 failed.
// clang-format off
constexpr Case kSystemStatus[] = {
  {"2",     "OK",            "statusok",      "statusok",      1},
  {"3",     "Degraded",      "statuswarning", "statuswarning", 2, "|Warning|The system management agents reports system degraded. Check the status of the computer"},
  {"4",     "Failed",        "statusfail",    "statusfail",    3, "|Error|The system management agents reports system failure. Check the status of the computer"},
  {nullptr, "Not available", "computer",      "computer"},
};
// clang-format on

// The message only while ErrorMessage is empty; the status rises anyway.
bool SystemStatus(Answer& a) {
  // The received octets become a single number written as text, since the case keys are text.
  // Octets 2, 3, 2 give "3", hence "Degraded" at level 2. A result outside 2 to 4 ends at the
  // null-key entry, "Not available", which has no level.
  a.value = std::to_string(WorstCondition(a.value));
  return ApplyCases(a, kSystemStatus, true);
}

// System group, independent rows.
// clang-format off
constexpr Row kSystemRows[] = {
  {"1.3.6.1.4.1.129.104.2.2.4.2.0",  "Computer: ",      nullptr,      "computer", nullptr,                                  Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.129.104.2.2.2.1.0",  "Serial number: ", nullptr,      nullptr,    ParentImage<"hp">,                        Assign<&Record::Serienummer>},
  {"1.3.6.1.4.1.129.104.11.2.10.1",  "System Status: ", SystemStatus, nullptr,    nullptr,                                  nullptr},
  {"1.3.6.1.4.1.129.104.11.2.2.1.0", "OS: ",            nullptr,      nullptr,    ParentImage<"hp">,                        Assign<&Record::OS>},
  {"1.3.6.1.4.1.129.104.11.2.2.2.0", "OS Version: ",    nullptr,      nullptr,    MergeInto<kOsNode>,                       AppendSpaced<&Record::OS>},
  {"1.3.6.1.4.1.129.104.11.2.2.3.0", "OS Patch: ",      nullptr,      nullptr,    MergeInto<kOsNode>,                       AppendSpaced<&Record::OS>},
};
// clang-format on

// The processor's number is its row index; CPU counts it from one.
bool CpuName(Answer& a) {
  // Runs in the record column but also sets the caption, because both depend on the row index.
  // Without an index neither is touched.
  std::string index;
  if (!RowIndex(a, Idx::kLast, &index)) return false;
  a.caption = "CPU(" + index + "): ";
  // Checked before the conversion: digits only, so that no part of the index is ignored, and at
  // most nine of them, which keeps the number and the added one well within range. The caption is
  // already set by now and stays even if the index is refused here.
  if (index.size() > 9 || index.find_first_not_of("0123456789") != std::string::npos) return false;
  // Each processor overwrites the field, so the last one leaves the count. With indexes 0 and 1
  // the text goes from "1 x Name" to "2 x Name". This needs indexes that start at zero, have no
  // gaps and arrive in ascending order.
  a.record().CPU = dat::Variant(std::to_string(std::stoll(index) + 1) + " x " + a.value);
  return true;
}

// CPUSpeed takes the text as received, because a.value already ends in " MHz" at this point. For
// 866 the speed field holds "866", while CPU gets " 866 MHz".
bool CpuSpeed(Answer& a) {
  a.record().CPUSpeed = dat::Variant(a.received);
  // A second processor of the same speed adds nothing, as its text is already there: two at 866
  // MHz give "2 x Name 866 MHz", not the speed twice.
  return AppendIfMissing<&Record::CPU, " ">(a);
}

// Only level-2 caches are shown; any other level ends the decoding of the answer at once.
bool CpuCache(Answer& a) {
  // A cache row is indexed by processor and then level: index 0.2 is the level-2 cache of
  // processor 0.
  std::string level;
  if (RowIndex(a, Idx::kLast, &level) && level == "2") {
    a.value = " (" + a.value + " Kb L2Cache)";
    // Called here and not from the table's parent column, so that the merge happens for level 2
    // only.
    MergeAt<kCpuNode, Idx::kFirst>(a);
    // The separator is empty because the value already begins with a space, as in " (256 Kb
    // L2Cache)".
    return AppendIfMissing<&Record::CPU, "">(a);
  }
  // Reached for other levels and also when the index can't be read. The value is emptied so that
  // nothing is left to show, and the stop flag makes DecodeCompaq return before the remaining
  // groups.
  a.value.clear();
  a.stop = true;
  return true;
}

// Equipment group, independent rows.
// clang-format off
constexpr Row kEquipmentRows[] = {
  {"1.3.6.1.4.1.129.104.1.2.2.1.1.3.",  nullptr,         nullptr,              "processor", nullptr,                                                Steps<CpuName>},
  {"1.3.6.1.4.1.129.104.1.2.2.1.1.4.",  nullptr,         AppendText<" MHz">,   nullptr,     Steps<ParentImage<"processor">, MergeAt<kCpuNode, Idx::kLast>>, CpuSpeed},
  {"1.3.6.1.4.1.129.104.1.2.2.1.1.5.",  "Step: ",        nullptr,              nullptr,     ParentAt<kCpuNode, Idx::kLast>,                         nullptr},
  {"1.3.6.1.4.1.129.104.1.2.2.1.1.9.",  "Socket: ",      nullptr,              nullptr,     ParentAt<kCpuNode, Idx::kLast>,                         nullptr},
  {"1.3.6.1.4.1.129.104.1.2.2.3.1.3.",  nullptr,         CpuCache,             nullptr,     nullptr,                                                nullptr},
  {"1.3.6.1.4.1.129.104.1.2.6.1.0",     "BIOS: ",        nullptr,              "chip",      nullptr,                                                Assign<&Record::BiosVer>},
  {"1.3.6.1.4.1.129.104.1.2.7.1.0",     "Keyboard: ",    nullptr,              "keyboard",  nullptr,                                                Assign<&Record::Tastatur>},
  {"1.3.6.1.4.1.129.104.1.2.8.1.",      "VGA Adapter: ", nullptr,              "monitor",   nullptr,                                                Assign<&Record::Display>},
  {"1.3.6.1.4.1.129.104.2.2.7.2.",      "Monitor: ",     nullptr,              "monitor",   nullptr,                                                Append<&Record::Monitor>},
  {"1.3.6.1.4.1.129.104.1.2.5.1.1.4.",  "Exp. board: ",  nullptr,              nullptr,     nullptr,                                                nullptr},
  {"1.3.6.1.4.1.129.104.1.2.13.1.1.5.", "Exp. board: ",  nullptr,              nullptr,     nullptr,                                                nullptr},
};
// clang-format on

// File systems ("Logical Disk drives"): size and use join the drive's name node.
// clang-format off
constexpr Row kFileSystemRows[] = {
  {"1.3.6.1.4.1.129.104.11.2.4.1.1.2.", "Drive: ",  nullptr,                         "disk",  nullptr,                         nullptr},
  {"1.3.6.1.4.1.129.104.11.2.4.1.1.3.", " Size: ",  AppendText<" MB">,               nullptr, MergeAt<kDriveNode, Idx::kLast>, nullptr},
  {"1.3.6.1.4.1.129.104.11.2.4.1.1.4.", " Used: ",  Enclose<"/Used: ", " MB">,       nullptr, MergeAt<kDriveNode, Idx::kLast>, nullptr},
};
// clang-format on

// A module size in kilobytes as whole megabytes; the caption names the slot.
bool ModuleCaption(Answer& a) {
  // The slot is the last part of the OID: one that ends in .1.4 gives "Memory Slot 4: ". This step
  // comes before ModuleSize, so the caption is in place even if the size can't be read.
  const std::size_t dot = a.oid.rfind('.');
  a.caption = "Memory Slot " + a.oid.substr(dot + 1) + ": ";
  return true;
}

// Converts in floating point, so the remainder is still there when the rounding is done: 262144
// becomes "256 MB". The sign is dropped first. If the text is no number or the rounding fails, the
// value is left as it was.
bool ModuleSize(Answer& a) {
  double kb = 0;
  long long mb = 0;
  // The order of the two calls matters, since RoundWhole needs the kb that ToNumber has just
  // filled in.
  if (!ToNumber(a.value, a.locale, &kb) || !RoundWhole(std::fabs(kb) / 1024.0, &mb)) return false;
  a.value = WholeText(mb) + " MB";
  return true;
}

// clang-format off
constexpr Row kMemoryRows[] = {
  {"1.3.6.1.4.1.129.104.2.2.4.5.1.3", nullptr, Steps<ModuleCaption, ModuleSize>, "ram", nullptr, AppendCaptioned<&Record::MEM>},
};
// clang-format on

}  // namespace

// Entry point for the Compaq groups. One answer is offered to the groups in turn, and each decides
// by OID whether it has a row for it; only a.stop ends the round early.
void DecodeCompaq(Answer& a) {
  if (!Contains(a.oid, "1.3.6.1.4.1.129.104")) return;
  // Within the rack chain the blade table's first column keeps its final dot, or columns 14 and 16
  // would match the rack number row too.
  if (Contains(a.oid, "1.3.6.1.4.1.129.104.22.")) ChainOrSuppress(kRackRows, a);
  RunRows(kSystemRows, a);
  RunRows(kEquipmentRows, a);
  // Has to stand directly after the equipment rows, where CpuCache can set the flag. Further down,
  // an answer already dropped would still be offered to the other groups.
  if (a.stop) return;
  RunRows(kFileSystemRows, a);
  DecodeCompaqIde(a);
  // Memory modules come from the system information group but are kept out of kSystemRows, and run
  // between the IDE and drive array groups.
  RunRows(kMemoryRows, a);
  DecodeCompaqArray(a);
  DecodeCompaqScsi(a);
  DecodeCompaqStorage(a);
}

}  // namespace snmpdevice
