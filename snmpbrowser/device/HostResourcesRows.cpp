// Rows of the LAN Manager MIB of Windows servers and of the host resources MIB.

#include <cmath>
#include <string_view>

#include "common/text/VbFormat.h"
#include "snmpbrowser/device/AnswerDecoder.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// ";" + the name + "|||": the name and three empty fields.
bool AddSoftware(Answer& a) {
  AppendItem(a.record().RegSoftWare, a.value);
  a.record().RegSoftWare = dat::Variant(MemberText(a.record().RegSoftWare) + "|||");
  return true;
}

// Memory in kilobytes: MemoryTotal and the value in whole megabytes; MEM lists the node text
// even when the size is no number.
bool MemorySize(Answer& a) {
  double kb = 0;
  long long mb = 0;
  if (!ToNumber(a.value, a.locale, &kb) || !RoundWhole(std::fabs(kb) / 1024.0, &mb)) return false;
  a.value = WholeText(mb) + " MB";
  return true;
}

bool MemoryRecord(Answer& a) {
  double kb = 0;
  long long mb = 0;
  if (ToNumber(a.received, a.locale, &kb) && RoundWhole(std::fabs(kb) / 1024.0, &mb)) {
    a.record().MemoryTotal = dat::Variant(WholeText(mb));
  }
  AppendItem(a.record().MEM, a.caption + a.value);
  return true;
}

// The row index of the device and partition tables: the identifier after its column prefix.
bool DeviceIndex(const Answer& a, std::string* index) {
  return CutAfter(a, 23, index);
}

struct DeviceKind {
  const char* ending;  // the last two characters of the device type value
  const char* text;
  const char* image;
};

// Only the last two characters of the type value name the kind: ".7" shows as a keyboard,
// while "13" (a keyboard in the MIB's numbering) shows as other.
// clang-format off
constexpr DeviceKind kDeviceKinds[] = {
    {".3", "Processor", "processor"}, {".4", "Network", "card"}, {".5", "Printer", "printer"},
    {".6", "Storage", "disk"},        {".7", "Keyboard", "disk"}, {".8", "Mouse", "disk"},
    {".9", "I/O Port", "disk"},       {"10", "I/O Port", "disk"}, {"11", "I/O Port", "disk"},
};
// clang-format on

bool DeviceType(Answer& a) {
  const std::string ending = a.value.size() > 2 ? a.value.substr(a.value.size() - 2) : a.value;
  for (const DeviceKind& k : kDeviceKinds) {
    if (ending == k.ending) {
      a.value = k.text;
      a.imageKey = k.image;
      if (std::string_view(k.ending) == ".5" && MemberText(a.record().UnitType) == "Printer") {
        std::string index;
        if (DeviceIndex(a, &index)) a.state.PrinterDeviceIndex = index;
      }
      return true;
    }
  }
  a.value = "Other";
  return true;
}

bool PrinterModel(Answer& a) {
  std::string index;
  if (!DeviceIndex(a, &index)) return false;
  if (index == a.state.PrinterDeviceIndex && MemberText(a.record().UnitType) == "Printer") {
    a.record().MaskinType = dat::Variant(a.value);
  }
  return true;
}

constexpr Lit kShareName = "1.3.6.1.4.1.77.1.2.27.1.1.";
constexpr Lit kQueueName = "1.3.6.1.4.1.77.1.2.29.1.1.";
constexpr Lit kDeviceType = "1.3.6.1.2.1.25.3.2.1.2.";
constexpr Lit kPartitionLabel = "1.3.6.1.2.1.25.3.7.1.2.";

// LAN Manager (root "1.3.6.1.4.1.77.1.2.").
// clang-format off
constexpr Row kLanManagerRows[] = {
  // contains                  caption  value    image      parent   record
  {"1.3.6.1.4.1.77.1.2.3.",  "",      nullptr, "service", nullptr, Append<&Record::NTService>},
  {"1.3.6.1.4.1.77.1.2.25.", "",      nullptr, "user",    nullptr, Append<&Record::Shares>},
};
// clang-format on

// Tested only when the identifier contains "1.3.6.1.4.1.77.1.2.27.".
// clang-format off
constexpr Row kShareRows[] = {
  {"1.3.6.1.4.1.77.1.2.27.1.1", "",           nullptr, "share", nullptr,                   Append<&Record::Shares>},
  {"1.3.6.1.4.1.77.1.2.27.1.2", "Config: ",   nullptr, "share", ParentCut<kShareName, 26>, nullptr},
  {"1.3.6.1.4.1.77.1.2.27.1.3", "Comments: ", nullptr, "share", ParentCut<kShareName, 26>, nullptr},
};
// clang-format on

// Tested only when the identifier contains "1.3.6.1.4.1.77.1.2.29.".
// clang-format off
constexpr Row kPrintQueueRows[] = {
  {"1.3.6.1.4.1.77.1.2.29.1.1", "",           nullptr, "printer", nullptr,                   Append<&Record::Shares>},
  {"1.3.6.1.4.1.77.1.2.29.1.2", "Config: ",   nullptr, "printer", ParentCut<kQueueName, 26>, nullptr},
  {"1.3.6.1.4.1.77.1.2.29.1.3", "Comments: ", nullptr, "printer", ParentCut<kQueueName, 26>, nullptr},
};
// clang-format on

// Host resources (root "1.3.6.1.2.1.25.").
// clang-format off
constexpr Row kHostResourcesRows[] = {
  // contains                   caption                              value                          image        parent                          record
  {"1.3.6.1.2.1.25.6.3.1.2.",  "",                                   nullptr,                       "software",  nullptr,                        AddSoftware},
  {"1.3.6.1.2.1.25.4.2.1.2.0", "Memory: ",                           AppendText<" Kb">,             "software",  nullptr,                        nullptr},
  {"1.3.6.1.2.1.25.4.2.1.2",   nullptr,                              nullptr,                       "process",   nullptr,                        nullptr},
  {"1.3.6.1.2.1.25.2.2.0",     "Total Memory: ",                     MemorySize,                    "ram",       nullptr,                        MemoryRecord},
  {"1.3.6.1.2.1.25.3.2.1.2.",  nullptr,                              DeviceType,                    nullptr,     nullptr,                        nullptr},
  {"1.3.6.1.2.1.25.3.2.1.3.",  nullptr,                              nullptr,                       nullptr,     ParentCut<kDeviceType, 23>,     PrinterModel},
  {"1.3.6.1.2.1.25.3.7.1.2.",  "Partisions: ",                       nullptr,                       nullptr,     nullptr,                        nullptr},
  {"1.3.6.1.2.1.25.3.7.1.4.",  "Size: ",                             Picture<"##,##0 MB", 1000>,    nullptr,     ParentCut<kPartitionLabel, 23>, nullptr},
  {"1.3.6.1.2.1.25.3.7.1.5.",  "Partisions nr: ",                    nullptr,                       nullptr,     ParentCut<kPartitionLabel, 23>, nullptr},
  {"1.3.6.1.2.1.25.3.3.1.2.",  "Average CPU load last minute : ",    AppendText<" %">,              "processor", nullptr,                        nullptr},
};
// clang-format on

}  // namespace

void DecodeLanManager(Answer& a) {
  RunRows(kLanManagerRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.77.1.2.27.")) RunRows(kShareRows, a);
  if (Contains(a.oid, "1.3.6.1.4.1.77.1.2.29.")) RunRows(kPrintQueueRows, a);
}

void DecodeHostResources(Answer& a) {
  RunRows(kHostResourcesRows, a);
}

}  // namespace snmpdevice
