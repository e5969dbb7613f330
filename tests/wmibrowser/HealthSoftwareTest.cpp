// The health check, the installed-software list and the class values.

#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/WMIBrowserCore.h"

namespace {

using wmibrowser::MemberText;

// Has no trailing backslash; the test adds one before it appends the name of a program's subkey.
constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Every test gets its own core, but wmibrowser::Module() is shared by the whole process. A test
// that runs several checks therefore resets the module between them.
class HealthSoftwareTest : public wmitest::WmiTest {
 protected:
  // Empty host and user texts select this machine. Judged by the cases below, the result is 0 when
  // nothing was reported, 1 for good, 2 for a warning and 3 for an error, while res tells only
  // whether the call itself succeeded.
  std::int16_t Status(bool* res) {
    std::string password;
    return core.GetHostSystemStatus("", "", password, *res);
  }
  wmibrowser::WMIBrowserCore core;
};

TEST_F(HealthSoftwareTest, HealthCheckRules) {
  // The zones text holds the property lines that follow the section header. The temperatures are
  // tenths of a kelvin: 3182 is 318.2 - 273.2 = 45 degrees.
  struct Case {
    const char* zones;
    std::int16_t status;
    int messages;
  };
  const std::string zone = "[root\\WMI:MSAcpi_ThermalZoneTemperature]\n";
  const Case cases[] = {
      // Constants other than 1 and 2: not reported.
      {"CurrentTemperature : u32 = 3182\nPassiveTripPoint : u32 = 3632\nCriticalTripPoint : u32 = "
       "3682\n"
       "ThermalConstant1 : u32 = 0\nThermalConstant2 : u32 = 2\n",
       0, 0},
      // A good zone.
      {"CurrentTemperature : u32 = 3182\nPassiveTripPoint : u32 = 3632\nCriticalTripPoint : u32 = "
       "3682\n"
       "ThermalConstant1 : u32 = 1\nThermalConstant2 : u32 = 2\n",
       1, 0},
      // Passive trip point 0 and 2000: no warning in the check.
      {"CurrentTemperature : u32 = 3000\nPassiveTripPoint : u32 = 0\nCriticalTripPoint : u32 = "
       "3682\n"
       "ThermalConstant1 : u32 = 1\nThermalConstant2 : u32 = 2\n",
       1, 0},
      {"CurrentTemperature : u32 = 3000\nPassiveTripPoint : u32 = 2000\nCriticalTripPoint : u32 = "
       "3682\n"
       "ThermalConstant1 : u32 = 1\nThermalConstant2 : u32 = 2\n",
       1, 0},
  };
  for (const Case& c : cases) {
    // Messages and status live in the module's record. A fresh module keeps the messages of one
    // case out of the count of the next.
    wmibrowser::Module() = wmibrowser::WmiModule();
    UseFixtureText(zone + c.zones);
    bool res = false;
    EXPECT_EQ(Status(&res), c.status) << c.zones;
    EXPECT_TRUE(res);
    const std::string messages = MemberText(wmibrowser::Module().HostInfo.ErrorMessage);
    // Each message starts with a semicolon, so counting semicolons counts messages.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), ';'), c.messages) << messages;
  }
}

// The worst finding decides the status. The first zone is good at 45 degrees; the second, at 96.8,
// is above both its passive point of 90 and its critical point of 95, so it adds a warning and an
// error and the result is 3.
TEST_F(HealthSoftwareTest, TwoZonesAndTwoDisks) {
  UseFixtureText(R"([root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3182
PassiveTripPoint : u32 = 3632
CriticalTripPoint : u32 = 3682
ThermalConstant1 : u32 = 1
ThermalConstant2 : u32 = 2
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3700
PassiveTripPoint : u32 = 3632
CriticalTripPoint : u32 = 3682
ThermalConstant1 : u32 = 1
ThermalConstant2 : u32 = 2
)");
  bool res = false;
  EXPECT_EQ(Status(&res), 3);
  const std::string messages = MemberText(wmibrowser::Module().HostInfo.ErrorMessage);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), ';'), 2);

  wmibrowser::Module() = wmibrowser::WmiModule();
  // Both disks predict a failure, but only the active one is reported. A predicted failure is a
  // warning, so the status is 2 and not 3.
  UseFixtureText(R"([root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk1
Active : b = true
PredictFailure : b = true
Reason : u32 = 5
[root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk2
Active : b = false
PredictFailure : b = true
)");
  EXPECT_EQ(Status(&res), 2);
  EXPECT_EQ(MemberText(wmibrowser::Module().HostInfo.ErrorMessage),
            ";12/31/2008 2:22:10 PM|Warning|Storage PreFailure detected on: IDE\\Disk1");

  // Without the health classes: 0, and still a success.
  wmibrowser::Module() = wmibrowser::WmiModule();
  UseFixtureText("[root\\cimv2:Win32_BIOS]\nName = x\n");
  EXPECT_EQ(Status(&res), 0);
  EXPECT_TRUE(res);
  EXPECT_EQ(Status(&res), 0);
}

