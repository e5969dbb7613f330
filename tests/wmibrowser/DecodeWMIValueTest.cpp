/*
 * Checks how a raw WMI value becomes display text and a severity. One test runs a table of
 * property names and values through DecodeWMIValue and compares both results; the other repeats
 * two values in Norwegian to check the decimal separator. The texts depend on a language override
 * that outlives a single test, so each test sets it before decoding and takes it off at the end.
 */
#include <gtest/gtest.h>

#include "common/strings/StringTables.h"
#include "wmibrowser/DecodeWMIValue.h"

namespace {

struct Case {
  // Either "class|property" or the property alone. Status decodes without a class, while BusType
  // needs Win32_Bus in exactly that case.
  const char* name;
  wmi::Value value;
  const char* text;
  std::int16_t severity;
};

// Values without a known meaning come back as they are with severity 0: availability 22 gives
// "22", and the text "03" keeps its zero.
TEST(DecodeWMIValue, Rules) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  // The size rows pin the unit limits: 1073741824 bytes is exactly 1024 MB and stays in MB, and
  // one byte more turns it into "1. GB". Zero leaves only the unit, " KB". The 524288 of
  // Win32_LogicalMemoryConfiguration is already in KB, so dividing by 1024 gives 512 MB. Dates are
  // cut by position and lose their seconds, so the short "2005031" yields day "1" and a bare ":".
  // TypeDetail 132 combines 128 and 4 and stays a number.
  const Case cases[] = {
      {"Win32_Processor|Availability", wmi::Value::Integer(3), "Running/FullPower", 0},
      {"Win32_Processor|Availability", wmi::Value::Integer(7), "Power Off", 2},
      {"Win32_Processor|Availability", wmi::Value::Integer(22), "22", 0},
      {"Win32_Service|Status", "OK", "OK", 0},
      {"Win32_Service|Status", "Degraded", "Degraded", 1},
      {"Status", "Pred Fail", "Pred Fail", 2},
      {"Win32_X|StatusInfo", wmi::Value::Integer(4), "Disabled", 2},
      {"BusType", wmi::Value::Integer(5), "5", 0},
      {"Win32_Bus|BusType", wmi::Value::Integer(5), "PCI Bus", 0},
      {"win32_bus|BusType", wmi::Value::Integer(5), "5", 0},
      {"Win32_Bus|BusType", wmi::Value::Integer(4), "4", 0},
      {"Win32_LogicalDisk|Size", wmi::Value::Uint64(1073741824), "1024 MB", 0},
      {"Win32_LogicalDisk|Size", wmi::Value::Uint64(1073741825), "1. GB", 0},
      {"Win32_LogicalDisk|Size", wmi::Value::Uint64(1610612736), "1.5 GB", 0},
      {"Win32_LogicalDisk|Size", wmi::Value::Uint64(1048576), "1024 KB", 0},
      {"Win32_LogicalDisk|Size", wmi::Value::Uint64(0), " KB", 0},
      {"Win32_DiskDrive|Size", "Null", " KB", 0},
      {"Win32_LogicalDisk|FreeSpace", wmi::Value::Uint64(536870912), ".5 GB", 0},
      {"Win32_LogicalMemoryConfiguration|TotalPhysicalMemory", wmi::Value::Integer(524288),
       "512 MB", 0},
      {"Win32_ComputerSystem|TotalPhysicalMemory", wmi::Value::Uint64(536870912), "512 MB", 0},
      {"Win32_Battery|DesignVoltage", wmi::Value::Integer(12000), "12. Volt", 0},
      {"Win32_Battery|EstimatedRunTime", wmi::Value::Integer(90), "90 min.", 0},
      {"Win32_OperatingSystem|LastBootUpTime", "20050314080759.500000+060", "03/14/2005 08:07", 0},
      {"Win32_OperatingSystem|InstallDate", "2005031", "03/1/2005 :", 0},
      {"Win32_PhysicalMemory|MemoryType", wmi::Value::Integer(0), "Unknown", 0},
      {"Win32_PhysicalMemory|MemoryType", wmi::Value::Integer(2), "DRAM", 0},
      {"Win32_PhysicalMemory|MemoryType", wmi::Value::Integer(20), "20", 0},
      {"Win32_PhysicalMemory|TypeDetail", wmi::Value::Integer(128), "Synchronous", 0},
      {"Win32_PhysicalMemory|TypeDetail", wmi::Value::Integer(132), "132", 0},
      {"Win32_PhysicalMemory|Capacity", wmi::Value::Uint64(268435456), "256 MB", 0},
      {"Win32_PhysicalMemory|FormFactor", wmi::Value::Integer(8), "DIMM", 0},
      {"Win32_SystemEnclosure|ChassisTypes", "10|3", "10|3", 0},
      {"Win32_SystemEnclosure|ChassisTypes", wmi::Value::Array({wmi::Value::Integer(10)}),
       "Notebook", 0},
      {"Win32_SystemEnclosure|ChassisTypes", wmi::Value::Integer(25), "25", 0},
      {"Win32_PortConnector|ConnectorType", wmi::Value::Integer(82), "AGP4X", 0},
      {"Win32_PortConnector|ConnectorType", wmi::Value::Integer(83), "83", 0},
      {"Win32_IDEController|ProtocolSupported", wmi::Value::Integer(37), "IDE", 0},
      {"Win32_PnPEntity|ConfigManagerErrorCode", wmi::Value::Integer(26),
       "Windows is still setting up this device", 0},
      {"Win32_NetworkAdapter|NetConnectionStatus", wmi::Value::Integer(7), "Media disconnected", 0},
      {"Win32_VideoController|AdapterRAM", wmi::Value::Integer(134217728), "128 MB", 0},
      {"Win32_VideoController|VideoArchitecture", wmi::Value::Integer(160), "PC-98", 0},
      {"Win32_Printer|PrinterState", wmi::Value::Integer(0), "0", 0},
      {"Win32_Foo|Unknown", wmi::Value::Integer(3), "3", 0},
      {"Win32_Foo|Code", "03", "03", 0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so even a severity of 0 has to be written by the call.
    std::int16_t severity = -1;
    // EXPECT lets the remaining rows run after a mismatch and still reaches the language reset
    // below.
    EXPECT_EQ(wmibrowser::DecodeWMIValue(c.name, c.value, severity), c.text) << c.name;
    EXPECT_EQ(severity, c.severity) << c.name;
  }
  strings::SetLanguageOverride(std::nullopt);
}

// 1610612736 / 1073741824 is 1.5, shown with a comma. The separator stays even when no decimals
// follow, as in "12, Volt".
TEST(DecodeWMIValue, NorwegianSeparator) {
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  std::int16_t severity = 0;
  EXPECT_EQ(wmibrowser::DecodeWMIValue("Win32_LogicalDisk|Size", wmi::Value::Uint64(1610612736),
                                       severity),
            "1,5 GB");
  EXPECT_EQ(wmibrowser::DecodeWMIValue("Win32_Battery|DesignVoltage", wmi::Value::Integer(12000),
                                       severity),
            "12, Volt");
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
