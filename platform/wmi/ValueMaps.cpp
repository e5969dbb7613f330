/*
 * Turns numeric hardware codes into their names through fixed tables. Each public function hands
 * Lookup its table and the code of the table's first entry; a code outside the table gives an
 * empty view. The position of a name is its code, so removing, inserting or swapping entries
 * changes what other codes mean. The views point at string literals and stay valid for the whole
 * run, so callers need not copy them.
 */
#include "platform/wmi/ValueMaps.h"

#include <iterator>

namespace wmi {
namespace {

// N is deduced from the array itself, so the range check follows the table's real length and no
// separate count has to be passed.
template <std::size_t N>
std::string_view Lookup(const char* const (&names)[N], long first, long code) {
  // Testing the lower bound first keeps the subtraction from going negative. For a table of 24
  // names starting at 1, code 24 reads index 23, while 0 and 25 give an empty view. The cast of N
  // keeps the comparison signed.
  if (code < first || code - first >= static_cast<long>(N)) return {};
  return names[code - first];
}

// Starts at code 1, so a code sits one place later than its index: 1 is "Other", 2 "Unknown", 9
// "Laptop" and 24 "Sealed-Case PC". "Other" comes before "Unknown" here, the reverse of the tables
// that start at 0.
const char* const kChassis[] = {"Other",
                                "Unknown",
                                "Desktop",
                                "Low Profile Desktop",
                                "Pizza Box",
                                "Mini Tower",
                                "Tower",
                                "Portable",
                                "Laptop",
                                "Notebook",
                                "Hand Held",
                                "Docking Station",
                                "All in One",
                                "Sub Notebook",
                                "Space-Saving",
                                "Lunch Box",
                                "Main System Chassis",
                                "Expansion Chassis",
                                "SubChassis",
                                "Bus Expansion Chassis",
                                "Peripheral Chassis",
                                "Storage Chassis",
                                "Rack Mount Chassis",
                                "Sealed-Case PC"};

// Starts at code 0, so index and code are the same: 0 is "Unknown", 21 "DB-9", 53 "USB" and 82
// "AGP4X". Similar names are separate codes and must each keep their place, such as "SCSI Fibre
// Channel BNC" at 15 and plain "BNC" at 37, or "AGP" at 73 and "AGP2X" at 81.
const char* const kConnector[] = {"Unknown",
                                  "Other",
                                  "Male",
                                  "Female",
                                  "Shielded",
                                  "Unshielded",
                                  "SCSI (A) High-Density (50 pins)",
                                  "SCSI (A) Low-Density (50 pins)",
                                  "SCSI (P) High-Density (68 pins)",
                                  "SCSI SCA-I (80 pins)",
                                  "SCSI SCA-II (80 pins)",
                                  "SCSI Fibre Channel (DB-9, Copper)",
                                  "SCSI Fibre Channel (Fibre)",
                                  "SCSI Fibre Channel SCA-II (40 pins)",
                                  "SCSI Fibre Channel SCA-II (20 pins)",
                                  "SCSI Fibre Channel BNC",
                                  "ATA 3-1/2 Inch (40 pins)",
                                  "ATA 2-1/2 Inch (44 pins)",
                                  "ATA-2",
                                  "ATA-3",
                                  "ATA/66",
                                  "DB-9",
                                  "DB-15",
                                  "DB-25",
                                  "DB-36",
                                  "RS-232C",
                                  "RS-422",
                                  "RS-423",
                                  "RS-485",
                                  "RS-449",
                                  "V.35",
                                  "X.21",
                                  "IEEE-488",
                                  "AUI",
                                  "UPT Category 3",
                                  "UPT Category 4",
                                  "UPT Category 5",
                                  "BNC",
                                  "RJ11",
                                  "RJ45",
                                  "Fiber MIC",
                                  "Apple AUI",
                                  "Apple GeoPort",
                                  "PCI",
                                  "ISA",
                                  "EISA",
                                  "VESA",
                                  "PCMCIA",
                                  "PCMCIA Type I",
                                  "PCMCIA Type II",
                                  "PCMCIA Type III",
                                  "ZV Port",
                                  "CardBus",
                                  "USB",
                                  "IEEE 1394",
                                  "HIPPI",
                                  "HSSDC (6 pins)",
                                  "GBIC",
                                  "DIN",
                                  "Mini-DIN",
                                  "Micro-DIN",
                                  "PS/2",
                                  "Infrared",
                                  "HP-HIL",
                                  "Access.bus",
                                  "NuBus",
                                  "Centronics",
                                  "Mini-Centronics",
                                  "Mini-Centronics Type-14",
                                  "Mini-Centronics Type-20",
                                  "Mini-Centronics Type-26",
                                  "Bus Mouse",
                                  "ADB",
                                  "AGP",
                                  "VME Bus",
                                  "VME64",
                                  "Proprietary",
                                  "Proprietary Processor Card Slot",
                                  "Proprietary Memory Card Slot",
                                  "Proprietary I/O Riser Slot",
                                  "PCI-66MHZ",
                                  "AGP2X",
                                  "AGP4X"};

// Starts at code 0 and is read along the rows, five names to a row: "DIMM", fourth in the second
// row, is 8, and "SODIMM" is 12.
const char* const kFormFactor[] = {"Unknown", "Other",       "SIP",   "DIP",  "ZIP",
                                   "SOJ",     "Proprietary", "SIMM",  "DIMM", "TSOP",
                                   "PGA",     "RIMM",        "SODIMM"};

// Starts at code 0, four names to a row, so "Flash" at the end of the third row is 11.
// "Synchronous DRAM" (3) and "SDRAM" (17) are different codes and cannot be merged. The table ends
// at 18; a higher code gives an empty view.
const char* const kMemoryType[] = {"Unknown",    "Other",  "DRAM",  "Synchronous DRAM",
                                   "Cache DRAM", "EDO",    "EDRAM", "VRAM",
                                   "SRAM",       "RAM",    "ROM",   "Flash",
                                   "EEPROM",     "FEPROM", "EPROM", "CDRAM",
                                   "3DRAM",      "SDRAM",  "SGRAM"};

// Starts at code 1 like kChassis: 5 is "PCI", 16 "Universal Serial Bus", 37 "IDE" and 47 "IrBus".
// "1496" is a name in the list, at code 8, and has nothing to do with its own position.
const char* const kProtocol[] = {"Other",
                                 "Unknown",
                                 "EISA",
                                 "ISA",
                                 "PCI",
                                 "ATA/ATAPI",
                                 "Flexible Diskette",
                                 "1496",
                                 "SCSI Parallel Interface",
                                 "SCSI Fibre Channel Protocol",
                                 "SCSI Serial Bus Protocol",
                                 "SCSI Serial Bus Protocol-2 (1394)",
                                 "SCSI Serial Storage Architecture",
                                 "VESA",
                                 "PCMCIA",
                                 "Universal Serial Bus",
                                 "Parallel Protocol",
                                 "ESCON",
                                 "Diagnostic",
                                 "I2C",
                                 "Power",
                                 "HIPPI",
                                 "MultiBus",
                                 "VME",
                                 "IPI",
                                 "IEEE-488",
                                 "RS232",
                                 "IEEE 802.3 10BASE5",
                                 "IEEE 802.3 10BASE2",
                                 "IEEE 802.3 1BASE5",
                                 "IEEE 802.3 10BROAD36",
                                 "IEEE 802.3 100BASEVG",
                                 "IEEE 802.5 Token-Ring",
                                 "ANSI X3T9.5 FDDI",
                                 "MCA",
                                 "ESDI",
                                 "IDE",
                                 "CMD",
                                 "ST506",
                                 "DSSI",
                                 "QIC2",
                                 "Enhanced ATA/IDE",
                                 "AGP",
                                 "TWIRP (two-way infrared)",
                                 "FIR (fast infrared)",
                                 "SIR (serial infrared)",
                                 "IrBus"};

// The arrays take their length from their initializers, so these checks are what notices a lost or
// extra entry. A forgotten comma would otherwise compile, joining two neighbouring literals into
// one name and moving each later code by one. Only the count is checked: two swapped names still
// pass.
static_assert(std::size(kChassis) == 24);
static_assert(std::size(kConnector) == 83);
static_assert(std::size(kFormFactor) == 13);
static_assert(std::size(kMemoryType) == 19);
// With the first code at 1, 47 entries make 47 the last valid code; in the tables that start at 0
// the last code is one less than the count.
static_assert(std::size(kProtocol) == 47);

}  // namespace

// Codes 1 to 24 have a name; 0 gives an empty view, not "Unknown", which is code 2. The 1 passed
// here must agree with the first entry of kChassis, since no assertion ties the two together.
std::string_view ChassisTypeName(long code) {
  return Lookup(kChassis, 1, code);
}
// Codes 0 to 82 have a name. Code 0 yields the text "Unknown", so an empty result means only that
// the code is outside the table.
std::string_view ConnectorTypeName(long code) {
  return Lookup(kConnector, 0, code);
}
// Codes 0 to 12 have a name; a negative code is stopped by the lower bound in Lookup.
std::string_view MemoryFormFactorName(long code) {
  return Lookup(kFormFactor, 0, code);
}
// Codes 0 to 18 have a name. A caller that shows the result has to allow for an empty view with
// newer codes.
std::string_view MemoryTypeName(long code) {
  return Lookup(kMemoryType, 0, code);
}
// Codes 1 to 47 have a name, counted from 1 as for the chassis; passing 0 as the first code would
// shift each name by one, so that 5 would read "ATA/ATAPI" instead of "PCI".
std::string_view ProtocolSupportedName(long code) {
  return Lookup(kProtocol, 1, code);
}

}  // namespace wmi
