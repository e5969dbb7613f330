/*
 * Turns a WMI property value into display text and, for three properties, a severity.
 * DecodeWMIValue first makes the plain text with ValueText, then walks one chain of name tests
 * whose first match picks a table, a map function or a unit conversion. The table lookups return
 * an empty string for an unknown code, and an empty result is replaced by the plain text at the
 * end, so a value without a decoding still shows. Some tests look only at the property name and
 * others need the class as well, so their order matters where both could match.
 */
#include "wmibrowser/DecodeWMIValue.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "platform/wmi/ValueMaps.h"

namespace wmibrowser {
namespace {

using Code = std::pair<const char*, const char*>;
using CodeTable = std::initializer_list<Code>;

// One code with its text and severity. Severities here run from 0 to 2, and 0 is also what a code
// missing from the table leaves behind.
struct Severe {
  const char* code;
  const char* text;
  std::int16_t severity;
};

// The texts are empty because the status is already a word; these rows supply only the severity.
// Matching is exact, including case and the space in "Pred Fail".
constexpr Severe kStatus[] = {{"Error", "", 2},    {"Degraded", "", 1},  {"Unknown", "", 2},
                              {"Starting", "", 1}, {"Pred Fail", "", 2}, {"Stopping", "", 2},
                              {"Service", "", 1}};
constexpr Severe kStatusInfo[] = {{"1", "Other", 2},
                                  {"2", "Unknown", 1},
                                  {"3", "Enabled", 0},
                                  {"4", "Disabled", 2},
                                  {"5", "Not Applicable", 1}};
constexpr Severe kAvailability[] = {{"1", "Other", 2},
                                    {"2", "Unknown", 1},
                                    {"3", "Running/FullPower", 0},
                                    {"4", "Warning", 1},
                                    {"5", "In Test", 0},
                                    {"6", "Not Applicable", 0},
                                    {"7", "Power Off", 2},
                                    {"8", "Off Line", 2},
                                    {"9", "Off Duty", 2},
                                    {"10", "Degraded", 1},
                                    {"11", "Not Installed", 0},
                                    {"12", "Install Error", 2},
                                    {"13", "Power Save - Unknown", 1},
                                    {"14", "Power Save - Low Power Mode", 1},
                                    {"15", "Power Save - Standby", 1},
                                    {"16", "Power Cycle", 1},
                                    {"17", "Power Save - Warning", 1},
                                    {"18", "Paused", 1},
                                    {"19", "Not Ready", 1},
                                    {"20", "Not Configured", 1},
                                    {"21", "Quiesced", 1}};

// The position is the code, starting at 0, so an entry must not be moved or dropped: 22 is "This
// device is disabled", and the repeated text at 25 and 26 serves two codes. Long entries are
// adjacent literals joined by the language, so a lost comma between entries would merge them and
// shift each later code.
const char* const kConfigManager[] = {
    "This device is working properly",
    "This device is not configured correctly",
    "Windows cannot load the driver for this device",
    "The driver for this device might be corrupted, or your system may be running low on memory "
    "or other resources",
    "This device is not working properly. One of its drivers or your registry might be corrupted",
    "The driver for this device needs a resource that Windows cannot manage",
    "The boot configuration for this device conflicts with other devices",
    "Cannot filter",
    "The driver loader for the device is missing",
    "This device is not working properly because the controlling firmware is reporting the "
    "resources for the device incorrectly",
    "This device cannot start",
    "This device failed",
    "This device cannot find enough free resources that it can use",
    "Windows cannot verify this device's resources",
    "This device cannot work properly until you restart your computer",
    "This device is not working properly because there is probably a re-enumeration problem",
    "Windows cannot identify all the resources this device uses",
    "This device is asking for an unknown resource type",
    "Reinstall the drivers for this device",
    "Failure using the VxD loader",
    "Your registry might be corrupted",
    "System failure: Try changing the driver for this device. If that does not work, see your "
    "hardware documentation. Windows is removing this device",
    "This device is disabled",
    "System failure: Try changing the driver for this device. If that doesn't work, see your "
    "hardware documentation",
    "This device is not present, is not working properly, or does not have all its drivers "
    "installed",
    "Windows is still setting up this device",
    "Windows is still setting up this device",
    "This device does not have valid log configuration",
    "The drivers for this device are not installed",
    "This device is disabled because the firmware of the device did not give it the required "
    "resources",
    "This device is using an Interrupt Request (IRQ) resource that another device is using",
    "This device is not working properly because Windows cannot load the drivers required for "
    "this device"};

// Keys are matched as text, so gaps such as 4 need no filler row. The array behind a
// namespace-scope initializer_list lives as long as the list, which lets these tables be passed by
// reference.
const CodeTable kBusType = {{"0", "Internal"},
                            {"1", "ISA"},
                            {"2", "EISA"},
                            {"3", "MicroChannel"},
                            {"5", "PCI Bus"},
                            {"8", "PCMCIA Bus"},
                            {"12", "Internal Processor"},
                            {"14", "PNP ISA Bus"},
                            {"15", "PNP Bus"}};
// The keys are powers of two, but the value is matched whole: 128 gives "Synchronous", while 384
// (128 + 256) has no row and shows as its number.
const CodeTable kTypeDetail = {
    {"1", "Reserved"},       {"2", "Other"},          {"4", "Unknown"},
    {"8", "Fast-paged"},     {"16", "Static column"}, {"32", "Pseudo-static"},
    {"64", "RAMBUS"},        {"128", "Synchronous"},  {"256", "CMOS"},
    {"512", "EDO"},          {"1024", "Window DRAM"}, {"2048", "Cache DRAM"},
    {"4096", "Non-volatile"}};
const CodeTable kNetConnection = {{"0", "Disconnected"},
                                  {"1", "Connecting"},
                                  {"2", "Connected"},
                                  {"3", "Disconnecting"},
                                  {"4", "Hardware not present"},
                                  {"5", "Hardware disabled"},
                                  {"6", "Hardware malfunction"},
                                  {"7", "Media disconnected"},
                                  {"8", "Authenticating"},
                                  {"9", "Authentication succeeded"},
                                  {"10", "Authentication failed"}};
const CodeTable kSlotUsage = {
    {"0", "Reserved"}, {"1", "Other"}, {"2", "Unknown"}, {"3", "Available"}, {"4", "In use"}};
const CodeTable kSlotWidth = {
    {"0", "8 bits"}, {"1", "16 bits"}, {"2", "32 bits"}, {"3", "64 bits"}, {"4", "128 bits"}};
const CodeTable kSlotVoltage = {{"0", "Unknown"}, {"1", "Other"}, {"2", "3.3V"}, {"3", "5V"}};
const CodeTable kOnBoard = {
    {"1", "Other"},    {"2", "Unknown"},    {"3", "Video"}, {"4", "SCSI Controller"},
    {"5", "Ethernet"}, {"6", "Token Ring"}, {"7", "Sound"}};
const CodeTable kExtendedPrinter = {{"1", "Other"},          {"2", "Unknown"},
                                    {"3", "Idle"},           {"4", "Printing"},
                                    {"5", "Warmup"},         {"6", "Stopped Printing"},
                                    {"7", "Offline"},        {"8", "Paused"},
                                    {"9", "Error"},          {"10", "Busy"},
                                    {"11", "Not Available"}, {"12", "Waiting"},
                                    {"13", "Processing"},    {"14", "Initialization"},
                                    {"15", "Power Save"},    {"16", "Pending Deletion"},
                                    {"17", "I/O Active"},    {"18", "Manual Feed"}};
// Numbered differently from kExtendedPrinter, so the two cannot share rows: 4 is "Paper Jam" here
// and "Printing" there.
const CodeTable kPrinterState = {
    {"1", "Paused"},          {"2", "Error"},       {"3", "Pending Deletion"},
    {"4", "Paper Jam"},       {"5", "Paper Out"},   {"6", "Manual Feed"},
    {"7", "Paper Problem"},   {"8", "Offline"},     {"9", "IO Active"},
    {"10", "Busy"},           {"11", "Printing"},   {"12", "Output Bin Full"},
    {"13", "Not Available"},  {"14", "Waiting"},    {"15", "Processing"},
    {"16", "Initialization"}, {"17", "Warming Up"}, {"18", "Toner Low"},
    {"19", "No Toner"},       {"20", "Page Punt"},  {"21", "User Intervention Required"},
    {"22", "Out of Memory"},  {"23", "Door Open"},  {"24", "Server_Unknown"},
    {"25", "Power Save"}};
// The same numbering as the first seven rows of kExtendedPrinter, with one text differing in
// letter case.
const CodeTable kPrinterStatus = {{"1", "Other"},    {"2", "Unknown"}, {"3", "Idle"},
                                  {"4", "Printing"}, {"5", "Warmup"},  {"6", "Stopped printing"},
                                  {"7", "Offline"}};
// The numbering jumps from 12 to 160, which a text-keyed table takes without filler.
const CodeTable kVideoArchitecture = {
    {"1", "Other"},  {"2", "Unknown"}, {"3", "CGA"},  {"4", "EGA"},
    {"5", "VGA"},    {"6", "SVGA"},    {"7", "MDA"},  {"8", "HGC"},
    {"9", "MCGA"},   {"10", "8514A"},  {"11", "XGA"}, {"12", "Linear Frame Buffer"},
    {"160", "PC-98"}};
const CodeTable kVideoMemory = {{"1", "Other"},
                                {"2", "Unknown"},
                                {"3", "VRAM"},
                                {"4", "DRAM"},
                                {"5", "SRAM"},
                                {"6", "WRAM"},
                                {"7", "EDO RAM"},
                                {"8", "Burst Synchronous DRAM"},
                                {"9", "Pipelined Burst SRAM"},
                                {"10", "CDRAM"},
                                {"11", "3DRAM"},
                                {"12", "SDRAM"},
                                {"13", "SGRAM"}};

// The code a text holds: decimal digits written the way a number prints (no leading zero).
bool CodeOf(const std::string& text, long* code) {
  // Nine digits at most keep the value within 999999999, so stol cannot overflow even a 32-bit
  // long. "0" passes, but "07", "-1" and a joined array such as "3|4" do not.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos ||
      (text.size() > 1 && text[0] == '0')) {
    // The caller's code is left untouched on failure.
    return false;
  }
  *code = std::stol(text);
  return true;
}

std::string FromTable(const CodeTable& table, const std::string& text) {
  for (const Code& c : table) {
    if (text == c.first) return c.second;
  }
  // Empty means no such code, which DecodeWMIValue replaces with the plain text.
  return {};
}

// N is deduced from the array, so rows can be added without keeping a count. The severity is
// written only on a match; otherwise the caller's value stands.
template <std::size_t N>
std::string FromSevere(const Severe (&table)[N], const std::string& text, std::int16_t& severity) {
  for (const Severe& s : table) {
    if (text == s.code) {
      severity = s.severity;
      return s.text;
    }
  }
  return {};
}

std::string FromMap(std::string_view (*map)(long), const std::string& text) {
  long code = 0;
  // Text that is not a plain code never reaches the map function.
  if (!CodeOf(text, &code)) return {};
  return std::string(map(code));
}

double NumberOf(const wmi::Value& value, const std::string& text) {
  // Numeric kinds are read from the value itself, because the text may have been written with the
  // locale's number format. Other kinds are parsed from the text, which matters for sizes, since
  // WMI hands 64-bit integers to its scripting clients as strings.
  if (value.kind() == wmi::Value::Kind::kInteger || value.kind() == wmi::Value::Kind::kReal) {
    double d = 0;
    value.ToNumber(&d);
    return d;
  }
  return text::Val(text);
}

// WMI date-time text rearranged: mm/dd/yyyy hh:nn.
std::string DateText(const std::string& t) {
  // substr throws when the start lies past the end, so short text gives empty parts instead. Empty
  // input still yields the bare separators "// :", which is not empty and so is shown as the
  // result.
  auto part = [&](std::size_t from, std::size_t n) {
    return from < t.size() ? t.substr(from, n) : std::string();
  };
  // Text laid out as YYYYMMDDhhmmss becomes MM/DD/YYYY hh:mm. Seconds and whatever follows them
  // are dropped, and no time zone shift is made.
  return part(4, 2) + "/" + part(6, 2) + "/" + part(0, 4) + " " + part(8, 2) + ":" + part(10, 2);
}

}  // namespace

