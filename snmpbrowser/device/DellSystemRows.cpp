// Rows of Dell's server management agent (global state, chassis, BIOS, operating system,
// memory, keyboard, processor), the array manager's global health and Dell printers.

#include <cmath>

#include "common/text/VbFormat.h"
#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// Identifier of the first BIOS answer, whose row assigns BiosVer. The second BIOS column merges
// into that node and appends to the same member, so the first must be decoded earlier or its
// Assign wipes the appended part.
constexpr Lit kBiosNode = "1.3.6.1.4.1.133.34.213.12.1.130.44.50.1.7.1.1";
// Same pairing for the operating system: the name row assigns OS and the version row appends to
// it.
constexpr Lit kOsNode = "1.3.6.1.4.1.133.34.213.12.1.131.16.10.1.6.1";
// The manufacturer row replaces CPU as a whole, while speed, type and cache add to it, so it has
// to come first. These rows name index "1.1": the manufacturer answer of a second processor,
// ending in "8.1.2", matches none of them.
constexpr Lit kCpuNode = "1.3.6.1.4.1.133.34.213.12.1.136.76.30.1.8.1.1";

// Both global states add their message only while ErrorMessage is empty.
// clang-format off
constexpr Case kGlobalStatus[] = {
  {"3",     "OK",              "statusok",      "statusok",      1},
  {"4",     "Non-Critical",    "statuswarning", "statuswarning", 2, "|Warning|The system management agents reports system non-critical status. Check the status of the computer"},
  {"5",     "Critical",        "statusfail",    "statusfail",    3, "|Error|The system management agents reports system critical status. Check the status of the computer"},
  {"6",     "Non-Recoverable", "statusfail",    "statusfail",    3, "|Error|The system management agents reports system non-recoverable status. Check the status of the computer"},
  {nullptr, "Not available",   "computer",      "computer"},
};
// The codes differ from those of kGlobalStatus: "3" is an error with warning level here but means
// OK there, so the two tables cannot be swapped. The closing nullptr entry carries neither a level
// nor a message.
constexpr Case kArrayHealth[] = {
  {"1",     "Normal",            "statusok",      "statusok",      1},
  {"2",     "Warning",           "statuswarning", "statuswarning", 2, "|Warning|The system array management agents reports system warning. Check the status of the computer"},
  {"3",     "Non-CriticalError", "statuswarning", "statuswarning", 2, "|Warning|The system array management agents reports system non-critical Error. Check the status of the computer"},
  {"4",     "Failure",           "statusfail",    "statusfail",    3, "|Error|The system array management agents reports system failure. Check the status of the computer"},
  {nullptr, "Not available",     "computer",      "computer"},
};
// clang-format on

// clang-format off
constexpr Row kGlobalRows[] = {
  {"1.3.6.1.4.1.133.34.213.12.1.129.72.10.1.2", "Dell global system status of all chassis: ", Map<kGlobalStatus, true>, nullptr, nullptr, nullptr},
  {"1.3.6.1.4.1.133.34.213.13.1.1.110.1.0",     "Dell Array Manager global Health Status: ",  Map<kArrayHealth, true>,  nullptr, nullptr, nullptr},
};
// clang-format on

// Kilobytes as whole megabytes.
constexpr Step kMegabytes = Scaled<1024, "0", " MB">;

// Only while MEM is empty: an earlier memory answer of the walk keeps its figure.
bool TotalMemory(Answer& a) {
  // MEM is also the member that the memory slot row fills, so a slot decoded before the total
  // keeps the total out of both MEM and MemoryTotal.
  if (!MemberText(a.record().MEM).empty()) {
    Suppress(a);
    return true;
  }
  // Caption and image are set here and not in the row, because a suppressed repeat must not
  // receive them.
  a.caption = "Total Memory: ";
  a.imageKey = "ram";
  double kb = 0;
  // The number is read before kMegabytes rewrites the value, since a text with a unit no longer
  // converts. For "524288", MemoryTotal becomes "512" and the value "512 MB". A text that is no
  // number leaves MemoryTotal alone and goes into MEM as received.
  if (ToNumber(a.value, a.locale, &kb)) {
    a.record().MemoryTotal = dat::Variant(text::Format(kb / 1024.0, "0", a.locale));
    kMegabytes(a);
  }
  // With the example above, an empty MEM becomes ";Total Memory: 512 MB".
  AppendItem(a.record().MEM, a.caption + a.value);
  return true;
}

// By now the value step has added " MHz", so CPUSpeed is taken from the received text to keep the
// bare number, while CPU gets the text with its unit.
bool CpuSpeed(Answer& a) {
  a.record().CPUSpeed = dat::Variant(a.received);
  return AppendSpaced<&Record::CPU>(a);
}

// The value step has already wrapped the figure, as in " (512 Kb L2Cache)". Its leading blank is
// the separator, so the text is joined directly; AppendItem would put a ";" into the middle of the
// processor description.
bool CpuCache(Answer& a) {
  a.record().CPU = dat::Variant(MemberText(a.record().CPU) + a.value);
  return true;
}

