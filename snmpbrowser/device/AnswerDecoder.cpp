/*
 * Turns one SNMP answer into what the browser tree shows for it and copies some values into the
 * machine's record. DecodeDeviceInfo wraps the caller's strings in one Answer and passes it
 * through the groups of kGroups in order, each working on what the groups before it left. The
 * system group is driven by the row tables here: a row names an identifier, a caption, and
 * optional steps for value, image, parent and record. A group can set stop, which ends the run at
 * once and skips the closing rules.
 */
#include "snmpbrowser/device/AnswerDecoder.h"

#include <cstdio>

#include "base/text/Cp1252.h"
#include "common/text/VbFormat.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "snmpbrowser/device/DeviceTables.h"
#include "snmpbrowser/device/VendorRows.h"

namespace snmpdevice {
namespace {

using snmpbrowser::Record;

// ---- steps no row can say

// The leading number in hundredths of a second as whole minutes.
bool UpTimeMinutes(Answer& a) {
  // Text without a leading number counts as 0 and gives "0 min.".
  long long whole = 0;
  // A minute has 6000 hundredths of a second, so "360000" becomes "60 min.". When the result
  // cannot be made a whole number, the value stays as it came and false is returned.
  if (!RoundWhole(text::Val(a.value) / 6000.0, &whole)) return false;
  a.value = WholeText(whole) + " min.";
  return true;
}

// Anything but 1 reads "No", text without a number included. For ipForwarding the standard MIB
// uses 1 for forwarding and 2 for not forwarding.
bool YesNo(Answer& a) {
  a.value = text::Val(a.value) == 1 ? "Yes" : "No";
  return true;
}

bool InterfaceType(Answer& a) {
  a.value = IfTypeName(a.value);
  return true;
}

// Two exact values are shown as 100000000 bps instead of their own number, and the (1) or (2) in
// the format tells which of them came in. They have to be tested before the general formatting,
// which would print them as ordinary speeds.
bool InterfaceSpeed(Answer& a) {
  if (a.value == "16777215") {
    a.value = text::Format(100000000, "##,##0 bps(1)", a.locale);
    return true;
  }
  if (a.value == "16113920") {
    a.value = text::Format(100000000, "##,##0 bps(2)", a.locale);
    return true;
  }
  return FormatNumber(a, 1, "##,##0 bps");
}

// Each octet as two upper-case hexadecimal digits, joined by ":".
bool PhysicalAddress(Answer& a) {
  // No octets give "0", a text that KeepAddress knows and does not record.
  const std::string octets = ValueOctets(a.value);
  if (octets.empty()) {
    a.value = "0";
    return true;
  }
  std::string out;
  // The unsigned type matters: a signed octet of 0x80 or more would be widened to a negative int
  // and print as more than two digits. Octets 00, 1A and 2B give "00:1A:2B"; the buffer holds two
  // digits and the closing null.
  for (unsigned char c : octets) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", c);
    if (!out.empty()) out += ':';
    out += pair;
  }
  a.value = out;
  return true;
}

// Expects the text that PhysicalAddress makes, so it has to run after it. The field holds one
// address and is overwritten, so with several interfaces the last usable one remains.
bool KeepAddress(Answer& a) {
  if (a.value != "0" && a.value != "00:00:00:00:00:00") a.record().PCMAC = dat::Variant(a.value);
  return true;
}

// Serves both the admin and the operational status. Anything but 1, such as the MIB's 3 for
// testing, shows as "Down" in red. The image is set for the status node itself, not for the
// interface above it.
bool UpDown(Answer& a) {
  const bool up = text::Val(a.value) == 1;
  a.value = up ? "Up" : "Down";
  a.imageKey = up ? "green" : "red";
  return true;
}

// A loopback interface is kept out of the record's adapter list, but true is returned all the
// same, so its node still appears in the tree.
bool AddAdapter(Answer& a) {
  if (!Contains(a.value, "Loopback")) AppendItem(a.record().Nettverkskort, a.value);
  return true;
}

constexpr Lit kIfDescr = "1.3.6.1.2.1.2.2.1.2.";
// The route prefixes are one character longer because of the 21 in them, hence 21 for column 7 and
// 22 for column 11. What remains is the route's destination, the index of this table.
constexpr Lit kRouteDest = "1.3.6.1.2.1.4.21.1.1.";

// System group and single objects: whole object identifiers.
// clang-format off
constexpr Row kSystemRows[] = {
  // contains             caption             value          image     parent  record
  {"1.3.6.1.2.1.1.5.0", "System Name: ",  nullptr,       nullptr,  nullptr, Assign<&Record::Datamaskinnavn>},
  {"1.3.6.1.2.1.1.1.0", "Description: ",  nullptr,       nullptr,  nullptr, Assign<&Record::MIBDescription>},
  {"1.3.6.1.2.1.1.4.0", "Contact: ",      nullptr,       nullptr,  nullptr, Assign<&Record::MIBContact>},
  {"1.3.6.1.2.1.1.6.0", "Location: ",     nullptr,       nullptr,  nullptr, Assign<&Record::MIBLocation>},
  {"1.3.6.1.2.1.1.3.0", "sysUpTime: ",    UpTimeMinutes, nullptr,  nullptr, nullptr},
  {"1.3.6.1.2.1.1.2.0", "sysObjectID: ",  nullptr,       nullptr,  nullptr, nullptr},
  {"1.3.6.1.2.1.4.1.0", "ipForwarding: ", YesNo,         "router", nullptr, nullptr},
  {"1.3.6.1.2.1.2.1.0", "ifNumber: ",     nullptr,       "card",   nullptr, nullptr},
};
// clang-format on

// Interfaces table: every column but ifDescr hangs under the interface's description node.
// clang-format off
constexpr Row kInterfaceRows[] = {
  {"1.3.6.1.2.1.2.2.1.2.",  "",                    nullptr,         "card",  nullptr,                  AddAdapter},
  {"1.3.6.1.2.1.2.2.1.3.",  "ifType: ",            InterfaceType,   nullptr, ParentCut<kIfDescr, 20>, nullptr},
  {"1.3.6.1.2.1.2.2.1.4.",  "ifMTU: ",             nullptr,         nullptr, ParentCut<kIfDescr, 20>, nullptr},
  {"1.3.6.1.2.1.2.2.1.5.",  "ifSpeed: ",           InterfaceSpeed,  nullptr, ParentCut<kIfDescr, 20>, nullptr},
  {"1.3.6.1.2.1.2.2.1.6.",  "ifMAC: ",             PhysicalAddress, nullptr, ParentCut<kIfDescr, 20>, KeepAddress},
  {"1.3.6.1.2.1.2.2.1.7.",  "ifAdminStatus: ",     UpDown,          nullptr, ParentCut<kIfDescr, 20>, nullptr},
  {"1.3.6.1.2.1.2.2.1.8.",  "ifOperStatus: ",      UpDown,          nullptr, ParentCut<kIfDescr, 20>, nullptr},
  {"1.3.6.1.2.1.2.2.1.9.",  "ifLastChange: ",      nullptr,         nullptr, ParentCut<kIfDescr, 20>, nullptr},
  {"1.3.6.1.2.1.2.2.1.10.", "ifInOctets: ",        nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.11.", "ifInUCastPkts: ",     nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.12.", "ifInNUCastPkts: ",    nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.13.", "ifInDiscards: ",      nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.14.", "ifInErrors: ",        nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.15.", "ifInUnknownProtos: ", nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.16.", "ifOutOctets: ",       nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.17.", "ifOutUCastPkts: ",    nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.18.", "ifOutNUCastPkts: ",   nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.19.", "ifOutDiscards: ",     nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.20.", "ifOutErrors: ",       nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.21.", "ifOutQLen: ",         nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
  {"1.3.6.1.2.1.2.2.1.22.", "ifSpecific: ",        nullptr,         nullptr, ParentCut<kIfDescr, 21>, nullptr},
};
// clang-format on

// IP route table.
// clang-format off
constexpr Row kRouteRows[] = {
  {"1.3.6.1.2.1.4.21.1.1.",  "Route: ",    nullptr, "router", nullptr,                    nullptr},
  {"1.3.6.1.2.1.4.21.1.7.",  "Next hop: ", nullptr, "router", ParentCut<kRouteDest, 21>, nullptr},
  {"1.3.6.1.2.1.4.21.1.11.", "Mask: ",     nullptr, "router", ParentCut<kRouteDest, 22>, nullptr},
};
// clang-format on

// UDP table.
// clang-format off
constexpr Row kUdpRows[] = {
  {"1.3.6.1.2.1.7.5.1.2.", "Port: ", nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

using Group = void (*)(Answer&);

// The order in which the decoder tests the groups; the vendor roots follow Cisco.
// clang-format off
constexpr Group kGroups[] = {
    DecodeSystemGroup,
    DecodeLanManager,
    DecodeHostResources,
    DecodeCisco,
    DecodeCompaq,
    DecodeNovell,
    DecodeHp,
    DecodeDell,
    DecodeAdaptec,
    DecodeIbm,
    DecodePrinters,
    DecodeVmware,
};
// clang-format on

}  // namespace

void DecodeSystemGroup(Answer& a) {
  RunRows(kSystemRows, a);
  // The closing dot in these row prefixes keeps column 2 apart from columns 20 to 22.
  RunRows(kInterfaceRows, a);
  RunRows(kRouteRows, a);
  RunRows(kUdpRows, a);
}

// The parameters carry input and results alike: the value is rewritten in place and the caption is
// returned. What no row sets keeps the caller's preset, such as the "default" image of
// SnmpTree::FileAnswer.
std::string DecodeDeviceInfo(std::string& snmpObject, std::string& snmpValue,
                             std::string& parentKey, std::string& imageKey, std::string& nodeKey,
                             std::string& parentImage, bool& prependOnMerge, bool& replaceOnMerge) {
  // The entries go by position. Several neighbours are strings, so two swapped ones would still
  // compile and put results in the wrong place.
  Answer a{snmpObject,
           snmpValue,
           snmpValue,
           "",
           parentKey,
           imageKey,
           nodeKey,
           parentImage,
           prependOnMerge,
           replaceOnMerge,
           snmpbrowser::State(),
           CurrentLocale(),
           {},
           {},
           {},
           false};
  // A match does not end the loop, so a later group can still change what an earlier one set.
  for (Group g : kGroups) {
    g(a);
    if (a.stop) return a.caption;
  }
  // Closing rules: the identifier after the value for one HP subtree, and for every answer
  // while debugging.
  if (Contains(a.oid, "1.3.6.1.4.1.11.2.23")) a.value += "(" + a.oid + ")";
  // While debugging, a value that a row emptied becomes "(identifier)" here and is no longer
  // empty, so answers that are otherwise hidden get a node.
  if (a.state.DebugOpt) a.value += "(" + a.oid + ")";
  return a.caption;
}

}  // namespace snmpdevice