text::Locale ControlLocale() {
  return strings::CurrentLocale("wmibrowser");
}

std::string ValueText(const wmi::Value& value, text::Locale locale) {
  switch (value.kind()) {
    case wmi::Value::Kind::kReal:
      return text::NumberText(value.real(), locale);
    case wmi::Value::Kind::kArray: {
      std::string out;
      // Items are joined with a bar: 1 and 2 give "1|2", and an empty array gives an empty string.
      // A nested array goes through the same call, so its items join the outer ones with no mark
      // of the nesting.
      for (std::size_t i = 0; i < value.items().size(); ++i) {
        if (i) out += '|';
        out += ValueText(value.items()[i], locale);
      }
      return out;
    }
    default:
      return value.ToText();
  }
}

std::string DecodeWMIValue(const std::string& qualifiedName, const wmi::Value& value,
                           std::int16_t& severity) {
  // Reset first, so a severity from an earlier call cannot carry over to a property that sets
  // none.
  severity = 0;
  const text::Locale loc = ControlLocale();
  const std::string own = ValueText(value, loc);
  const std::size_t bar = qualifiedName.find('|');
  // Everything after the first bar: "Win32_Bus|BusType" gives "BusType". A name without a bar is
  // used whole, so it can match the property-only tests but none of the full-name tests, whose
  // keys all contain a bar.
  const std::string bare = bar == std::string::npos ? qualifiedName : qualifiedName.substr(bar + 1);
  auto any = [&](const char* key) { return bare == key; };
  auto exact = [&](const char* key) { return qualifiedName == key; };
  // Worked out for every value, even text that is no number; only the unit conversions below use
  // it.
  const double n = NumberOf(value, own);
  auto whole = [&](double x) { return text::Format(x, "#", loc); };
  auto twoDecimals = [&](double x) { return text::Format(x, "#.##", loc); };

  std::string t;
  if (any("Status")) {
    // Called for the severity alone. t stays empty, so "Degraded" is shown as it stands with
    // severity 1, and a word outside the table, such as "OK", keeps 0.
    FromSevere(kStatus, own, severity);
  } else if (any("StatusInfo")) {
    // Sets both results at once: "4" gives "Disabled" and severity 2. An unlisted code shows as
    // its number with severity 0.
    t = FromSevere(kStatusInfo, own, severity);
  } else if (any("Availability")) {
    t = FromSevere(kAvailability, own, severity);
  } else if (any("ConnectorType")) {
    t = FromMap(wmi::ConnectorTypeName, own);
  } else if (any("ConfigManagerErrorCode")) {
    long code = 0;
    // CodeOf accepts no minus sign, so only the upper bound needs a check; the array holds codes 0
    // to 31. A higher code leaves t empty and shows as its number.
    if (CodeOf(own, &code) && code < static_cast<long>(std::size(kConfigManager))) {
      t = kConfigManager[code];
    }
  } else if (exact("Win32_Bus|BusType")) {
    t = FromTable(kBusType, own);
  } else if (exact("Win32_ComputerSystem|TotalPhysicalMemory")) {
    // This full-name test must stay above the property-only TotalPhysicalMemory test below, which
    // would otherwise take it and divide by 1024. Here the value is in bytes: 8589934592 / 1048576
    // is 8192 MB.
    t = whole(n / 1048576) + " MB";
  } else if (any("Size")) {
    // The comparisons are strict, so a value of exactly one unit stays in the smaller one:
    // 1073741824 is shown as 1024 MB and 1048576 as 1024 KB, while 1610612736 comes to 1.5 GB.
    // Zero and small values end in the KB branch.
    if (n / 1073741824 > 1) {
      t = twoDecimals(n / 1073741824) + " GB";
    } else if (n / 1048576 > 1) {
      t = whole(n / 1048576) + " MB";
    } else {
      t = whole(n / 1024) + " KB";
    }
  } else if (exact("Win32_Battery|EstimatedRunTime")) {
    // No conversion: the plain text only gains its unit, so 95 becomes "95 min.".
    t = own + " min.";
  } else if (exact("Win32_LogicalDisk|FreeSpace") || exact("Win32_MappedLogicalDisk|FreeSpace")) {
    // Stays in GB whatever the amount, unlike Size above: 536870912 is half a GB, not 512 MB.
    t = twoDecimals(n / 1073741824) + " GB";
  } else if (any("TotalPageFileSpace") || any("TotalPhysicalMemory") || any("TotalVirtualMemory") ||
             any("AvailableVirtualMemory")) {
    // These values are taken as kilobytes, so one division by 1024 gives megabytes: 2097152
    // becomes 2048 MB.
    t = whole(n / 1024) + " MB";
  } else if (any("DesignVoltage")) {
    // The value is taken as thousandths of a volt: 12000 gives 12.
    t = twoDecimals(n / 1000) + " Volt";
  } else if (exact("Win32_OperatingSystem|InstallDate") ||
             exact("Win32_OperatingSystem|LastBootUpTime") ||
             exact("Win32_OperatingSystem|LocalDateTime") || exact("Win32_Process|CreationDate")) {
    // Works on the text, not on n, since the fields are cut out by position.
    t = DateText(own);
  } else if (exact("Win32_PhysicalMemory|Capacity")) {
    // Bytes to megabytes: 4294967296 gives 4096 MB.
    t = whole(n / 1048576) + " MB";
  } else if (exact("Win32_PhysicalMemory|FormFactor")) {
    t = FromMap(wmi::MemoryFormFactorName, own);
  } else if (exact("Win32_PhysicalMemory|MemoryType")) {
    t = FromMap(wmi::MemoryTypeName, own);
  } else if (any("ProtocolSupported")) {
    t = FromMap(wmi::ProtocolSupportedName, own);
  } else if (exact("Win32_PhysicalMemory|TypeDetail")) {
    t = FromTable(kTypeDetail, own);
  } else if (exact("Win32_NetworkAdapter|NetConnectionStatus")) {
    t = FromTable(kNetConnection, own);
  } else if (exact("Win32_SystemSlot|CurrentUsage")) {
    t = FromTable(kSlotUsage, own);
  } else if (exact("Win32_SystemSlot|MaxDataWidth")) {
    t = FromTable(kSlotWidth, own);
  } else if (exact("Win32_SystemSlot|VccMixedVoltageSupport")) {
    t = FromTable(kSlotVoltage, own);
  } else if (exact("Win32_SystemEnclosure|ChassisTypes")) {
    // The value may be an array. One item, such as 3, gives the text "3" and is looked up, but two
    // items give "3|10", which CodeOf refuses, so the joined numbers are shown.
    t = FromMap(wmi::ChassisTypeName, own);
  } else if (exact("Win32_OnBoardDevice|DeviceType")) {
    t = FromTable(kOnBoard, own);
  } else if (exact("Win32_Printer|ExtendedPrinterStatus")) {
    t = FromTable(kExtendedPrinter, own);
  } else if (exact("Win32_Printer|PrinterState")) {
    t = FromTable(kPrinterState, own);
  } else if (exact("Win32_Printer|PrinterStatus")) {
    t = FromTable(kPrinterStatus, own);
  } else if (exact("Win32_VideoController|AdapterRAM")) {
    // Bytes to megabytes again: 268435456 gives 256 MB.
    t = whole(n / 1048576) + " MB";
  } else if (exact("Win32_VideoController|VideoArchitecture")) {
    t = FromTable(kVideoArchitecture, own);
  } else if (exact("Win32_VideoController|VideoMemoryType")) {
    t = FromTable(kVideoMemory, own);
  }
  // The common fallback for a name that matched no test, a code without a row and the Status
  // branch. The unit branches append a suffix, so they never come here empty.
  return t.empty() ? own : t;
}

}  // namespace wmibrowser