// Runs as the first part of the row's value step, so the caption is ready when the record step
// puts caption and value into MEM. An index of "3" gives "Memory Slot 3: ". When RowIndex fails,
// the caption stays as it was.
bool SlotCaption(Answer& a) {
  std::string slot;
  if (!RowIndex(a, Idx::kLast, &slot)) return false;
  a.caption = "Memory Slot " + slot + ": ";
  return true;
}

// clang-format off
constexpr Row kSystemRows[] = {
  // contains                                            caption              value                                 image       parent                   record
  {"1.3.6.1.4.1.133.34.213.12.1.130.44.10.1.9.1",   "Computer: ",        nullptr,                              "computer", nullptr,                 Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.133.34.213.12.1.130.44.10.1.11.1",  "Serial number: ",   nullptr,                              nullptr,    nullptr,                 Assign<&Record::Serienummer>},
  {"1.3.6.1.4.1.133.34.213.12.1.130.44.50.1.7.1.1", "BIOS: ",            nullptr,                              "chip",     nullptr,                 Assign<&Record::BiosVer>},
  {"1.3.6.1.4.1.133.34.213.12.1.130.44.50.1.8.1.1", "BIOS: ",            nullptr,                              "chip",     MergeInto<kBiosNode>,    AppendSpaced<&Record::BiosVer>},
  {"1.3.6.1.4.1.133.34.213.12.1.131.16.10.1.6.1",   "OS: ",              nullptr,                              nullptr,    nullptr,                 Assign<&Record::OS>},
  {"1.3.6.1.4.1.133.34.213.12.1.131.16.10.1.7.1",   "OS Version: ",      nullptr,                              nullptr,    MergeInto<kOsNode>,      AppendSpaced<&Record::OS>},
  {"1.3.6.1.4.1.133.34.213.12.1.131.16.20.1.5.1",   nullptr,             TotalMemory,                          nullptr,    nullptr,                 nullptr},
  {"1.3.6.1.4.1.133.34.213.12.1.136.76.20.1.7.1.1", "Keyboard: ",        nullptr,                              "keyboard", nullptr,                 Assign<&Record::Tastatur>},
  {"1.3.6.1.4.1.133.34.213.12.1.136.76.30.1.8.1.1", "CPU manufactor: ",  nullptr,                              nullptr,    nullptr,                 Assign<&Record::CPU>},
  {"1.3.6.1.4.1.133.34.213.12.1.136.76.30.1.12.1.1", nullptr,            AppendText<" MHz">,                   "cpu",      MergeInto<kCpuNode>,     CpuSpeed},
  {"1.3.6.1.4.1.133.34.213.12.1.136.76.30.1.13.1.1", "CPU bus speed: ",  nullptr,                              nullptr,    ParentKey<kCpuNode>,     nullptr},
  {"1.3.6.1.4.1.133.34.213.12.1.136.76.30.1.16.1.1", "CPU Type: ",       nullptr,                              nullptr,    ParentKey<kCpuNode>,     AppendSpaced<&Record::CPU>},
  {"1.3.6.1.4.1.133.34.213.12.1.136.76.40.1.12.1.2", nullptr,            Enclose<" (", " Kb L2Cache)">,        nullptr,    MergeInto<kCpuNode>,     CpuCache},
  {"1.3.6.1.4.1.133.34.213.12.1.136.76.50.1.14.1",  nullptr,             Steps<SlotCaption, kMegabytes>,       "ram",      nullptr,                 AppendCaptioned<&Record::MEM>},
};
// clang-format on

// clang-format off
constexpr Row kPrinterRows[] = {
  {"1.3.6.1.4.1.133.34.213.18.100.2.1.2.1.2.1", "Product: ",       nullptr, nullptr, nullptr, Assign<&Record::MaskinType>},
  {"1.3.6.1.4.1.133.34.213.18.100.2.1.2.1.6.1", "Serial number: ", nullptr, nullptr, nullptr, Assign<&Record::Serienummer>},
  {"1.3.6.1.4.1.133.34.213.18.100.2.1.5.1.0",   "Page Count: ",    nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

}  // namespace

// Entry point for this vendor's answers; any other identifier leaves the Answer untouched.
void DecodeDell(Answer& a) {
  if (!Contains(a.oid, "1.3.6.1.4.1.133.34")) return;
  // The global and system tables use RunRows, so an answer that none of their rows names keeps its
  // value and goes on to the tests below.
  RunRows(kGlobalRows, a);
  RunRows(kSystemRows, a);
  DecodeDellArray(a);
  // Printers report into the same MaskinType and Serienummer members as the servers. The page
  // count is shown but not recorded.
  if (Contains(a.oid, "1.3.6.1.4.1.133.34.213.18.100")) ChainOrSuppress(kPrinterRows, a);
}

}  // namespace snmpdevice
