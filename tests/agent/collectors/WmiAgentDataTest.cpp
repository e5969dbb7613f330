// The agent's WMI step and its own WMI queries.

#include <algorithm>
#include <sstream>

#include "agent/collectors/WMI.h"
#include "agent/collectors/WmiAgentData.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using collectortest::Put;

// Splits at \n and drops a \r before it, so logs with either line ending compare alike. A final
// line break adds no empty line, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// A value that can't be turned into text reads as "", just like an empty text. Where the
// difference matters, the tests ask IsEmpty.
std::string Text(const dat::Variant& v) {
  std::string t;
  return v.ToText(&t) ? t : std::string();
}

class WmiAgentData : public collectortest::CollectorTest {
 protected:
  // The guard is a member because the variable has to stay set after this function returns, until
  // the test ends.
  void UseFixture(const std::string& text) {
    Put(program / "wmi.txt", text);
    fixture = std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_WMI_FIXTURE",
                                                       (program / "wmi.txt").c_str());
  }
  // Goes straight to the agent's own queries, past the INI switches and the control that
  // WmiAgentDataStep deals with first.
  void RunOwnQueries() {
    std::string host, user, password;
    agent::GetLocalWMIInfo(state, host, user, password);
  }
  // Declared before commonEnv, which takes its path.
  testsupport::TempDir common;
  testsupport::ScopedEnv commonEnv{"CommonProgramFiles", common.path().c_str()};
  std::unique_ptr<testsupport::ScopedEnv> fixture;
};

