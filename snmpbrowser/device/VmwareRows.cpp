// Rows of the agent of virtual machine hosts: product data, the virtual machines with their
// virtual devices, and the resources each machine uses. They touch no record member.

#include <algorithm>
#include <cctype>

#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

// Prefix of the machine table's index column, and the key by which its other columns and the
// device tables below find a machine's node. The closing dot matters: without it, column 1 would
// also match a column 10.
constexpr Lit kMachine = "1.3.6.1.4.1.181.92.2.1.1.1.";

// The power state in upper case names the pictures of the row and of the machine's node.
bool PowerState(Answer& a) {
  // Works on a copy, so the text in a.value keeps the case the agent sent.
  std::string upper = a.value;
  // The lambda takes unsigned char because std::toupper is undefined for negative char values,
  // which bytes above 127 can be.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // "on" and "On" both become "ON" and give "green", and "suspended" gives the picture of the same
  // name. Any other text leaves image null.
  const char* image = upper == "ON"          ? "green"
                      : upper == "OFF"       ? "red"
                      : upper == "SUSPENDED" ? "suspended"
                                             : nullptr;
  // An unrecognised state changes neither picture field, so whatever they held before stays.
  if (image) {
    a.imageKey = image;
    a.parentImage = image;
  }
  // True for an unrecognised state too, so the result does not tell whether a picture was chosen.
  return true;
}