TEST_F(HealthSoftwareTest, InstalledSoftwareFromTheUninstallKey) {
  // The fixture has the registry provider's class but no product instances, so the list can only
  // come from the registry values set below.
  UseFixtureText("@namespace root\\default\n@class root\\default StdRegProv\n");
  const std::string k = std::string(kUninstall).append("\\");
  SetRegValue(k + "a-plain", "DisplayName", reg::kRegSz, "Plain");
  SetRegValue(k + "b-full", "DisplayName", reg::kRegSz, "Full");
  SetRegValue(k + "b-full", "DisplayVersion", reg::kRegSz, "1.2");
  SetRegValue(k + "b-full", "InstallLocation", reg::kRegSz, "/opt/full");
  SetRegValue(k + "b-full", "Publisher", reg::kRegSz, "Pub");
  SetRegValue(k + "b-full", "ParentDisplayName", reg::kRegSz, "Parent");
  SetRegValue(k + "b-full", "ReleaseType", reg::kRegSz, "Update");
  // The length must be given: built from the literal alone, the string would end at the first zero
  // byte and be empty. A SystemComponent of 0 keeps the program in the list, and the 1 below,
  // stored low byte first, hides it.
  SetRegValue(k + "b-full", "SystemComponent", reg::kRegDword, std::string("\0\0\0\0", 4));
  SetRegValue(k + "c-system", "DisplayName", reg::kRegSz, "System");
  SetRegValue(k + "c-system", "SystemComponent", reg::kRegDword, std::string("\1\0\0\0", 4));
  // A subkey without a DisplayName is left out even when it has other values, and so is the next
  // one, whose name is empty.
  SetRegValue(k + "d-nameless", "DisplayVersion", reg::kRegSz, "9");
  SetRegValue(k + "e-empty", "DisplayName", reg::kRegSz, "");
  std::string password;
  bool res = false;
  // Six fields per program, in the order name, version, location, publisher, parent and release
  // type. Missing values leave their field empty, so "Plain" is followed by five bars.
  EXPECT_EQ(core.GetInstalledSoftware("", "", password, res),
            ";Plain|||||;Full|1.2|/opt/full|Pub|Parent|Update");
  EXPECT_TRUE(res);
  // res is still true from the call before, so the check after this one proves that a failed
  // connection sets it to false.
  EXPECT_EQ(core.GetInstalledSoftware("no-such-host.invalid", "", password, res), "");
  EXPECT_FALSE(res);
}

TEST_F(HealthSoftwareTest, ClassValues) {
  UseFixtureFile(wmitest::Fixture("summary.wmi"));
  // Whether the value is unset is checked apart from its text, because an unset value and an empty
  // text both read as "".
  struct Case {
    const char* cls;
    const char* property;
    const char* text;
    bool unset;
  };
  // An empty property name asks for the whole list of the class, as with Win32_Product. An array
  // property comes back as one text with bars between its elements.
  const Case cases[] = {
      {"Win32_OperatingSystem", "OSLanguage", "1033", false},
      {"Win32_Product", "", ";zlib1g|||;bash|||", false},
      {"Win32_OperatingSystem", "NoSuchProperty", "", true},
      {"Win32_OperatingSystem", "oslanguage", "", true},  // names compare exactly here
      {"Win32_SystemEnclosure", "ChassisTypes", "10|3", false},
      {"Win32_BIOS", "SMBIOSBIOSVersion", "", true},
      {"Win32_NoSuchClass", "Name", "", true},
  };
  for (const Case& c : cases) {
    std::string password, cls = c.cls, property = c.property;
    bool res = false;
    const wmi::Value v = core.GetHostWMIValue("", "", password, res, cls, property);
    // An unknown class or property still counts as success; only the unset value shows that
    // nothing was found.
    EXPECT_TRUE(res) << c.cls;
    EXPECT_EQ(v.IsEmpty(), c.unset) << c.cls << " " << c.property;
    EXPECT_EQ(v.ToText(), c.text) << c.cls << " " << c.property;
  }
  // Without a block there is no report, not even one made of zeros.
  std::string monitor = "Monitor", edid;
  EXPECT_EQ(core.GetEDIDData(monitor, edid), "");
}

}  // namespace
