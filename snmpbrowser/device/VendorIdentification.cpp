/*
 * Turns a host's sysObjectID value into a vendor text, image key, vendor category, unit type,
 * model and operating system. Two tables drive it: IdentifyVendor searches for fragments and lets
 * every matching rule add to or override the result, while ClassifyBySysObjectID takes the one
 * rule equal to the whole value. Part of the result goes back to the caller, the rest into the
 * shared SnmpState and its HostRecord. The walk plan selects its vendor entries by the category
 * written here, so that category must be set before the selection. Both functions can write
 * UnitType and OS, and the later call wins.
 */
#include "snmpbrowser/device/VendorIdentification.h"

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/DecodeRows.h"

namespace snmpdevice {
namespace {

// nullptr leaves that output as it was.
struct VendorRule {
  // Looked for anywhere in the value. A final dot keeps the last number whole: "1.3.6.1.4.1.9." is
  // not found in "1.3.6.1.4.1.99.1". A fragment without that dot also accepts longer numbers.
  const char* contains;
  const char* vendor;
  const char* image;
  // Becomes VendorCategory, which the plan tables search for their markers. The spelling must stay
  // in step with them: "Richo-Print" here and "Richo-Print" there have to change together.
  const char* category;
  const char* unitType;
  const char* os;
};

// Independent tests in order; a later match overrides an earlier one. Compaq is matched in
// the value form of enterprise 232, and Tektronix by its own enterprise 128 only.
// clang-format off
constexpr VendorRule kVendorRules[] = {
  // value contains                    vendor text                   image      category           unit type   OS
  {"1.3.6.1.4.1.11.",               "HP",                          "hp",      "All",              nullptr,    nullptr},
  {"1.3.6.1.4.1.11.2.3.10.1",       "Sun Sparc",                   "sun",     "ALL",              "Server",   nullptr},
  {"1.3.6.1.4.1.11.2.3.7.11.",      "HP Hub/Switch",               "hp",      "HP-Network",       "Network",  nullptr},
  {"1.3.6.1.4.1.11.2.3.7.8.",       "HP Hub/Switch",               "hp",      "HP-Network",       "Network",  nullptr},
  {"1.3.6.1.4.1.11.2.3.9.1",        "HP Jet-Direct Print Server",  "hp",      "HP-PRINT",         "Printer",  nullptr},
  {"1.3.6.1.4.1.11.2.3.9.2",        "HP Plotter",                  "hp",      "HP-PRINT",         "Printer",  nullptr},
  {"1.3.6.1.4.1.114.1.3",           "3Com",                        nullptr,   "ALL",              "Network",  nullptr},
  {"1.3.6.1.4.1.43.",               "3Com",                        "3com",    "ALL",              "Network",  nullptr},
  {"1.3.6.1.4.1.23.",               "Netware",                     "netware", "Netware",          "Server",   "Novell Netware"},
  {"1.3.6.1.4.1.129.104.",          "Compaq",                      nullptr,   "ALL",              nullptr,    nullptr},
  {"1.3.6.1.4.1.311.1.1.3.1",       "Windows NT",                  "windows", "Windows NT",       nullptr,    nullptr},
  {"1.3.6.1.4.1.311.1.1.3.2",       nullptr,                       "windows", nullptr,            nullptr,    nullptr},
  {"1.3.6.1.4.1.311.1.1.3.3",       nullptr,                       "windows", nullptr,            nullptr,    nullptr},
  {"1.3.6.1.4.1.9.",                "Cisco",                       "cisco",   "Cisco",            "Network",  nullptr},
  {"1.3.6.1.4.1.42.",               "Sun Microsystems",            "sun",     "Sun Microsystems", "Server",   "Sun"},
  {"1.3.6.1.4.1.641.",              "Lexmark",                     nullptr,   "Lexmark-Print",    "Printer",  nullptr},
  {"1.3.6.1.4.1.674.100.1.649.14628", "Dell",                      nullptr,   "Dell-Print",       "Printer",  nullptr},
  {"1.3.6.1.4.1.1602.4.",           "Canon",                       "canon",   "Canon-Print",      "Printer",  nullptr},
  {"1.3.6.1.4.1.367.",              "Richo",                       "printer", "Richo-Print",      "Printer",  nullptr},
  {"1.3.6.1.4.1.2590.",             "Minolta",                     "printer", "Minolta-Print",    "Printer",  nullptr},
  {"1.3.6.1.4.1.480.",              "QMS",                         "printer", "QMS-Print",        "Printer",  nullptr},
  {"1.3.6.1.4.1.2136.",             "EFI",                         "printer", "EFI-Print",        "Printer",  nullptr},
  {"1.3.6.1.4.1.129.0.",            "Tektronix",                   "printer", "Tektronix-Print",  "Printer",  nullptr},
  {"1.3.6.1.4.1.2435.2.3.",         "Brother",                     "printer", "Brother-Print",    "Printer",  nullptr},
  {"1.3.6.1.4.1.2021.129.122.10",   "Linux",                       "linux",   "ALL",              "Server",   nullptr},
};
// clang-format on

struct ExactRule {
  // Compared with the complete value, so "1.3.6.1.4.1.9.1.98" does not accept
  // "1.3.6.1.4.1.9.1.980".
  const char* equals;
  const char* unitType;
  const char* model;
  const char* os;
};

// Whole value, first equal one only.
// clang-format off
constexpr ExactRule kExactRules[] = {
  // value equals                        unit type     model                 OS
  {"1.3.6.1.4.1.9.1.98",              "Network",    "Cisco 761",          nullptr},
  {"1.3.6.1.4.1.9.1.126",             "Network",    "Cisco 771",          nullptr},
  {"1.3.6.1.4.1.11.2.3.2.2",          "Server",     "HP-UX HP 9000/300",  nullptr},
  {"1.3.6.1.4.1.11.2.3.2.3",          "Server",     "HP-UX HP 9000/800",  nullptr},
  {"1.3.6.1.4.1.11.2.3.2.5",          "Server",     "HP-UX HP 9000/700",  nullptr},
  {"1.3.6.1.4.1.43.10.27.4.1.2.2",    "Network",    "3Com Switch 3300",   nullptr},
  {"1.3.6.1.4.1.311.1.1.3.1.1",       "PC",         nullptr,              nullptr},
  {"1.3.6.1.4.1.311.1.1.3.1.2",       "Server",     nullptr,              nullptr},
  {"1.3.6.1.4.1.311.1.1.3.1.3",       "Server",     nullptr,              nullptr},
  {"1.3.6.1.4.1.311.1.1.3.2",         "PC",         nullptr,              "Windows 98/Me workstation"},
  {"1.3.6.1.4.1.311.1.1.3.3",         "ThinClient", nullptr,              "Microsoft Windows CE"},
  {"1.3.6.1.4.1.641.1",               "Printer",    "Lexmark Printer",    nullptr},
  {"1.3.6.1.4.1.2590.1.1.1.2.1.1",    "Printer",    "Minolta Printer",    nullptr},
  {"1.3.6.1.4.1.2136.2.2",            "Printer",    "EFI Printer",        nullptr},
  {"1.3.6.1.4.1.129.0.2.1.4.1.3.1",   "Printer",    "Tektronix Printer",  nullptr},
  {"1.3.6.1.4.1.2021.129.122.10",     "Server",     nullptr,              "Linux"},
};
// clang-format on

void SetIf(dat::Variant& member, const char* value) {
  // A null column ends here: the member keeps what an earlier rule or answer stored, and no
  // Variant is built from a null pointer.
  if (value) member = dat::Variant(value);
}

}  // namespace

// An empty result does not prove that nothing matched: "1.3.6.1.4.1.311.1.1.3.2" sets the image to
// "windows" but has no vendor text. imageKey keeps the caller's value when no matching rule names
// an image.
std::string IdentifyVendor(const std::string& sysObjectIdValue, std::string& imageKey) {
  snmpbrowser::SnmpState& s = snmpbrowser::State();
  std::string vendor;
  for (const VendorRule& r : kVendorRules) {
    // The loop goes on after a match, so general rules must stand above special ones.
    // "1.3.6.1.4.1.11.2.3.9.1" first gets "HP" with category "All", then the print server rule
    // changes these to "HP Jet-Direct Print Server" and "HP-PRINT" and adds the unit type
    // "Printer"; the image stays "hp".
    if (!Contains(sysObjectIdValue, r.contains)) continue;
    if (r.vendor) vendor = r.vendor;
    if (r.image) imageKey = r.image;
    if (r.category) s.VendorCategory = r.category;
    SetIf(s.HostRecord.UnitType, r.unitType);
    SetIf(s.HostRecord.OS, r.os);
  }
  return vendor;
}

// Refines the record by exact identifier: "1.3.6.1.4.1.311.1.1.3.2" gives unit type "PC" and the
// Windows 98/Me text as OS, and leaves MaskinType alone. Without an equal rule the record is
// unchanged.
void ClassifyBySysObjectID(const std::string& sysObjectIdValue) {
  snmpbrowser::Record& rec = snmpbrowser::State().HostRecord;
  for (const ExactRule& r : kExactRules) {
    if (sysObjectIdValue != r.equals) continue;
    SetIf(rec.UnitType, r.unitType);
    SetIf(rec.MaskinType, r.model);
    SetIf(rec.OS, r.os);
    // The identifiers in the table are all different, so stopping at the first hit loses nothing
    // and the order of the rows is free.
    return;
  }
}

}  // namespace snmpdevice