// clang-format off
constexpr Row kKernelRows[] = {
  {"1.3.6.1.4.1.181.92.4.1.1.1", "Has the vmkernel been loaded?: ", nullptr, "vmware", nullptr, nullptr},
};
// The header line names the slots for every table in this file, and nullptr leaves a slot unused.
// The number before the closing dot picks the object, and the instance that follows it is not
// compared.
constexpr Row kProductRows[] = {
  // contains                      caption                     value    image     parent               record
  {"1.3.6.1.4.1.181.92.1.1.",  "Product Name: ",           nullptr, "vmware", ParentImage<"vmware">, nullptr},
  {"1.3.6.1.4.1.181.92.1.2.",  "Product Version: ",        nullptr, nullptr,  nullptr,               nullptr},
  {"1.3.6.1.4.1.181.92.1.3.",  "Version-specific OID: ",   nullptr, nullptr,  nullptr,               nullptr},
  {"1.3.6.1.4.1.181.92.1.4.",  "Build Number: ",           nullptr, nullptr,  nullptr,               nullptr},
};
// Column 1 makes the node of a machine. Column 2 has no caption because its value is merged into
// that node in replace mode, while the later columns hang under it. A walk in OID order answers
// column 1 for all machines before column 2 for any, so the index nodes come first. Only column 6
// uses PowerState; the guest system's state in column 8 leaves the pictures alone.
constexpr Row kMachineRows[] = {
  {"1.3.6.1.4.1.181.92.2.1.1.1.", "Index: ",                                 nullptr,    "vmware", nullptr,                                         nullptr},
  {"1.3.6.1.4.1.181.92.2.1.1.2.", nullptr,                                   nullptr,    nullptr,  MergeAt<kMachine, Idx::kWhole, Merge::kReplace>, nullptr},
  {"1.3.6.1.4.1.181.92.2.1.1.3.", "Configuration Path: ",                    nullptr,    nullptr,  ParentAt<kMachine>,                              nullptr},
  {"1.3.6.1.4.1.181.92.2.1.1.4.", "Operation System on this vm: ",           nullptr,    nullptr,  ParentAt<kMachine>,                              nullptr},
  {"1.3.6.1.4.1.181.92.2.1.1.5.", "Memory Configured for this vm. (MB): ",   nullptr,    nullptr,  ParentAt<kMachine>,                              nullptr},
  {"1.3.6.1.4.1.181.92.2.1.1.6.", "Virtual machine ON or OFF: ",             PowerState, nullptr,  ParentAt<kMachine>,                              nullptr},
  {"1.3.6.1.4.1.181.92.2.1.1.7.", "VMID: ",                                  nullptr,    nullptr,  ParentAt<kMachine>,                              nullptr},
  {"1.3.6.1.4.1.181.92.2.1.1.8.", "Guest operating system ON or OFF: ",      nullptr,    nullptr,  ParentAt<kMachine>,                              nullptr},
};
// A virtual device's node hangs under its machine's index node, its columns under it.
constexpr Lit kHba = "1.3.6.1.4.1.181.92.2.2.1.1.";
// Each of these prefixes repeats the text of the first row in its device table. Change both
// together, or the columns will look for their parent under a prefix that no node has.
constexpr Lit kTarget = "1.3.6.1.4.1.181.92.2.3.1.1.";
constexpr Lit kNic = "1.3.6.1.4.1.181.92.2.4.1.1.";
constexpr Lit kFloppy = "1.3.6.1.4.1.181.92.2.5.1.1.";
constexpr Lit kCdrom = "1.3.6.1.4.1.181.92.2.6.1.1.";
// A device's index starts with that of its machine, hence Idx::kFirst in the first row: the answer
// ...92.2.2.1.1.5.1 belongs under the machine node ...92.2.1.1.1.5. The other rows name kHba
// instead, and so hang under the adapter's own node.
constexpr Row kHbaRows[] = {
  {"1.3.6.1.4.1.181.92.2.2.1.1.", "HBA: ",                              nullptr, "scsi", ParentAt<kMachine, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.181.92.2.2.1.2.", "VM's virtual SCSI adapter number: ", nullptr, nullptr, ParentAt<kHba>,                 nullptr},
  {"1.3.6.1.4.1.181.92.2.2.1.3.", "Device number: ",                    nullptr, nullptr, ParentAt<kHba>,                 nullptr},
  {"1.3.6.1.4.1.181.92.2.2.1.4.", "Virtual device type: ",              nullptr, nullptr, ParentAt<kHba>,                 nullptr},
};
// Despite the caption, a target hangs under its machine and not under an HBA node: its first row
// names kMachine just as the HBA table does.
constexpr Row kTargetRows[] = {
  {"1.3.6.1.4.1.181.92.2.3.1.1.", "HBA Target: ",                  nullptr, "scsi",  ParentAt<kMachine, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.181.92.2.3.1.2.", "Virtual SCSI target number: ",  nullptr, nullptr, ParentAt<kTarget>,               nullptr},
  {"1.3.6.1.4.1.181.92.2.3.1.3.", "Target description: ",          nullptr, nullptr, ParentAt<kTarget>,               nullptr},
};
constexpr Row kNicRows[] = {
  {"1.3.6.1.4.1.181.92.2.4.1.1.", "Network Adapter: ",  nullptr, "card",  ParentAt<kMachine, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.181.92.2.4.1.2.", "Adapter index: ",    nullptr, nullptr, ParentAt<kNic>,                  nullptr},
  {"1.3.6.1.4.1.181.92.2.4.1.3.", "Device number: ",    nullptr, nullptr, ParentAt<kNic>,                  nullptr},
  {"1.3.6.1.4.1.181.92.2.4.1.4.", "Device name: ",      nullptr, nullptr, ParentAt<kNic>,                  nullptr},
  {"1.3.6.1.4.1.181.92.2.4.1.5.", "Connection type: ",  nullptr, nullptr, ParentAt<kNic>,                  nullptr},
};
constexpr Row kFloppyRows[] = {
  {"1.3.6.1.4.1.181.92.2.5.1.1.", "Floppy: ",              nullptr, "disk",  ParentAt<kMachine, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.181.92.2.5.1.2.", "Floppy index: ",        nullptr, nullptr, ParentAt<kFloppy>,               nullptr},
  {"1.3.6.1.4.1.181.92.2.5.1.3.", "Device number/name: ",  nullptr, nullptr, ParentAt<kFloppy>,               nullptr},
  {"1.3.6.1.4.1.181.92.2.5.1.4.", "Connected: ",           nullptr, nullptr, ParentAt<kFloppy>,               nullptr},
};
// Same layout as the floppy table, but the parent prefix has to be kCdrom. With kFloppy left in,
// these columns would be aimed at floppy nodes.
constexpr Row kCdromRows[] = {
  {"1.3.6.1.4.1.181.92.2.6.1.1.", "CDROM: ",               nullptr, "cdrom", ParentAt<kMachine, Idx::kFirst>, nullptr},
  {"1.3.6.1.4.1.181.92.2.6.1.2.", "CDROM index: ",         nullptr, nullptr, ParentAt<kCdrom>,                nullptr},
  {"1.3.6.1.4.1.181.92.2.6.1.3.", "Device number/name: ",  nullptr, nullptr, ParentAt<kCdrom>,                nullptr},
  {"1.3.6.1.4.1.181.92.2.6.1.4.", "Connected: ",           nullptr, nullptr, ParentAt<kCdrom>,                nullptr},
};
// clang-format on

// clang-format off
constexpr Lit kCpu = "1.3.6.1.4.1.181.92.3.1.2.1.1.";
// One level deeper than the disk and network prefixes, because the memory table is object 4 beside
// three scalars, while those two tables sit directly under 92.3.
constexpr Lit kMemory = "1.3.6.1.4.1.181.92.3.2.4.1.1.";
constexpr Lit kDisk = "1.3.6.1.4.1.181.92.3.3.1.1.";
constexpr Lit kNet = "1.3.6.1.4.1.181.92.3.4.1.1.";
// A scalar has the single instance 0, so the text ends in it and needs no closing dot.
constexpr Row kCpuCountRows[] = {
  {"1.3.6.1.4.1.181.92.3.1.1.0", "Number of physical CPU: ", nullptr, "processor", ParentImage<"vmware">, nullptr},
};
// The index row has no parent action, unlike those of the device tables, so CPU entries are not
// attached to the machine nodes. The same holds for the memory, disk and network tables.
constexpr Row kCpuRows[] = {
  {"1.3.6.1.4.1.181.92.3.1.2.1.1.", "CPU by VMID: ",                                   nullptr, "processor", nullptr,        nullptr},
  {"1.3.6.1.4.1.181.92.3.1.2.1.2.", "Share of CPU allocated to VM by kernel: ",        nullptr, nullptr,     ParentAt<kCpu>, nullptr},
  {"1.3.6.1.4.1.181.92.3.1.2.1.3.", "Time the VM has been running on the CPU (sec): ", nullptr, nullptr,     ParentAt<kCpu>, nullptr},
};
// Objects 1 to 3 only. An answer such as ...92.3.2.4.1.2.101 contains none of these texts, which
// lets Resources go on to the memory table.
constexpr Row kMemoryScalarRows[] = {
  {"1.3.6.1.4.1.181.92.3.2.1.", "Physical memory present on machine (KB): ", nullptr, "ram", nullptr, nullptr},
  {"1.3.6.1.4.1.181.92.3.2.2.", "Physical memory used by console OS (KB): ", nullptr, "ram", nullptr, nullptr},
  {"1.3.6.1.4.1.181.92.3.2.3.", "Physical memory available/free (KB): ",     nullptr, "ram", nullptr, nullptr},
};
constexpr Row kMemoryRows[] = {
  {"1.3.6.1.4.1.181.92.3.2.4.1.1.", "Memory by VMID: ",                                          nullptr, "ram",   nullptr,           nullptr},
  {"1.3.6.1.4.1.181.92.3.2.4.1.2.", "Shares of memory allocated to VM by kernel: ",              nullptr, nullptr, ParentAt<kMemory>, nullptr},
  {"1.3.6.1.4.1.181.92.3.2.4.1.3.", "Amount of memory the VM was configured with. (KB): ",       nullptr, nullptr, ParentAt<kMemory>, nullptr},
  {"1.3.6.1.4.1.181.92.3.2.4.1.4.", "Amount of memory utilized by the VM. (KB; instantaneous): ", nullptr, nullptr, ParentAt<kMemory>, nullptr},
};
// Columns 2 and 3 build the node's text in two steps. With the values "sda" and "101", column 2
// replaces the index text by "Disk sda", and column 3 then merges " by VMID 101", whose leading
// space separates the two. The replacing merge has to come first, or it would wipe out the VMID.
constexpr Row kDiskRows[] = {
  {"1.3.6.1.4.1.181.92.3.3.1.1.", "Index: ",                                                     nullptr,                  "disk",  nullptr,                                       nullptr},
  {"1.3.6.1.4.1.181.92.3.3.1.2.", nullptr,                                                       PrependText<"Disk ">,     nullptr, MergeAt<kDisk, Idx::kWhole, Merge::kReplace>, nullptr},
  {"1.3.6.1.4.1.181.92.3.3.1.3.", nullptr,                                                       PrependText<" by VMID ">, nullptr, MergeAt<kDisk>,                               nullptr},
  {"1.3.6.1.4.1.181.92.3.3.1.4.", "Share of disk bandwidth allocated to this VM: ",              nullptr,                  nullptr, ParentAt<kDisk>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.3.1.5.", "Number of reads to this disk since disk module was loaded: ", nullptr,                  nullptr, ParentAt<kDisk>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.3.1.6.", "Kilobytes read from this disk since disk module was loaded: ", nullptr,                nullptr, ParentAt<kDisk>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.3.1.7.", "Number of writes to this disk since disk module was loaded: ", nullptr,                nullptr, ParentAt<kDisk>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.3.1.8.", "Kilobytes written to this disk since disk module was loaded: ", nullptr,               nullptr, ParentAt<kDisk>,                              nullptr},
};
// The node's text is built as in the disk table, with "Network " in front of the name from column
// 2. From column 4 on, the objects differ from the disk ones, so the two tables cannot share rows.
constexpr Row kNetRows[] = {
  {"1.3.6.1.4.1.181.92.3.4.1.1.", "Index: ",                                                               nullptr,                  "card",  nullptr,                                      nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.2.", nullptr,                                                                 PrependText<"Network ">,  nullptr, MergeAt<kNet, Idx::kWhole, Merge::kReplace>, nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.3.", nullptr,                                                                 PrependText<" by VMID ">, nullptr, MergeAt<kNet>,                               nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.4.", "MAC address of VM's virtual NIC: ",                                     nullptr,                  nullptr, ParentAt<kNet>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.5.", "Share of net bandwith allocated to this VM: ",                          nullptr,                  nullptr, ParentAt<kNet>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.6.", "Number of pkts transmitted on this NIC since network module was loaded: ", nullptr,              nullptr, ParentAt<kNet>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.7.", "Kilobytes sent from this NIC since network module was loaded: ",       nullptr,                  nullptr, ParentAt<kNet>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.8.", "Number of pkts reveived on this NIC since network module was loaded: ", nullptr,                nullptr, ParentAt<kNet>,                              nullptr},
  {"1.3.6.1.4.1.181.92.3.4.1.9.", "Kilobytes received on this NIC since network module was loaded: ",     nullptr,                  nullptr, ParentAt<kNet>,                              nullptr},
};
// clang-format on

struct Group {
  const char* contains;
  // A span lets tables of different lengths share one type. It owns nothing, so it may only refer
  // to arrays that live as long as the program, as the constexpr tables above do.
  std::span<const Row> rows;
};

// Virtual machines, then their device tables, in order; the first group contained decides.
// clang-format off
constexpr Group kMachineGroups[] = {
  {"1.3.6.1.4.1.181.92.2.1.", kMachineRows},
  {"1.3.6.1.4.1.181.92.2.2.", kHbaRows},
  {"1.3.6.1.4.1.181.92.2.3.", kTargetRows},
  {"1.3.6.1.4.1.181.92.2.4.", kNicRows},
  {"1.3.6.1.4.1.181.92.2.5.", kFloppyRows},
  {"1.3.6.1.4.1.181.92.2.6.", kCdromRows},
};
// CPU and memory are absent because one table each is not enough for them: both mix scalars with a
// table, and Resources splits them by hand.
constexpr Group kResourceGroups[] = {
  {"1.3.6.1.4.1.181.92.3.3.", kDiskRows},
  {"1.3.6.1.4.1.181.92.3.4.", kNetRows},
};
// clang-format on

void RunGroups(std::span<const Group> groups, Answer& a) {
  for (const Group& g : groups) {
    if (Contains(a.oid, g.contains)) {
      RunChain(g.rows, a);
      // Ends the search even when no row of the group fitted, since the result of RunChain is
      // dropped. An unlisted column is therefore not tried against later groups.
      return;
    }
  }
}

// Sorts an answer below 92.3 by its next number: 1 is CPU, 2 is memory, and the rest goes to the
// disk and network groups. An answer that fits none of them leaves without any chain having run.
void Resources(Answer& a) {
  if (Contains(a.oid, "1.3.6.1.4.1.181.92.3.1.")) {
    // The count (1.1) and the per-machine table (1.2) have separate chains, and other numbers
    // below 3.1 run neither.
    if (Contains(a.oid, "1.3.6.1.4.1.181.92.3.1.1.")) {
      RunChain(kCpuCountRows, a);
    } else if (Contains(a.oid, "1.3.6.1.4.1.181.92.3.1.2.")) {
      RunChain(kCpuRows, a);
    }
  } else if (Contains(a.oid, "1.3.6.1.4.1.181.92.3.2.")) {
    // The scalars are tried first, and a true result from their chain ends the work. Only when it
    // is false and the OID lies below object 4 is the memory table run.
    if (!RunChain(kMemoryScalarRows, a) && Contains(a.oid, "1.3.6.1.4.1.181.92.3.2.4.")) {
      RunChain(kMemoryRows, a);
    }
  } else {
    // Reached by 3.3, 3.4 and any higher number; for the latter no group fits and the answer stays
    // as it is.
    RunGroups(kResourceGroups, a);
  }
}

}  // namespace

// No suppression: objects no row names show their raw value.
void DecodeVmware(Answer& a) {
  // Leaves answers of other agents untouched, so this decoder can be offered any OID.
  if (!Contains(a.oid, "1.3.6.1.4.1.181.92.")) return;
  // This object lies in branch 4, which the tests below do not cover, so it has to be handled
  // here. Other objects of that branch fall through unchanged.
  if (RunChain(kKernelRows, a)) return;
  // The tests spell out the whole path up to the branch number. A shorter text such as ".1." would
  // also be found inside ...92.2.1.1.1.5 and send a machine to the product rows.
  if (Contains(a.oid, "1.3.6.1.4.1.181.92.1.")) {
    RunChain(kProductRows, a);
  } else if (Contains(a.oid, "1.3.6.1.4.1.181.92.2.")) {
    RunGroups(kMachineGroups, a);
  } else if (Contains(a.oid, "1.3.6.1.4.1.181.92.3.")) {
    Resources(a);
  }
}

}  // namespace snmpdevice
