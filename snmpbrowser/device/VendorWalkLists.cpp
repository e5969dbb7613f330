/*
 * Sends one host its ordered set of SNMP gets and walks. WalkVendorSections keeps a thread from
 * nesting plans, and RunPlan does the work: it resets the shared SnmpState, obtains the
 * sysObjectID, then passes the plan tables entry by entry through Run, Selected and Send to the
 * current PlanRequests object. The tables hold the identifiers, the code only the order and the
 * branching. VendorCategory, DebugOpt and LastAnswerValue in the shared state decide which entries
 * and lists follow, so the system probe must come first and each vendor probe before its list.
 */
#include "snmpbrowser/device/VendorWalkLists.h"

#include <span>
#include <vector>

#include "base/text/VbStrings.h"
#include "common/crypto/CryptoSettings.h"
#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/DecodeRows.h"
#include "snmpbrowser/device/DeviceTables.h"
#include "snmpbrowser/device/VendorIdentification.h"

namespace snmpdevice {
namespace {

// The condition of a plan entry. Selected tests it against the shared state just before the entry
// is sent, not once for the whole plan.
enum class When {
  kAlways,
  kCategory,       // VendorCategory contains the marker
  kCategoryDebug,  // the same, and debugging
  kDebug,
  // The entry's oid and start are nullptr, because Run derives both from the sysObjectID. Run must
  // therefore handle this case before it reaches the code that reads them.
  kOidDebug,     // debugging: the walk of the host's own enterprise
  // Here too oid and start are nullptr; both come from AddOid.
  kCustomDebug,  // debugging and AddOid set: the walk of AddOid's subtree
};

// Selects the PlanRequests call. Only kWalkFrom uses the start column, so the other kinds leave it
// nullptr. kGetNext occurs only in the IBM probe, which RunPlan sends itself because it needs the
// result of the call.
enum class Kind {
  kGet,
  kGetNext,
  kWalk,      // walk the prefix, starting at the prefix followed by "0"
  kWalkFrom,  // walk the prefix, starting at start
};

// Whose community string goes with the request. The HP-PRINT gets use kHpPrint, while the walks of
// that category stay with the caller's.
enum class Community { kCaller, kHpPrint };

// One line of a plan table: one request, or one for each value of ns with "{N}" replaced in
// the identifiers and the caption.
struct PlanEntry {
  When when;
  // Read only for kCategory and kCategoryDebug, where it must not be nullptr. It has to be a part
  // of a category text that the vendor rules can set, otherwise the entry is never sent.
  const char* marker;
  const char* caption;
  Kind kind;
  // The prefix of a kWalk must end in a dot, since "0" is appended to form the start:
  // "1.3.6.1.2.1.25.4.2.1.2." starts at "1.3.6.1.2.1.25.4.2.1.2.0", but without the dot it would
  // start at "...1.20".
  const char* oid;    // the object of a get, the prefix of a walk
  // May contain "{N}" when the prefix does not. The "Rack" entry walks the one prefix
  // "1.3.6.1.4.1.232.22." three times, from "...22.2.2.0", "...22.2.3.0" and "...22.2.4.0".
  const char* start;  // the start of a walk from
  // Comma-separated texts without blanks, used in the order written: "1,11,7" asks for column 11
  // before column 7. They need not be plain numbers; "9.1" is valid and adds two sub-identifiers.
  // nullptr means a single request.
  const char* ns = nullptr;
  // Stands last with a default, so only the entries that need another community name it; such an
  // entry must also fill ns, with nullptr if it has none.
  Community community = Community::kCaller;
};

using enum When;
using enum Kind;

constexpr const char* kN = nullptr;  // no marker

// Table 1: every host that answered.
// clang-format off
constexpr PlanEntry kEveryHost[] = {
  {kAlways,        kN,              "Network",               kWalk,     "1.3.6.1.2.1.2.2.1.{N}.", nullptr, "2,3,4,5,6,7,8"},
  {kAlways,        kN,              "UDP Services",          kWalkFrom, "1.3.6.1.2.1.7.5.1.2.", "1.3.6.1.2.1.7.5.1.2"},
  {kAlways,        kN,              "Routes",                kWalkFrom, "1.3.6.1.2.1.4.21.1.{N}.", "1.3.6.1.2.1.4.21.1.{N}", "1,11,7"},
  {kCategory,      "Canon-Print",   "SystemInfo",            kWalk,     "1.3.6.1.4.1.1602.1.1.", nullptr},
  {kCategory,      "Canon-Print",   "SystemInfo",            kWalk,     "1.3.6.1.4.1.1602.1.2.", nullptr},
  {kCategoryDebug, "Canon-Print",   "Canon-Print Stuff",     kWalk,     "1.3.6.1.4.1.1602.", nullptr},
  {kCategory,      "Richo-Print",   "SystemInfo",            kGet,      "1.3.6.1.4.1.367.3.2.1.1.1.{N}.0", nullptr, "1,2,10"},
  {kCategory,      "Richo-Print",   "SystemInfo",            kGet,      "1.3.6.1.4.1.367.3.2.1.2.1.4.0", nullptr},
  {kCategoryDebug, "Richo-Print",   "Richo-Print Stuff",     kWalk,     "1.3.6.1.4.1.367.", nullptr},
  {kCategory,      "Lexmark-Print", "SystemInfo",            kGet,      "1.3.6.1.4.1.641.2.1.2.1.{N}.1", nullptr, "2,6"},
  {kCategory,      "Lexmark-Print", "Printer Info",          kGet,      "1.3.6.1.4.1.641.2.1.5.1.0", nullptr},
  {kCategoryDebug, "Lexmark-Print", "Lexmark-Print Stuff",   kWalkFrom, "1.3.6.1.4.1.641.", "1.3.6.1.4.1.641"},
  {kCategory,      "Dell-Print",    "SystemInfo",            kGet,      "1.3.6.1.4.1.674.10898.100.2.1.2.1.{N}.1", nullptr, "2,6"},
  {kCategory,      "Dell-Print",    "Printer Info",          kGet,      "1.3.6.1.4.1.674.10898.100.2.1.5.1.0", nullptr},
  {kCategoryDebug, "Minolta-Print", "Minolta-Print Stuff",   kWalk,     "1.3.6.1.4.1.2590.", nullptr},
  {kCategory,      "HP-PRINT",      "HP-Print Status",       kGet,      "1.3.6.1.4.1.11.2.4.3.1.2.0", nullptr, nullptr, Community::kHpPrint},
  {kCategory,      "HP-PRINT",      "HP-Print Status",       kGet,      "1.3.6.1.4.1.11.2.3.9.1.1.3.0", nullptr, nullptr, Community::kHpPrint},
  {kCategory,      "HP-PRINT",      "HP-Print Status",       kGet,      "1.3.6.1.4.1.11.2.3.9.1.1.7.0", nullptr, nullptr, Community::kHpPrint},
  {kCategory,      "HP-PRINT",      "HP-Print Status",       kGet,      "1.3.6.1.4.1.11.2.4.1.1.1.2.1", nullptr, nullptr, Community::kHpPrint},
  {kCategory,      "HP-PRINT",      "HP-Print Status",       kGet,      "1.3.6.1.4.1.11.2.4.1.1.1.12.1", nullptr, nullptr, Community::kHpPrint},
  {kCategory,      "HP-PRINT",      "HP-Print IP-config",    kGet,      "1.3.6.1.4.1.11.2.4.3.5.{N}.0", nullptr, "2,12,13,3", Community::kHpPrint},
  {kCategory,      "HP-PRINT",      "HP-Print Status",       kWalk,     "1.3.6.1.4.1.11.2.3.9.1.1.2.", nullptr},
  {kCategoryDebug, "HP-PRINT",      "HP JetDirect Stuff",    kWalk,     "1.3.6.1.4.1.11.", nullptr},
  {kCategory,      "HP-Network",    "HP",                    kGet,      "1.3.6.1.4.1.11.2.14.9.1.2.1.1.{N}.1", nullptr, "2,3,4"},
  {kCategory,      "HP-Network",    "HP",                    kGet,      "1.3.6.1.4.1.11.2.14.11.1.2.4.1.4.1", nullptr},
  {kCategory,      "HP-Network",    "HP Sensor",             kGet,      "1.3.6.1.4.1.11.2.14.11.1.2.6.1.7.{N}", nullptr, "1,2"},
  {kCategory,      "HP-Network",    "HP",                    kGet,      "1.3.6.1.4.1.11.2.14.11.5.1.1.2.2.1.1.{N}.1", nullptr, "5,6"},
  {kCategory,      "HP-Network",    "HP",                    kGet,      "1.3.6.1.4.1.11.2.14.11.5.1.1.{N}.0", nullptr, "3,4"},
  {kCategory,      "HP-Network",    "HP",                    kGet,      "1.3.6.1.4.1.11.2.36.1.1.2.{N}.0", nullptr, "2,4,5,6,8"},
  {kCategory,      "HP-Network",    "HP IP-config",          kGet,      "1.3.6.1.4.1.11.2.14.11.5.1.9.2.4.1.{N}.1", nullptr, "2,3,4"},
  {kCategory,      "HP-Network",    "HP Stuff",              kWalkFrom, "1.3.6.1.4.1.11.", "1.3.6.1.4.1.11.2.17.1.0"},
  {kAlways,        kN,              "Memory",                kGet,      "1.3.6.1.2.1.25.2.2.0", nullptr},
  {kAlways,        kN,              "Prosesses",             kWalk,     "1.3.6.1.2.1.25.4.2.1.2.", nullptr},
  {kAlways,        kN,              "Devices",               kWalk,     "1.3.6.1.2.1.25.3.2.1.{N}.", nullptr, "2,3"},
  {kAlways,        kN,              "Partitions",            kWalk,     "1.3.6.1.2.1.25.3.7.1.{N}.", nullptr, "2,4,5"},
  {kAlways,        kN,              "CPU Load",              kWalk,     "1.3.6.1.2.1.25.3.3.1.2.", nullptr},
  {kAlways,        kN,              "Installed Software",    kWalk,     "1.3.6.1.2.1.25.6.3.1.2.", nullptr},
  {kDebug,         kN,              "CPU ID",                kWalk,     "1.3.6.1.2.1.25.3.3.1.1.", nullptr},
  {kDebug,         kN,              "CPU Stuff-2",           kWalk,     "1.3.6.1.2.1.25.3.3.", nullptr},
  {kDebug,         kN,              "Partitions2",           kWalk,     "1.3.6.1.2.1.25.3.7.1.3.", nullptr},
  {kDebug,         kN,              "WFM Stuff",             kWalk,     "1.3.6.1.2.1.25.", nullptr},
  {kCategory,      "Windows NT",    "NT Services",           kWalkFrom, "1.3.6.1.4.1.77.1.2.3.1.1.", "1.3.6.1.4.1.77.1.2.3.1.1"},
  {kCategory,      "Windows NT",    "NT Shares",             kWalkFrom, "1.3.6.1.4.1.77.1.2.27.", "1.3.6.1.4.1.77.1.2.27.1.1.0"},
  {kCategory,      "Windows NT",    "NT Printers",           kWalkFrom, "1.3.6.1.4.1.77.1.2.29.", "1.3.6.1.4.1.77.1.2.29.1.1.0"},
  {kCategoryDebug, "Windows NT",    "NT Users",              kWalkFrom, "1.3.6.1.4.1.77.1.2.25.1.1.", "1.3.6.1.4.1.77.1.2.25.1.1"},
  {kCategory,      "Netware",       "Netware",               kGet,      "1.3.6.1.4.1.23.2.5.1.1.1.{N}.1", nullptr, "3,5"},
  {kCategoryDebug, "Netware",       "NW-Stuff",              kWalkFrom, "1.3.6.1.4.1.23", "1.3.6.1.4.1.23.1"},
  {kDebug,         kN,              "Citrix-1",              kWalkFrom, "1.3.6.1.4.1.3845.", "1.3.6.1.4.1.3845.3.{N}.1", "1,2,3"},
  {kDebug,         kN,              "Citrix-MF",             kGet,      "1.3.6.1.4.1.3845.3.1.1.{N}", nullptr, "1,2,3,4,5,6,7,8,9,9.1,9.2,10,11,12,13,14,15,16,17,18,19,20,31,32"},
  {kDebug,         kN,              "Citrix-?",              kWalk,     "1.3.6.1.4.1.3845.", nullptr},
  {kOidDebug,      kN,              "OIDDebug",              kWalkFrom, nullptr, nullptr},
  {kCustomDebug,   kN,              "CustomDebug",           kWalkFrom, nullptr, nullptr},
  {kDebug,         kN,              "FW-1",                  kWalkFrom, "1.3.6.1.4.1.2620.", "1.3.6.1.4.1.2620.1.0"},
  {kDebug,         kN,              "FW-1",                  kWalk,     "1.3.6.1.4.1.18.", nullptr},
  {kDebug,         kN,              "SunOS Sparc",           kWalk,     "1.3.6.1.4.1.11.2.3.10.1.", nullptr},
  {kDebug,         kN,              "HP 9000",               kWalk,     "1.3.6.1.4.1.11.2.3.2.", nullptr},
  {kDebug,         kN,              "Fujitsu",               kWalk,     "1.3.6.1.4.1.211.", nullptr},
  {kDebug,         kN,              "Windows stuff",         kWalk,     "1.3.6.1.4.1.311.", nullptr},
  {kDebug,         kN,              "SCO Unix",              kWalk,     "1.3.6.1.4.1.32.", nullptr},
  {kDebug,         kN,              "3Com AccessBuilder",    kWalk,     "1.3.6.1.4.1.327.", nullptr},
  {kDebug,         kN,              "Xyplex",                kWalk,     "1.3.6.1.4.1.33.", nullptr},
  {kDebug,         kN,              "Sun Microsystems",      kWalk,     "1.3.6.1.4.1.42.", nullptr},
  {kDebug,         kN,              "Wyse Technology",       kWalk,     "1.3.6.1.4.1.714.", nullptr},
  {kDebug,         kN,              "Lexmark",               kWalkFrom, "1.3.6.1.4.1.641.", "1.3.6.1.4.1.641"},
};
// clang-format on

// Table 2: the last entries of the plan for a host of the Cisco category.
// clang-format off
constexpr PlanEntry kCiscoHost[] = {
  {kAlways, kN, "Cisco",           kWalk,     "1.3.6.1.4.1.9.2.", nullptr},
  {kAlways, kN, "Cards",           kWalk,     "1.3.6.1.4.1.9.3.6.11.", nullptr},
  {kAlways, kN, "Cisco",           kWalk,     "1.3.6.1.4.1.9.3.", nullptr},
  {kAlways, kN, "Cisco IOS",       kWalk,     "1.3.6.1.4.1.9.9.25.1.1.1.2.", nullptr},
  {kAlways, kN, "Flash memory",    kWalkFrom, "1.3.6.1.4.1.9.9.10.1.1.2.1.{N}", "1.3.6.1.4.1.9.9.10.1.1.2.1.{N}", "8,7,2"},
  {kAlways, kN, "Flash memory",    kWalkFrom, "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.2.", "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.2"},
  {kAlways, kN, "Flash memory",    kWalkFrom, "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.5", "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.5"},
  {kAlways, kN, "Chassis",         kWalk,     "1.3.6.1.4.1.9.5.1.2.", nullptr},
  {kDebug,  kN, "Cisco workgroup", kWalk,     "1.3.6.1.4.1.9.5.", nullptr},
  {kDebug,  kN, "Cisco ciscoMgmt", kWalk,     "1.3.6.1.4.1.9.9.", nullptr},
  {kDebug,  kN, "Flash memory",    kWalkFrom, "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.{N}", "1.3.6.1.4.1.9.9.10.1.1.4.2.1.1.{N}", "3,4"},
  {kDebug,  kN, "Cisco Stuff",     kWalk,     "1.3.6.1.4.1.9.", nullptr},
  {kDebug,  kN, "Cisco Stuff",     kWalkFrom, "1.3.6.1.4.1.9.", "1.3.6.1.4.1.9.3.0"},
  {kDebug,  kN, "Cisco Stuff",     kWalkFrom, "1.3.6.1.4.1.9.", "1.3.6.1.4.1.9.4.0"},
};
// clang-format on

// Table 3: the probes, each with the list it opens.
// clang-format off
constexpr PlanEntry kVmwareProbe = {kAlways, kN, "VMWare System", kGet, "1.3.6.1.4.1.6876.1.1.0", nullptr};
// clang-format on
// clang-format off
constexpr PlanEntry kVmwareList[] = {
  {kAlways, kN, "VMWare System",           kWalk, "1.3.6.1.4.1.6876.1.", nullptr},
  {kAlways, kN, "VMWare Virtual Machines", kWalk, "1.3.6.1.4.1.6876.2.", nullptr},
  {kAlways, kN, "VMWare Resources",        kWalk, "1.3.6.1.4.1.6876.3.", nullptr},
  {kAlways, kN, "VMWare Product Specific", kWalk, "1.3.6.1.4.1.6876.4.", nullptr},
  {kDebug,  kN, "VMWare Debug",            kWalk, "1.3.6.1.4.1.6876.", nullptr},
};
// clang-format on

// clang-format off
constexpr PlanEntry kCompaqProbe = {kAlways, kN, "SystemInfo", kGet, "1.3.6.1.4.1.232.2.2.4.2.0", nullptr};
// clang-format on
// clang-format off
constexpr PlanEntry kCompaqList[] = {
  {kAlways, kN, "SystemInfo",          kGet,      "1.3.6.1.4.1.232.2.2.2.1.0", nullptr},
  {kAlways, kN, "SystemInfo",          kGet,      "1.3.6.1.4.1.232.11.2.2.{N}.0", nullptr, "1,2,3"},
  {kAlways, kN, "SystemInfo",          kWalkFrom, "1.3.6.1.4.1.232.1.2.2.1.1.3.", "1.3.6.1.4.1.232.1.2.2.1.1.3"},
  {kAlways, kN, "SystemInfo",          kWalkFrom, "1.3.6.1.4.1.232.1.2.2.1.1.4.", "1.3.6.1.4.1.232.1.2.2.1.1.4"},
  {kAlways, kN, "SystemInfo",          kWalkFrom, "1.3.6.1.4.1.232.1.2.2.3.1.3.", "1.3.6.1.4.1.232.1.2.2.3.1.3"},
  {kAlways, kN, "SystemInfo",          kGet,      "1.3.6.1.4.1.232.1.2.{N}.1.0", nullptr, "6,7,8"},
  {kAlways, kN, "SystemInfo",          kGet,      "1.3.6.1.4.1.232.2.2.7.2.0", nullptr},
  {kAlways, kN, "Logical Disk drives", kWalkFrom, "1.3.6.1.4.1.232.11.2.4.1.1.{N}", "1.3.6.1.4.1.232.11.2.4.1.1.{N}", "2,3,4"},
  {kAlways, kN, "IDE-units",           kWalk,     "1.3.6.1.4.1.232.14.2.", nullptr},
  {kAlways, kN, "Memory",              kWalkFrom, "1.3.6.1.4.1.232.2.2.4.5.1.3.", "1.3.6.1.4.1.232.2.2.4.5.1.3"},
  {kAlways, kN, "Disk Array",          kWalk,     "1.3.6.1.4.1.232.3.2.{N}.1.1.", nullptr, "2,3,5"},
  {kAlways, kN, "SCSI-units",          kWalk,     "1.3.6.1.4.1.232.5.2.2.1.1.", nullptr},
  {kAlways, kN, "SCSI-units",          kWalkFrom, "1.3.6.1.4.1.232.5.2.5.1.1.{N}", "1.3.6.1.4.1.232.5.2.5.1.1.{N}.0", "5,7,6,4,18"},
  {kAlways, kN, "SCSI-units",          kWalk,     "1.3.6.1.4.1.232.5.2.4.1.1.{N}.", nullptr, "7,9,26,30"},
  {kAlways, kN, "SCSI-units",          kWalk,     "1.3.6.1.4.1.232.5.4.1.1.1.8.", nullptr},
  {kAlways, kN, "Storrage",            kWalkFrom, "1.3.6.1.4.1.232.8.2.{N}.", "1.3.6.1.4.1.232.8.2.{N}", "1,2"},
  {kAlways, kN, "Fiber",               kWalk,     "1.3.6.1.4.1.232.16.2.{N}.", nullptr, "7,2,3,5"},
  {kAlways, kN, "Rack",                kWalkFrom, "1.3.6.1.4.1.232.22.", "1.3.6.1.4.1.232.22.2.{N}.0", "2,3,4"},
  {kAlways, kN, "System Status",       kGet,      "1.3.6.1.4.1.232.11.2.10.1.0", nullptr},
  {kDebug,  kN, "CPU-Stuff",           kWalkFrom, "1.3.6.1.4.1.232.1.2.2.", "1.3.6.1.4.1.232.1.2.2.1.1.0"},
  {kDebug,  kN, "SCSI-units",          kWalk,     "1.3.6.1.4.1.232.1.2.5.1.1.3.", nullptr},
  {kDebug,  kN, "Compaq PC -1",             kWalk, "1.3.6.1.4.1.232.1.", nullptr},
  {kDebug,  kN, "Compaq Div -2",            kWalk, "1.3.6.1.4.1.232.2.", nullptr},
  {kDebug,  kN, "Compaq Array - 3",         kWalk, "1.3.6.1.4.1.232.3.", nullptr},
  {kDebug,  kN, "Compaq Scsi - 5",          kWalk, "1.3.6.1.4.1.232.5.", nullptr},
  {kDebug,  kN, "Compaq Health - 6",        kWalk, "1.3.6.1.4.1.232.6.", nullptr},
  {kDebug,  kN, "Compaq Storrage - 8",      kWalk, "1.3.6.1.4.1.232.8.", nullptr},
  {kDebug,  kN, "Compaq - 11",              kWalk, "1.3.6.1.4.1.232.11.", nullptr},
  {kDebug,  kN, "Compaq IDE  -14",          kWalk, "1.3.6.1.4.1.232.14.", nullptr},
  {kDebug,  kN, "Compaq Fiber - 16",        kWalk, "1.3.6.1.4.1.232.16.", nullptr},
  {kDebug,  kN, "Compaq ExtMgmt - 17",      kWalk, "1.3.6.1.4.1.232.17.", nullptr},
  {kDebug,  kN, "Compaq Net -18 ",          kWalk, "1.3.6.1.4.1.232.18.", nullptr},
  {kDebug,  kN, "Compaq WinOS -19 ",        kWalk, "1.3.6.1.4.1.232.19.", nullptr},
  {kDebug,  kN, "Compaq Rack -22",          kWalk, "1.3.6.1.4.1.232.22.", nullptr},
  {kDebug,  kN, "Compaq DMI -150",          kWalk, "1.3.6.1.4.1.232.150.", nullptr},
  {kDebug,  kN, "Compaq SanAppliance -151", kWalk, "1.3.6.1.4.1.232.151.", nullptr},
};
// clang-format on

// clang-format off
constexpr PlanEntry kDellProbe = {kAlways, kN, "SystemInfo", kGet, "1.3.6.1.4.1.674.10892.1.300.10.1.9.1", nullptr};
// clang-format on
// clang-format off
constexpr PlanEntry kDellList[] = {
  {kAlways, kN, "SystemInfo",    kGet,  "1.3.6.1.4.1.674.10892.1.300.10.1.11.1", nullptr},
  {kAlways, kN, "SystemInfo",    kGet,  "1.3.6.1.4.1.674.10892.1.300.50.1.{N}.1.1", nullptr, "7,8"},
  {kAlways, kN, "SystemInfo",    kGet,  "1.3.6.1.4.1.674.10892.1.400.10.1.{N}.1", nullptr, "6,7"},
  {kAlways, kN, "Memory",        kGet,  "1.3.6.1.4.1.674.10892.1.400.20.1.5.1", nullptr},
  {kAlways, kN, "SystemInfo",    kGet,  "1.3.6.1.4.1.674.10892.1.1100.20.1.7.1.1", nullptr},
  {kAlways, kN, "SystemInfo",    kGet,  "1.3.6.1.4.1.674.10892.1.1100.30.1.{N}.1.1", nullptr, "8,16,12,13"},
  {kAlways, kN, "SystemInfo",    kGet,  "1.3.6.1.4.1.674.10892.1.1100.40.1.12.1.2", nullptr},
  {kAlways, kN, "Memory",        kWalk, "1.3.6.1.4.1.674.10892.1.1100.50.1.14.1.", nullptr},
  {kAlways, kN, "Disk Array",    kWalk, "1.3.6.1.4.1.674.10893.1.1.130.1.", nullptr},
  {kAlways, kN, "Disk Array",    kWalk, "1.3.6.1.4.1.674.10893.1.1.130.4.", nullptr},
  {kAlways, kN, "Disk Array",    kWalk, "1.3.6.1.4.1.674.10893.1.1.140.1.", nullptr},
  {kAlways, kN, "SCSI-units",    kWalk, "1.3.6.1.4.1.795.2.12.{N}.1.1.", nullptr, "3,2"},
  {kAlways, kN, "Disk Array",    kWalk, "1.3.6.1.4.1.795.3.5.{N}.", nullptr, "3,4,5"},
  {kAlways, kN, "System Status", kGet,  "1.3.6.1.4.1.674.10892.1.200.10.1.2.1", nullptr},
  {kAlways, kN, "System Status", kGet,  "1.3.6.1.4.1.674.10893.1.1.110.1.0", nullptr},
  {kDebug,  kN, "Disk Array",       kWalk, "1.3.6.1.4.1.674.10893.1.1.130.4.1.2.", nullptr},
  {kDebug,  kN, "Disks Manufactor", kWalk, "1.3.6.1.4.1.674.10893.1.1.130.4.1.3.", nullptr},
  {kDebug,  kN, "Disks Type",       kWalk, "1.3.6.1.4.1.674.10893.1.1.130.4.1.6.", nullptr},
  {kDebug,  kN, "Disks Snr",        kWalk, "1.3.6.1.4.1.674.10893.1.1.130.4.1.7.", nullptr},
  {kDebug,  kN, "Disks Revision",   kWalk, "1.3.6.1.4.1.674.10893.1.1.130.4.1.8.", nullptr},
  {kDebug,  kN, "Disks Div",        kWalk, "1.3.6.1.4.1.674.10893.1.", nullptr},
  {kDebug,  kN, "Dell",                         kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.10891.1.0"},
  {kDebug,  kN, "Dell",                         kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.10892.1.0"},
  {kDebug,  kN, "Dell systemStateGroup",        kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.10892.200.1.0"},
  {kDebug,  kN, "Dell chassisInformationGroup", kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.10892.300.1.0"},
  {kDebug,  kN, "Dell systemResourceGroup",     kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.10892.500.1.0"},
  {kDebug,  kN, "Dell memoryGroup",             kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.10892.1300.1.0"},
  {kDebug,  kN, "Dell biosSetUpControlGroup",   kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.10892.1400.1.0"},
  {kDebug,  kN, "Dell",                         kWalkFrom, "1.3.6.1.4.1.674.", "1.3.6.1.4.1.674.1.0"},
  {kDebug,  kN, "Dell - Adaptec",               kWalkFrom, "1.3.6.1.4.1.795.", "1.3.6.1.4.1.795.1.0"},
};
// clang-format on

// Answered when the answer lies under the probed identifier.
// clang-format off
constexpr PlanEntry kIbmProbe = {kAlways, kN, "IBM", kGetNext, "1.3.6.1.4.1.2", nullptr};
// clang-format on
// clang-format off
constexpr PlanEntry kIbmList[] = {
  {kAlways, kN, "SystemInfo",               kWalk,     "1.3.6.1.4.1.2.6.71.200.1.1.{N}.", nullptr, "3,4,29,30,34"},
  {kAlways, kN, "SystemInfo",               kWalk,     "1.3.6.1.4.1.2.6.159.1.1.60.{N}.", nullptr, "2,3"},
  {kAlways, kN, "Disk Array",               kWalkFrom, "1.3.6.1.4.1.2.6.167", "1.3.6.1.4.1.2.6.167.0"},
  {kDebug,  kN, "IBM ServerRaid-Stuff-167", kWalkFrom, "1.3.6.1.4.1.2.6.167", "1.3.6.1.4.1.2.6.167.0"},
  {kDebug,  kN, "IBM ServerRaid-Stuff-168", kWalkFrom, "1.3.6.1.4.1.2.6.168", "1.3.6.1.4.1.2.6.168.0"},
  {kDebug,  kN, "IBM-Stuff",                kWalk,     "1.3.6.1.4.1.2.", nullptr},
};
// clang-format on

// When the IBM probe is not answered either.
// clang-format off
constexpr PlanEntry kHpNsaList[] = {
  {kDebug, kN, "HP NSA", kWalkFrom, "1.3.6.1.4.1.11.2.23.", "1.3.6.1.4.1.11.2.23.7.{N}.0", "1,2,3,4,5,6,7,8"},
};
// clang-format on

PlanRequests tBrowserRequests;
// Not owned. nullptr selects tBrowserRequests; another object must stay alive as long as it is set
// for this thread.
thread_local PlanRequests* tRequests = nullptr;
// True while a plan runs on this thread. Being thread-local, it does not hold back a plan on
// another thread.
thread_local bool tRunning = false;

// Looked up anew for each request. Threads that have set no object of their own share the single
// tBrowserRequests.
PlanRequests& Requests() {
  return tRequests ? *tRequests : tBrowserRequests;
}

// Copies of what the system probe ended with. The probe takes the community by reference and may
// change it, so a Host is built only afterwards; later requests then use the same strings
// throughout.
struct Host {
  std::string name;
  std::string community;
  std::string sysObjectId;
};

std::string WithN(const char* text, const std::string& n) {
  // A null text gives an empty string, which matters for gets and plain walks with ns, as their
  // start is nullptr. With n "11", "1.3.6.1.2.1.4.21.1.{N}" becomes "1.3.6.1.2.1.4.21.1.11".
  return text ? text::Replace(text, "{N}", n) : std::string();
}

// The walk of the host's own enterprise: the sysObjectID from its 13th character up to the
// next "."; none when that "." is missing.
bool EnterprisePrefix(const std::string& sysObjectId, std::string* prefix, std::string* start) {
  // "1.3.6.1.4.1." has 12 characters, so a shorter value holds no enterprise number. The beginning
  // is judged by its length and not compared.
  if (sysObjectId.size() < 13) return false;
  // Starting at index 12 passes over the dots of the common beginning and finds the one that ends
  // the enterprise number.
  const std::size_t dot = sysObjectId.find('.', 12);
  // A value that ends with the enterprise number, such as "1.3.6.1.4.1.9", gives no walk, and both
  // outputs stay untouched.
  if (dot == std::string::npos) return false;
  // For "1.3.6.1.4.1.9.1.98" the dot is at index 13, so e is "9", the prefix "1.3.6.1.4.1.9." and
  // the start "1.3.6.1.4.1.9".
  const std::string e = sysObjectId.substr(12, dot - 12);
  *prefix = "1.3.6.1.4.1." + e + ".";
  *start = "1.3.6.1.4.1." + e;
  return true;
}

// Expects identifiers and caption with "{N}" already replaced. From the entry itself it reads only
// the community choice and the kind.
void Send(const Host& h, const PlanEntry& e, const std::string& oid, const std::string& start,
          const std::string& caption) {
  // Chosen per request: the print community is looked up again for each HP-PRINT get, and h keeps
  // the caller's community for the entries that follow.
  const std::string community =
      e.community == Community::kHpPrint ? HpPrintCommunity(h.community) : h.community;
  switch (e.kind) {
    case kGet:
      // Get returns nothing. Code that must know whether an answer came, such as Probe, looks at
      // LastAnswerValue afterwards.
      Requests().Get(h.name, community, oid, caption);
      break;
    case kGetNext:
      Requests().GetNext(h.name, community, oid, caption);
      break;
    case kWalk:
      // Walk takes the start before the prefix. Both are strings, so swapped arguments would still
      // compile.
      Requests().Walk(h.name, community, oid + "0", oid, caption);
      break;
    case kWalkFrom:
      // The start may equal the prefix without its final dot, as for "UDP Services", or lie deeper
      // in the tree, as for "NT Shares".
      Requests().Walk(h.name, community, start, oid, caption);
      break;
  }
}

// Has no side effects. It decides only whether an entry is wanted; Run still drops a kOidDebug
// entry when no enterprise prefix can be formed.
bool Selected(const PlanEntry& e) {
  const snmpbrowser::SnmpState& s = snmpbrowser::State();
  switch (e.when) {
    case kAlways:
      return true;
    case kCategory:
      // The marker only has to occur in the category, so a category may be longer than the marker.
      // While VendorCategory is empty, none of the vendor entries is selected.
      return Contains(s.VendorCategory, e.marker);
    case kCategoryDebug:
      return Contains(s.VendorCategory, e.marker) && s.DebugOpt;
    case kDebug:
      return s.DebugOpt;
    case kOidDebug:
      return s.DebugOpt;
    case kCustomDebug:
      // Run cuts the last character off AddOid. An empty AddOid would lead to a walk with an empty
      // start and an empty prefix, so it is excluded here.
      return s.DebugOpt && !s.AddOid.empty();
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above. A new
  // enumerator needs its own case, or its entries are silently left out.
  return false;
}

// Expands one entry into its requests. The two debugging walks with computed identifiers come
// first and return, because the code below builds strings from e.oid, which is nullptr for them.
void Run(const Host& h, const PlanEntry& e) {
  if (!Selected(e)) return;
  const snmpbrowser::SnmpState& s = snmpbrowser::State();
  if (e.when == kOidDebug) {
    std::string prefix, start;
    if (EnterprisePrefix(h.sysObjectId, &prefix, &start)) Send(h, e, prefix, start, e.caption);
    return;
  }
  if (e.when == kCustomDebug) {
    // The prefix is AddOid without its last character, the form a plain walk has:
    // "1.3.6.1.4.1.9.0" walks the prefix "1.3.6.1.4.1.9." starting at "1.3.6.1.4.1.9.0". This
    // relies on AddOid ending in a dot and one digit.
    Send(h, e, s.AddOid.substr(0, s.AddOid.size() - 1), s.AddOid, e.caption);
    return;
  }
  if (!e.ns) {
    // The identifier goes out as written. WithN serves here to turn a start of nullptr into an
    // empty string.
    Send(h, e, e.oid, WithN(e.start, ""), e.caption);
    return;
  }
  // The condition was tested once for the entry, not for each value. The "Citrix-MF" line alone
  // becomes 24 gets.
  for (const std::string& n : text::Split(e.ns, ",")) {
    // For "Devices" with "2,3" this sends two walks: prefix "1.3.6.1.2.1.25.3.2.1.2." from
    // "1.3.6.1.2.1.25.3.2.1.2.0", then the same for column 3.
    Send(h, e, WithN(e.oid, n), WithN(e.start, n), WithN(e.caption, n));
  }
}

void RunList(const Host& h, std::span<const PlanEntry> list) {
  // Table order is request order. Run reports nothing back, so an unanswered entry does not end
  // the list.
  for (const PlanEntry& e : list) Run(h, e);
}

// A probe counts only when its own answer brought a value.
bool Probe(const Host& h, const PlanEntry& e) {
  // Without this, a value left by an earlier request would make an unanswered probe look answered
  // and open the wrong vendor's list.
  snmpbrowser::State().LastAnswerValue.clear();
  // The probes passed here are kAlways entries without ns, so exactly one get is sent.
  Run(h, e);
  return !snmpbrowser::State().LastAnswerValue.empty();
}

// For the Compaq, Dell and IBM lists. The other lists go through RunList alone and do not compose
// RAID lists.
void ListAndCompose(const Host& h, std::span<const PlanEntry> list) {
  RunList(h, list);
  // Must follow the complete list, so that the answers of all its entries have been requested
  // before the composing starts.
  ComposeRaidLists();
}

// The whole plan for one host: system probe, common entries, then either the Cisco list or the
// vendor probes. host and community are the caller's own strings, and a community changed by the
// system probe is seen by the caller too.
void RunPlan(std::string& host, std::string& community) {
  snmpbrowser::SnmpState& s = snmpbrowser::State();
  // Comes before any request, so that the new host does not start on the state of the previous
  // one.
  snmpbrowser::ResetSnmpState();
  // Set before the probe, so that the early return below leaves a silent host marked as not
  // answered.
  s.HostAnswered = false;
  const std::string sysObjectId = Requests().ProbeSystemMib(host, community);
  // Without a sysObjectID nothing more is sent, and the record gets neither a community nor a
  // classification here.
  if (sysObjectId.empty()) return;
  // Stored after the probe, because the probe may have replaced the community it was given.
  s.HostRecord.SNMPCommunity = dat::Variant(community);
  s.HostAnswered = true;
  ClassifyBySysObjectID(sysObjectId);

  const Host h{host, community, sysObjectId};
  // Runs for Cisco hosts as well, so it must stay above the Cisco branch and its return.
  RunList(h, kEveryHost);
  if (Contains(s.VendorCategory, "Cisco")) {
    RunList(h, kCiscoHost);
    // A Cisco host gets none of the VMware, Compaq, Dell or IBM probes.
    return;
  }
  // Stands outside the chain below: a host that answers here is still probed for Compaq, Dell and
  // IBM and can get a second list.
  if (Probe(h, kVmwareProbe)) RunList(h, kVmwareList);
  if (Probe(h, kCompaqProbe)) {
    // The chain stops at the first vendor that answers, so the Dell and IBM probes are not sent
    // after this. SNMPClient is set before the list runs and is thus already in the record while
    // the answers come in; the IBM and HP NSA branches do not set it.
    s.HostRecord.SNMPClient = 1;
    ListAndCompose(h, kCompaqList);
  } else if (Probe(h, kDellProbe)) {
    s.HostRecord.SNMPClient = 2;
    ListAndCompose(h, kDellList);
  } else if (Requests().GetNext(h.name, h.community, kIbmProbe.oid, kIbmProbe.caption)) {
    // A get-next returns whatever object follows, possibly one of another enterprise. A filled
    // LastAnswerValue would therefore prove nothing, and the result of GetNext decides instead of
    // Probe.
    ListAndCompose(h, kIbmList);
  } else {
    // The list holds a single kDebug entry, so without debugging nothing is sent here.
    RunList(h, kHpNsaList);
  }
}

}  // namespace

// The default requests forward to the snmpbrowser functions. community is passed on by reference,
// so a change made by the probe reaches RunPlan and its caller.
std::string PlanRequests::ProbeSystemMib(const std::string& host, std::string& community) {
  return snmpbrowser::ProbeSystemMib(host, community);
}

void PlanRequests::Get(const std::string& host, const std::string& community,
                       const std::string& oid, const std::string& caption) {
  snmpbrowser::SnmpGet(host, community, oid, caption, 0);
}

// Unlike Get and Walk, this one reports success; the IBM branch of the plan depends on it.
bool PlanRequests::GetNext(const std::string& host, const std::string& community,
                           const std::string& oid, const std::string& caption) {
  return snmpbrowser::SnmpGetNext(host, community, oid, caption, 0);
}

void PlanRequests::Walk(const std::string& host, const std::string& community,
                        const std::string& start, const std::string& prefix,
                        const std::string& caption) {
  // SnmpWalk gets a copy, so the caller's prefix stays the same whatever happens to the argument.
  std::string root = prefix;
  snmpbrowser::SnmpWalk(host, community, start, root, caption);
}

// Affects the calling thread only, from its next request on. nullptr goes back to the default
// object. The pointer is merely stored, so the caller must reset it before destroying the object.
void SetPlanRequests(PlanRequests* requests) {
  tRequests = requests;
}

// Three outcomes: a filled setting is used as it is, an empty one means the caller's community,
// and a setting that cannot be read gives the built-in text.
std::string HpPrintCommunity(const std::string& callerCommunity) {
  std::string value;
  if (!cipher::ReadCommonSetting("HPPrintCommunity", &value)) return "pelgrink";
  // Empty is a valid choice and not a failure, so it must be kept apart from the unreadable case
  // above.
  return value.empty() ? callerCommunity : value;
}

void WalkVendorSections(std::string& host, std::string& community) {
  // A nested call on the same thread returns at once and leaves host and community untouched.
  // Otherwise it would reset the shared state while the outer plan is still using it.
  if (tRunning) return;
  tRunning = true;
  RunPlan(host, community);
  // Also reached after RunPlan's early returns. If the flag stayed set, every later host on this
  // thread would be skipped.
  tRunning = false;
}

}  // namespace snmpdevice
