// The host summary and its record over fixture hosts.

#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace {

using wmibrowser::MemberText;

// Runs the core's host operation against a fixture and looks at the returned record. The core is a
// member because some tests go on to show the record in its list after the call.
class HostSummaryTest : public wmitest::WmiTest {
 protected:
  // The record of this machine through the core's host operation; res tells the outcome.
  com::WMIInfo Summary(bool* res) {
    std::string password;
    return core.GetHostWMIInfo("", "", password, *res);
  }
  wmibrowser::WMIBrowserCore core;
};

TEST_F(HostSummaryTest, EveryExampleOfTheSummary) {
  UseFixtureFile(wmitest::Fixture("summary.wmi"));
  std::string password;
  bool res = false;
  const com::WMIInfo h = core.GetHostWMIInfo("127.0.0.1", "", password, res);
  ASSERT_TRUE(res);
  // Holds pointers into h, so h must outlive the table. In members that can have several entries
  // each entry starts with a semicolon, so a lone ";" is one entry with an empty text, while ""
  // means no entry at all.
  const std::pair<const wmi::Value*, const char*> expected[] = {
      {&h.SystemName, "PC17"},
      {&h.ComputerType, "Contoso Workstation 9"},
      {&h.SerialNumber, "SN-1"},
      {&h.BiosVersion, "BIOS 1.0"},
      {&h.CPU, "2 x Intel(R) Xeon(TM) CPU 2.40GHz 2392 MHz (512Kb L2Cache)"},
      {&h.CPUSpeed, "2392"},
      {&h.Memory, ";Total Memory: 512 MB;256 MB Memory Chip (DIMM 1)"},
      {&h.MemoryTotal, "512"},
      {&h.HardDisk, ";ST3160815AS - 149.0 GB (IDE)"},
      {&h.HDC, ";Standard Dual Channel PCI IDE Controller"},
      {&h.NetworkAdapter, ";Intel(R) PRO/1000 MT Network Connection"},
      {&h.MAC, "00:0C:29:AB:CD:EF"},
      {&h.Disk, ";C: (NTFS) 100. GB / .5 GB Free"},
      {&h.VideoController, ";VGA"},
      {&h.VideoChip, ";"},
      {&h.VideoMemory, "; MB"},
      {&h.OS, "Microsoft Windows XP Professional"},
      {&h.Shares, ";Data (Path: /srv/data);IPC$"},
      {&h.AssetTag, ";INV-0042"},
      {&h.ChassisType, ";Notebook"},
      {&h.SMBios, "_SM_23|001AFF"},
      {&h.ThermalZoneTemperature, ";45|90|95"},
      {&h.StoragePreFailure, ""},
      {&h.ErrorMessage, ""},
      {&h.UserName, ";Anne;Ann"},
      {&h.Keyboard, ""},
      {&h.MonitorEDID, ""},
  };
  for (const auto& [member, text] : expected) EXPECT_EQ(MemberText(*member), text);
  // Here the total memory was reported by the host and stays a text. When it has to be added up
  // from the chips, as in the next test, it is an integer.
  EXPECT_TRUE(h.MemoryTotal.IsText());
  EXPECT_EQ(h.SystemStatus, 1);

  // The list shows the members, one row per entry.
  core.ShowHostSummary();
  auto* rows = core.List().model;
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(rows->Find("Shares"), nullptr);
  EXPECT_EQ(rows->Find("Shares")->text, " Shares");
  EXPECT_EQ(rows->Find("Shares")->subItems.at(0), "Data (Path: /srv/data)");
  const std::string shares = MemberText(h.Shares);
  // Later rows of a member need a key of their own: the member's name and twice the position at
  // which the entry starts. The first share fills positions 1 to 22 and its successor's semicolon
  // stands at 23, so IPC$ starts at 24 and its key is Shares48.
  const std::string second = "Shares" + std::to_string(2 * (shares.find(';', 1) + 1));
  ASSERT_NE(rows->Find(second), nullptr);
  EXPECT_EQ(rows->Find(second)->subItems.at(0), "IPC$");
  EXPECT_EQ(rows->rows().front().key, "Asset Tag");
  EXPECT_EQ(core.List().columns, (std::vector<std::string>{"Unit", "Value"}));
}