// In the fixture text each header opens one instance of a class, so a repeated header adds
// another. A type may follow the property's name, as in "u32"; without one the value is text.
// Array elements are separated by "|".
TEST_F(WmiAgentData, OwnQueries) {
  UseFixture(R"([root\cimv2:Win32_ComputerSystem]
Name = PC17
Manufacturer = Contoso
Model = Tower 7
NumberOfProcessors : u32 = 2
[root\cimv2:Win32_Processor]
Name = Intel(R) Xeon(TM) CPU 2.40GHz
CurrentClockSpeed : u32 = 2392
L2CacheSize : u32 = 512
[root\cimv2:Win32_Processor]
Name = Intel(R) Xeon(TM) CPU 2.40GHz
CurrentClockSpeed : u32 = 2392
L2CacheSize : u32 = 512
[root\cimv2:Win32_PhysicalMemory]
Capacity : u64 = 268435456
DeviceLocator = DIMM 1
[root\cimv2:Win32_DiskDrive]
Caption = ST3160815AS
Size : u64 = 160041885696
InterfaceType = IDE
[root\cimv2:Win32_NetworkAdapter]
Name = 1394 Net Adapter
Description = 1394 Net Adapter
Manufacturer = Microsoft
MACAddress = 02:00:00:00:00:01
[root\cimv2:Win32_NetworkAdapter]
Name = No MAC
Description = No MAC
Manufacturer = Intel
MACAddress =
[root\cimv2:Win32_NetworkAdapter]
Name = PRO/1000
Description = Intel PRO/1000
Manufacturer = Intel
MACAddress = 00:0C:29:AB:CD:EF
[root\cimv2:Win32_LogicalDisk]
Name = C:
DriveType : u32 = 3
FileSystem = ext4
Size : u64 = 42949672960
FreeSpace : u64 = 536870912
[root\cimv2:Win32_VideoController]
Name = VGA
AdapterDACType = Integrated RAMDAC
AdapterRAM : null
[root\cimv2:Win32_SystemEnclosure]
SMBIOSAssetTag = INV-1
ChassisTypes : u16[] = 25
[root\cimv2:Win32_Share]
Name = Data
path = /srv/data
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3232
PassiveTripPoint : u32 = 3182
CriticalTripPoint : u32 = 3332
ThermalConstant1 : u32 = 1
ThermalConstant2 : u32 = 2
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3232
PassiveTripPoint : u32 = 3182
CriticalTripPoint : u32 = 3332
)");
  // The fixture has no raw table class, so this value must survive the queries.
  state.LocalWMIInfo.SMBios = dat::Variant("kept");
  RunOwnQueries();
  const agent::WMIInfo& w = state.LocalWMIInfo;
  // The leading 2 is NumberOfProcessors. Both processor instances follow in full, joined by " x ",
  // each with its name, clock and cache.
  EXPECT_EQ(Text(w.CPU),
            "2 x Intel(R) Xeon(TM) CPU 2.40GHz 2392 MHz (512Kb L2Cache) x Intel(R) Xeon(TM) CPU "
            "2.40GHz 2392 MHz (512Kb L2Cache)");
  EXPECT_EQ(Text(w.CPUSpeed), "2392");
  EXPECT_EQ(Text(w.ComputerType), "Contoso Tower 7");
  // 268435456 bytes divided by 1048576 are 256 MB.
  EXPECT_EQ(Text(w.Memory), ";256 MB Memory Chip (DIMM 1)");
  EXPECT_EQ(Text(w.MemoryTotal), "256");
  // 160041885696 bytes are about 149.05 GB at 1024 to the third power each, and the text must say
  // 149.0, not 149.1.
  EXPECT_EQ(Text(w.HardDisk), ";ST3160815AS - 149.0 GB (IDE)");
  // One adapter of three is left: the 1394 adapter is passed over despite its MAC address, and the
  // second has no address.
  EXPECT_EQ(Text(w.NetworkAdapter), ";Intel PRO/1000");
  EXPECT_EQ(Text(w.MAC), "00:0C:29:AB:CD:EF");
  // The number format writes no digit that isn't needed: exactly 40 GB becomes "40." and half a GB
  // becomes ".5".
  EXPECT_EQ(Text(w.Disk), ";C: (ext4) 40. GB / .5 GB Free");
  // Taken from AdapterDACType, not from the Name "VGA". The null AdapterRAM leaves the number out
  // below, but the entry and its unit remain.
  EXPECT_EQ(Text(w.VideoChip), ";Integrated RAMDAC");
  EXPECT_EQ(Text(w.VideoMemory), "; MB");
  EXPECT_EQ(Text(w.AssetTag), "INV-1");
  EXPECT_EQ(Text(w.ChassisType), "25");
  EXPECT_EQ(Text(w.Shares), ";Data (Path: /srv/data)");
  EXPECT_EQ(Text(w.SystemName), "PC17");
  // The readings are tenths of a kelvin: (3232 - 2732) / 10 is 50 °C, and the passive and critical
  // points come to 45 and 60. The second zone has no ThermalConstant values and gives no entry.
  EXPECT_EQ(Text(w.ThermalZoneTemperature), ";50|45|60");
  EXPECT_EQ(Text(w.SMBios), "kept");  // no raw table: not touched
  const std::string messages = Text(w.ErrorMessage);
  // 50 lies over the passive point of 45 but under the critical 60, so there is a warning and no
  // error, and the status is 2.
  EXPECT_NE(messages.find("|Warning|ThermalZoneTemperature too high. 50°C"), std::string::npos);
  EXPECT_EQ(messages.find("|Error|"), std::string::npos);
  EXPECT_EQ(w.SystemStatus, 2);
  EXPECT_EQ(agent::ChassisTypeText("Win32_SystemEnclosure|ChassisTypes", "9"), "Laptop");
  // The number is translated only for the enclosure class's own property; under another class it
  // comes back unchanged.
  EXPECT_EQ(agent::ChassisTypeText("Win32_Other|ChassisTypes", "9"), "9");
}