TEST_F(HostSummaryTest, ChipsWithoutTheMemoryTotalAndAHotZone) {
  // Without a reported total, the chips are summed: 2 x 268435456 bytes are 512 MB. The second
  // zone has trip points of 2000 and 0, which become -73.2 and -273.2 degrees, and the second disk
  // is inactive.
  UseFixtureText(R"(@namespace root\default
@class root\default StdRegProv
[root\cimv2:Win32_PhysicalMemory]
Capacity : u64 = 268435456
DeviceLocator = DIMM 1
[root\cimv2:Win32_PhysicalMemory]
Capacity : u64 = 268435456
DeviceLocator = DIMM 2
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3700
PassiveTripPoint : u32 = 3632
CriticalTripPoint : u32 = 3682
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3000
PassiveTripPoint : u32 = 2000
CriticalTripPoint : u32 = 0
[root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk1
Active : b = true
PredictFailure : b = true
Reason : u32 = 7
[root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk2
Active : b = false
PredictFailure : b = true
)");
  bool res = false;
  const com::WMIInfo h = Summary(&res);
  ASSERT_TRUE(res);
  EXPECT_EQ(MemberText(h.Memory), ";256 MB Memory Chip (DIMM 1);256 MB Memory Chip (DIMM 2)");
  EXPECT_EQ(h.MemoryTotal.kind(), wmi::Value::Kind::kInteger);
  EXPECT_EQ(h.MemoryTotal.integer(), 512);
  // Tenths of a kelvin less 273.2: 3700 gives 96.8 and 3000 gives 26.8. Whole numbers are written
  // without a decimal.
  EXPECT_EQ(MemberText(h.ThermalZoneTemperature), ";96.8|90|95;26.8|-73.2|-273.2");
  // The hot zone warns and errs; the cold one warns on a trip point below 0 degrees.
  EXPECT_EQ(MemberText(h.ErrorMessage),
            ";12/31/2008 2:22:10 PM|Warning|ThermalZoneTemperature too high. 96.8°C"
            ";12/31/2008 2:22:10 PM|Error|ThermalZoneTemperature too high. 96.8°C"
            ";12/31/2008 2:22:10 PM|Warning|ThermalZoneTemperature too high. 26.8°C"
            ";12/31/2008 2:22:10 PM|Warning|Storage PreFailure detected on: IDE\\Disk1");
  // Only the active disk is listed, with its name, the prediction and the reason.
  EXPECT_EQ(MemberText(h.StoragePreFailure), ";IDE\\Disk1|True|7");
  // One error is enough for status 3, however many warnings stand beside it.
  EXPECT_EQ(h.SystemStatus, 3);
  // The call passed an empty host, and the module records it as the loopback address.
  EXPECT_EQ(wmibrowser::Module().host, "127.0.0.1");
}

// In Norwegian the columns, the dates and the decimal separator follow the language.
TEST_F(HostSummaryTest, NorwegianColumnsDatesAndNumbers) {
  // The language must be set before the record is made, because numbers and dates are turned into
  // text at that point and not when the list is shown.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  UseFixtureText(R"([root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3700
PassiveTripPoint : u32 = 3632
CriticalTripPoint : u32 = 3682
[root\cimv2:Win32_LogicalDisk]
Name = C:
DriveType : u32 = 3
FileSystem = ext4
Size : u64 = 80047407104
FreeSpace : u64 = 13421772800
)");
  bool res = false;
  const com::WMIInfo h = Summary(&res);
  ASSERT_TRUE(res);
  EXPECT_EQ(MemberText(h.ThermalZoneTemperature), ";96,8|90|95");
  // Sizes are divided by 1024 three times and rounded to two places: 80047407104 bytes give 74,55
  // and 13421772800 give 12,5.
  EXPECT_EQ(MemberText(h.Disk), ";C: (ext4) 74,55 GB / 12,5 GB Free");
  // The first 21 characters are the semicolon, the date, the time and the bar. The rest is left
  // out, so this check doesn't depend on the wording of the message.
  EXPECT_EQ(MemberText(h.ErrorMessage).substr(0, 21), ";31.12.2008 14:22:10|");
  core.ShowHostSummary();
  EXPECT_EQ(core.List().columns, (std::vector<std::string>{"Enhet", "Verdi"}));
}

TEST_F(HostSummaryTest, AFailedConnectionGivesUnsetMembers) {
  UseFixtureFile(wmitest::Fixture("summary.wmi"));
  std::string password;
  // Starts as true, so the false checked below must have been set by the call.
  bool res = true;
  com::WMIInfo h = core.GetHostWMIInfo("no-such-host.invalid", "", password, res);
  EXPECT_FALSE(res);
  int unset = 0;
  // Unset is not the same as an empty text, so IsEmpty is asked and not the text. SystemStatus is
  // a plain number and is checked on its own.
  h.ForEachMember([&](const char*, wmi::Value& v) { unset += v.IsEmpty() ? 1 : 0; });
  // The number is tied to the record's layout: a new member that also stays unset raises it.
  EXPECT_EQ(unset, 33);
  EXPECT_EQ(h.SystemStatus, 0);
  // The module's record was cleared to empty texts.
  EXPECT_TRUE(wmibrowser::Module().HostInfo.OS.IsText());
}

}  // namespace