// The WMI namespace's three classes: the raw table up to its Size, the zones over both trip
// points, and the drives that predict a failure.
TEST_F(WmiAgentData, RawTableZonesAndDrives) {
  UseFixture(R"([root\WMI:MSSmBios_RawSMBiosTables]
SmbiosMajorVersion : u8 = 2
SmbiosMinorVersion : u8 = 7
Size : u32 = 3
SMBiosData : u8[] = 0|26|255|9
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3832
PassiveTripPoint : u32 = 3532
CriticalTripPoint : u32 = 3732
ThermalConstant1 : u32 = 1
ThermalConstant2 : u32 = 2
[root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk0
Active : b = true
PredictFailure : b = false
Reason : u32 = 0
[root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk1
Active : b = true
PredictFailure : b = true
Reason : u32 = 5
[root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk2
Active : b = false
PredictFailure : b = true
Reason : u32 = 7
)");
  RunOwnQueries();
  const agent::WMIInfo& w = state.LocalWMIInfo;
  // Version 2 and 7 follow "_SM_", then the bytes in hex. Size is 3, so 0, 26 and 255 become
  // 001AFF and the fourth byte, 9, is left out.
  EXPECT_EQ(Text(w.SMBios), "_SM_27|001AFF");
  EXPECT_EQ(Text(w.ThermalZoneTemperature), ";110|80|100");
  // Disk2 predicts a failure but isn't active, so it is neither listed nor reported. Disk0 is
  // listed without a warning.
  EXPECT_EQ(Text(w.StoragePreFailure), ";IDE\\Disk0|False|0;IDE\\Disk1|True|5");
  const std::string messages = Text(w.ErrorMessage);
  for (const char* entry : {"|Warning|ThermalZoneTemperature too high. 110\u00b0C",
                            "|Error|ThermalZoneTemperature too high. 110\u00b0C",
                            "|Warning|Storage PreFailure detected on: IDE\\Disk1"}) {
    EXPECT_NE(messages.find(entry), std::string::npos) << entry << " in " << messages;
  }
  EXPECT_EQ(messages.find("Disk2"), std::string::npos);
  // At 110 °C the zone is over its critical point of 100, which brings an error besides the
  // warning and raises the status to 3.
  EXPECT_EQ(w.SystemStatus, 3);
}

TEST_F(WmiAgentData, MachineTypeFromTheOperatingSystemName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Windows Server 2003 Enterprise", "Server"},
      {"Windows 2000 Server", "Server"},
      {"Windows XP Professional", "PC"},
      {"my server", "Server"},
      {"Windows 2008", "Server"},
      {"Debian GNU/Linux 12 (bookworm)", "PC"},
  };
  // "my server" shows that case doesn't matter, and "Windows 2008" that the year is enough without
  // the word.
  for (const auto& [os, type] : cases) EXPECT_EQ(agent::MachineType(os), type) << os;
  // A kernel release is not part of the name.
  testsupport::TempDir tree;
  Put(tree / "etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", tree.path().c_str());
  Put(program / "LUMITAX.INI", "[Options]\r\nWMIAgent=0\r\n");
  // The 2008 in the kernel release would make this a server if the whole text were searched. The
  // name in os-release has no such number.
  state.Info[2] = dat::Variant("Debian GNU/Linux 12 (bookworm) 6.1.0-2008-amd64");
  agent::WmiAgentDataStep(state);
  EXPECT_EQ(Slot(40), "PC");
  EXPECT_EQ(Slot(55), "0");
}

TEST_F(WmiAgentData, SwitchedOff) {
  agent::DebugOption = "1";
  // The fixture would answer with PC17, so the empty SystemName below shows that no query ran.
  // With the debug option on, the empty log likewise shows that the step never began its WMI work.
  UseFixture("[root\\cimv2:Win32_ComputerSystem]\nName = PC17\n");
  for (const char* ini : {"[Options]\r\nWMIAgent=0\r\n", "[Options]\r\nPreWMIAgent=0\r\n"}) {
    Put(program / "LUMITAX.INI", ini);
    state.Form1.IsWin2000OrLater = false;
    state.Info[2] = dat::Variant("Windows 98");
    agent::WmiAgentDataStep(state);
    EXPECT_EQ(Slot(55), "0") << ini;
    EXPECT_EQ(Slot(40), "PC") << ini;
    EXPECT_TRUE(Text(state.LocalWMIInfo.SystemName).empty());
  }
  // Reading the log once after the loop covers both INI files.
  EXPECT_EQ(Log(), "");
  // PreWMIAgent only counts before Windows 2000.
  state.Form1.IsWin2000OrLater = true;
  agent::WmiAgentDataStep(state);
  EXPECT_EQ(Slot(55), "1");
}

TEST_F(WmiAgentData, UnregisteredControlFallsBackToTheOwnQueries) {
  agent::DebugOption = "1";
  UseFixture("[root\\cimv2:Win32_ComputerSystem]\nName = PC17\n");
  Put(program / "LUMITAX.INI", "[Options]\r\nWMIAgent=1\r\n");
  state.Form1.IsWin2000OrLater = true;
  agent::WmiAgentDataStep(state);
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{
                              "Getting WMI Information", "Checking WMI OCX", "Loading WMI OCX",
                              "Register WMI OCX: 429:", "WMIRes = False", "Unloading WMI OCX"}));
  EXPECT_FALSE(state.WmiAnswered);
  EXPECT_EQ(Text(state.LocalWMIInfo.SystemName), "PC17");
  // Slot 55 tells that WMI was switched on, not that the control answered: WmiAnswered is false
  // here and the name came from the agent's own queries.
  EXPECT_EQ(Slot(55), "1");
}

TEST_F(WmiAgentData, ControlRegisteredFromTheCommonFilesFolder) {
  agent::DebugOption = "1";
  UseFixture(
      "[root\\cimv2:Win32_ComputerSystem]\nName = PC17\n"
      "[root\\cimv2:Win32_OperatingSystem]\nName = x\nCaption = Fixture OS\n");
  std::filesystem::create_directories(common / "Zenvolta");
  std::filesystem::copy_file(ZV_WMIBROWSER, common / "Zenvolta/zvWMIBrowser.ocx");
  // A root process heeds the registry's folder, not the variable.
  SetText("Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", common.path().string());
  agent::WmiAgentDataStep(state);
  // The first load fails and so does the registration attempt logged after it. The copy in the
  // common files folder is then registered, and the second "Loading WMI OCX" is the try that
  // succeeds.
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"Getting WMI Information", "Checking WMI OCX",
                                                    "Loading WMI OCX",
                                                    "Register WMI OCX: 429:", "Loading WMI OCX",
                                                    "WMIRes = True", "Unloading WMI OCX"}));
  EXPECT_TRUE(state.WmiAnswered);
  EXPECT_EQ(Text(state.LocalWMIInfo.SystemName), "PC17");
  EXPECT_EQ(Text(state.LocalWMIInfo.OS), "Fixture OS");
  EXPECT_TRUE(state.LocalWMIInfo.UserName.IsEmpty());  // not copied
  EXPECT_EQ(Slot(55), "1");
}

// Not registered and no copy to register: the library beside the agent is created without
// registration, and its answer is the record. That road writes no log line of its own.
TEST_F(WmiAgentData, LibraryBesideTheAgentWithoutRegistration) {
  agent::DebugOption = "1";
  UseFixture("[root\\cimv2:Win32_ComputerSystem]\nName = PC17\n"
             "[root\\cimv2:Win32_OperatingSystem]\nName = x\nCaption = Fixture OS\n");
  // The copy goes into the program folder and the common files folder stays empty, so there is
  // nothing to register from there.
  std::filesystem::copy_file(ZV_WMIBROWSER, program / "zvWMIBrowser.ocx");
  agent::WmiAgentDataStep(state);
  // "Loading WMI OCX" appears once, unlike in the test before, yet the result is True: the library
  // was created directly after the failed try.
  EXPECT_EQ(Lines(Log()), (std::vector<std::string>{"Getting WMI Information", "Checking WMI OCX",
                                                    "Loading WMI OCX", "Register WMI OCX: 429:",
                                                    "WMIRes = True", "Unloading WMI OCX"}));
  EXPECT_TRUE(state.WmiAnswered);
  EXPECT_EQ(Text(state.LocalWMIInfo.OS), "Fixture OS");
  EXPECT_EQ(Slot(55), "1");
}

}  // namespace
