// The local provider over a fixture tree below ZENVOLTA_SYSROOT.

#include <gtest/gtest.h>
#include <utmp.h>

#include <cstring>

#include "platform/wmi/LocalClasses.h"
#include "platform/wmi/LocalProvider.h"
#include "platform/wmi/LocalSmart.h"
#include "tests/common/smbios/SMBiosFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds a small imitation of a Linux root directory in a temporary folder and checks what the
// provider reports from it, class by class. The fixture writes proc, sys, etc and utmp files first
// and then sets ZENVOLTA_SYSROOT to that folder; the tests ask for instances through one helper
// that also checks the result code. Some tests add files to the tree before their first query.
// Expected values are converted forms of the file contents, so a changed fixture line usually
// needs a changed expectation. The last two tests bypass the tree and feed text or table bytes
// straight to the parsing functions.
void Put(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  testsupport::WriteFile(file, bytes);
}

// Returns the raw bytes of one utmp structure, so records joined with + form a valid utmp file for
// the platform the test was built on.
std::string UtmpRecord(short type, const char* user, const char* line, const char* host) {
  utmp u;
  // Clears the whole structure, padding and unused fields included, so that the bytes written are
  // the same on every run and the short names below end in zeros.
  std::memset(&u, 0, sizeof u);
  u.ut_type = type;
  // strncpy writes no terminator when the text fills the field; the names used here are shorter
  // than their fields.
  std::strncpy(u.ut_user, user, sizeof u.ut_user);
  std::strncpy(u.ut_line, line, sizeof u.ut_line);
  std::strncpy(u.ut_host, host, sizeof u.ut_host);
  return std::string(reinterpret_cast<const char*>(&u), sizeof u);
}

class LocalProviderTest : public ::testing::Test {
 protected:
  // Lays out the tree that the tests share. The variable is set last, once the files it leads to
  // exist.
  void SetUp() override {
    const auto& r = root.path();
    std::string cpuinfo;
    // Four logical processors in two packages: i / 2 gives physical ids 0, 0, 1, 1. Code that
    // counts processor entries instead of packages would report four.
    for (int i = 0; i < 4; ++i) {
      cpuinfo +=
          "processor\t: " + std::to_string(i) +
          "\nmodel name\t: Intel(R) Xeon(TM) CPU 2.40GHz\nphysical id\t: " + std::to_string(i / 2) +
          "\ncpu MHz\t\t: 2392.001\n\n";
    }
    Put(r / "proc/cpuinfo", cpuinfo);
    // Processors 0 and 2 are the first of their packages, so each package has one processor with
    // cache files. Level 1 is 32K and level 2 is 512K for both.
    for (int cpu : {0, 2}) {
      const auto cache = r / ("sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache");
      Put(cache / "index0/level", "1\n");
      Put(cache / "index0/size", "32K\n");
      Put(cache / "index2/level", "2\n");
      Put(cache / "index2/size", "512K\n");
    }
    Put(r / "proc/sys/kernel/hostname", "pc42\n");
    Put(r / "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    Put(r / "proc/stat", "cpu  1 2 3\nbtime 1110787679\n");
    Put(r / "etc/os-release",
        "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    // The OSLanguage expectation of 1044, the Windows language id for Norwegian Bokmål, comes from
    // this line.
    Put(r / "etc/default/locale", "LANG=nb_NO.UTF-8\n");
    const auto dmi = r / "sys/class/dmi/id";
    Put(dmi / "sys_vendor", "Dell Inc.\n");
    Put(dmi / "product_name", "PowerEdge R6515\n");
    Put(dmi / "bios_vendor", "Dell Inc.\n");
    Put(dmi / "bios_version", "2.8.2\n");
    Put(dmi / "chassis_type", "23\n");
    Put(dmi / "chassis_asset_tag", "INV-0042\n");
    // The loopback has the lower ifindex, yet the adapter test expects eth0 first, so plain
    // ifindex order would not pass. The loopback also gets no device folder, unlike eth0.
    Put(r / "sys/class/net/lo/ifindex", "1\n");
    Put(r / "sys/class/net/lo/address", "00:00:00:00:00:00\n");
    Put(r / "sys/class/net/eth0/ifindex", "2\n");
    Put(r / "sys/class/net/eth0/address", "00:0c:29:ab:cd:ef\n");
    Put(r / "sys/class/net/eth0/type", "1\n");
    Put(r / "sys/class/net/eth0/operstate", "up\n");
    Put(r / "sys/class/net/eth0/device/vendor", "0x8086\n");
    Put(r / "sys/class/net/eth0/device/device", "0x100e\n");
    // Linux counts this size in sectors of 512 bytes whatever the drive uses: 312581808 * 512 =
    // 160041885696, the Size expected in the disk test.
    Put(r / "sys/block/sda/size", "312581808\n");
    Put(r / "sys/block/sda/device/model", "ST3160815AS\n");
    // A block device with a size but no device folder; it must not turn up among the disk drives.
    Put(r / "sys/block/loop0/size", "8\n");
    // Thermal files hold thousandths of a degree Celsius, so this is 45 degrees, with trip points
    // at 90 and 95.
    Put(r / "sys/class/thermal/thermal_zone0/temp", "45000\n");
    Put(r / "sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
    Put(r / "sys/class/thermal/thermal_zone0/trip_point_0_temp", "90000\n");
    Put(r / "sys/class/thermal/thermal_zone0/trip_point_1_type", "critical\n");
    Put(r / "sys/class/thermal/thermal_zone0/trip_point_1_temp", "95000\n");
    // The power button also lists the kbd handler, so the handler alone cannot mark a keyboard.
    // The keyboard test fails if this entry is counted.
    Put(r / "proc/bus/input/devices",
        "I: Bus=0011\nN: Name=\"AT Translated Set 2 keyboard\"\nH: Handlers=sysrq kbd event0 leds\n"
        "B: EV=120013\n\nN: Name=\"Power Button\"\nH: Handlers=kbd event1\nB: EV=3\n\n"
        "N: Name=\"ImExPS/2 Generic Explorer Mouse\"\nH: Handlers=mouse0 event2\nB: EV=7\n\n");
    // One run level record and three user sessions. The user anne appears twice, which makes three
    // sessions but two accounts, and ann differs from anne by one letter, so comparing by prefix
    // would merge them.
    Put(r / "var/run/utmp", UtmpRecord(RUN_LVL, "runlevel", "~", "") +
                                UtmpRecord(USER_PROCESS, "anne", "tty1", "") +
                                UtmpRecord(USER_PROCESS, "ann", "pts/0", "10.0.0.9") +
                                UtmpRecord(USER_PROCESS, "anne", "pts/1", ":0"));
    env = std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_SYSROOT", r.c_str());
  }
  // Returns the instances and reports a bad result code without stopping, because gtest's ASSERT
  // macros cannot be used in a function that returns a value. Callers therefore assert the size
  // before they index into the result.
  std::vector<wmi::Object> Of(const char* ns, const char* cls) {
    std::vector<wmi::Object> out;
    EXPECT_EQ(provider.Instances(ns, cls, &out), wmi::kOk) << cls;
    return out;
  }
  // Members are destroyed in reverse order: the provider first, then the variable's guard, then
  // the folder it refers to.
  testsupport::TempDir root;
  std::unique_ptr<testsupport::ScopedEnv> env;
  // Constructed before SetUp sets the variable, so these tests depend on the provider looking up
  // its root at query time and not in its constructor.
  wmi::LocalProvider provider;
};

TEST_F(LocalProviderTest, ProcessorsArePackages) {
  const auto cpus = Of("root\\cimv2", "Win32_Processor");
  ASSERT_EQ(cpus.size(), 2u);
  // Index 1 is the second package, which shows that its values are found through processor 2 and
  // not just for the first package.
  EXPECT_EQ(cpus[1].Get("Name").ToText(), "Intel(R) Xeon(TM) CPU 2.40GHz");
  // The fraction is dropped from the cpuinfo value: 2392.001 becomes 2392.
  EXPECT_EQ(cpus[1].Get("CurrentClockSpeed").integer(), 2392);
  EXPECT_EQ(cpus[1].Get("L2CacheSize").integer(), 512);
  EXPECT_EQ(cpus[1].Get("DeviceID").ToText(), "CPU1");
  // Namespace and class are spelled in another case here than above; both spellings have to work.
  const auto systems = Of("root\\CIMV2", "win32_computersystem");
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(systems[0].Get("NumberOfProcessors").integer(), 2);
  // The host name file holds pc42; the computer name is given in capitals, as it is in the object
  // paths of the logon test.
  EXPECT_EQ(systems[0].Get("Name").ToText(), "PC42");
  EXPECT_EQ(systems[0].Get("Manufacturer").ToText(), "Dell Inc.");
  EXPECT_EQ(systems[0].Get("Model").ToText(), "PowerEdge R6515");
}

TEST_F(LocalProviderTest, SystemFirmwareAndEnclosure) {
  const auto os = Of("root\\cimv2", "Win32_OperatingSystem");
  ASSERT_EQ(os.size(), 1u);
  EXPECT_EQ(os[0].Get("Caption").ToText(), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(os[0].Get("OSLanguage").integer(), 1044);
  EXPECT_EQ(os[0].Get("Version").ToText(), "6.1.0-18-amd64");
  // A CIM date and time is 25 characters: 14 digits, a dot, 6 digits of microseconds, a sign and 3
  // digits of offset. Only the length is checked.
  EXPECT_EQ(os[0].Get("LastBootUpTime").ToText().size(), 25u);
  const auto bios = Of("root\\cimv2", "Win32_BIOS");
  ASSERT_EQ(bios.size(), 1u);
  EXPECT_EQ(bios[0].Get("SMBIOSBIOSVersion").ToText(), "2.8.2");
  // Version is put together from bios_vendor and bios_version with " - " between them, while
  // SMBIOSBIOSVersion is the bare version.
  EXPECT_EQ(bios[0].Get("Version").ToText(), "Dell Inc. - 2.8.2");
  EXPECT_TRUE(bios[0].Get("SerialNumber").IsNull());  // root's file, absent here
  const auto enclosure = Of("root\\cimv2", "Win32_SystemEnclosure");
  ASSERT_EQ(enclosure.size(), 1u);
  EXPECT_EQ(enclosure[0].Get("ChassisTypes").ToText(), "23");
  EXPECT_EQ(enclosure[0].Get("SMBIOSAssetTag").ToText(), "INV-0042");
}

TEST_F(LocalProviderTest, AdaptersDisksAndInput) {
  const auto nics = Of("root\\cimv2", "Win32_NetworkAdapter");
  ASSERT_EQ(nics.size(), 2u);
  EXPECT_EQ(nics[0].Get("NetConnectionID").ToText(), "eth0");
  EXPECT_EQ(nics[0].Get("MACAddress").ToText(), "00:0C:29:AB:CD:EF");
  // Checks only that a manufacturer is present, so the test doesn't depend on which name is found
  // for the vendor id.
  EXPECT_TRUE(nics[0].Has("Manufacturer"));
  // The operstate "up" maps to 2, which is Connected in this property.
  EXPECT_EQ(nics[0].Get("NetConnectionStatus").integer(), 2);
  EXPECT_FALSE(nics[1].Has("Manufacturer"));  // the loopback is software
  // The loopback's address file exists but is all zeros; such an address is left out instead of
  // being reported.
  EXPECT_FALSE(nics[1].Has("MACAddress"));

  const auto disks = Of("root\\cimv2", "Win32_DiskDrive");
  ASSERT_EQ(disks.size(), 1u);
  EXPECT_EQ(disks[0].Get("Caption").ToText(), "ST3160815AS");
  EXPECT_EQ(disks[0].Get("Size").ToText(), "160041885696");
  // In C++ escapes; the value itself is two backslashes, a dot, one backslash and the drive name.
  EXPECT_EQ(disks[0].Get("DeviceID").ToText(), "\\\\.\\PHYSICALDRIVE0");

  const auto keyboards = Of("root\\cimv2", "Win32_Keyboard");
  ASSERT_EQ(keyboards.size(), 1u);
  EXPECT_EQ(keyboards[0].Get("Description").ToText(), "AT Translated Set 2 keyboard");
  const auto mice = Of("root\\cimv2", "Win32_PointingDevice");
  ASSERT_EQ(mice.size(), 1u);
  EXPECT_EQ(mice[0].Get("Name").ToText(), "ImExPS/2 Generic Explorer Mouse");
}

TEST_F(LocalProviderTest, LoggedOnUsersFromUtmp) {
  const auto accounts = Of("root\\cimv2", "Win32_Account");
  // Accounts are distinct user names, sessions are records: anne's two logins share one account,
  // and the run level record adds neither.
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].Get("Name").ToText(), "anne");
  EXPECT_EQ(accounts[0].Get("SIDType").integer(), 1);
  const auto sessions = Of("root\\cimv2", "Win32_LogonSession");
  ASSERT_EQ(sessions.size(), 3u);
  // 2 is an interactive logon and 10 a remote interactive one. The second record has a remote host
  // in ut_host and becomes 10; the first has an empty host and stays 2.
  EXPECT_EQ(sessions[0].Get("LogonType").integer(), 2);
  EXPECT_EQ(sessions[1].Get("LogonType").integer(), 10);
  EXPECT_EQ(sessions[2].Get("LogonType").integer(), 2);  // an X display is local
  const auto links = Of("root\\cimv2", "Win32_LoggedOnUser");
  ASSERT_EQ(links.size(), 3u);
  // Links follow the order of the sessions, so index 1 belongs to ann. The Antecedent is a full
  // object path with the capitalised computer name as both server and domain.
  EXPECT_EQ(links[1].Get("Antecedent").ToText(),
            "\\\\PC42\\root\\cimv2:Win32_Account.Domain=\"PC42\",Name=\"ann\"");
}

TEST_F(LocalProviderTest, ThermalZonesWithoutConstants) {
  const auto zones = Of("root\\WMI", "MSAcpi_ThermalZoneTemperature");
  ASSERT_EQ(zones.size(), 1u);
  // The unit is tenths of a kelvin: 45 degrees is 318.15 K, or 3181.5 tenths, expected as 3182.
  // The trip points round the same way, 90 to 3632 and 95 to 3682.
  EXPECT_EQ(zones[0].Get("CurrentTemperature").integer(), 3182);
  EXPECT_EQ(zones[0].Get("PassiveTripPoint").integer(), 3632);
  EXPECT_EQ(zones[0].Get("CriticalTripPoint").integer(), 3682);
  EXPECT_TRUE(zones[0].Get("ThermalConstant1").IsNull());
  // Not root, or not the real root: no SMART readings.
  EXPECT_TRUE(Of("root\\WMI", "MSStorageDriver_FailurePredictStatus").empty());
}

// The further categories of a class browser, each from its own files of the tree.
TEST_F(LocalProviderTest, FurtherCategories) {
  const auto& r = root.path();
  const auto dmi = r / "sys/class/dmi/id";
  Put(dmi / "board_vendor", "Dell Inc.\n");
  Put(dmi / "board_name", "0KR8W3\n");
  Put(dmi / "product_uuid", "4c4c4544-0042\n");
  Put(r / "sys/class/power_supply/AC/type", "Mains\n");
  Put(r / "sys/class/power_supply/BAT0/type", "Battery\n");
  Put(r / "sys/class/power_supply/BAT0/status", "Charging\n");
  Put(r / "sys/class/power_supply/BAT0/capacity", "87\n");
  Put(r / "sys/class/power_supply/BAT0/model_name", "DELL 7FHHV\n");
  // In microwatt-hours; DesignCapacity is in milliwatt-hours, hence 97000 below.
  Put(r / "sys/class/power_supply/BAT0/energy_full_design", "97000000\n");
  Put(r / "sys/block/sda/sda1/partition", "1\n");
  // Sectors again: 2048 * 512 = 1048576, the StartingOffset expected below. The second partition
  // starts where this one ends, 2048 + 1048576 = 1050624.
  Put(r / "sys/block/sda/sda1/start", "2048\n");
  Put(r / "sys/block/sda/sda1/size", "1048576\n");
  Put(r / "sys/block/sda/sda2/partition", "2\n");
  Put(r / "sys/block/sda/sda2/start", "1050624\n");
  Put(r / "sys/block/sda/sda2/size", "311531184\n");
  Put(r / "sys/block/sda/device/vendor", "ATA\n");  // makes device/ a folder with entries
  // A comment line, a quoted value and a bare one: two variables are expected, with the quotes
  // removed.
  Put(r / "etc/environment", "# set at login\nPATH=\"/usr/bin:/bin\"\nLANG=nb_NO.UTF-8\n");
  Put(r / "proc/4242/comm", "lumitax\n");
  // The name in parentheses holds a space, so splitting the line at blanks would take S for the
  // parent's id. The parent, 17, has to be read after the closing parenthesis.
  Put(r / "proc/4242/stat", "4242 (lumi tax) S 17 4242 4242 0 -1\n");
  // The length is given because the text has zero bytes in it and would otherwise end at the
  // first: 18 + 1 + 10 + 1 = 30. The inner zero becomes a space in CommandLine, and the last one
  // must leave no blank at the end.
  Put(r / "proc/4242/cmdline", std::string("/opt/agent/lumitax\0/tmp/share\0", 30));
  std::filesystem::create_directories(r / "sys/class/pci_bus/0000:02");

  // A row expecting no instances must have a null property, since the loop reads the first
  // instance whenever a property is named.
  struct Case {
    const char* cls;
    std::size_t count;
    const char* property;  // of the first instance
    const char* text;
  };
  const Case cases[] = {
      {"Win32_BaseBoard", 1, "Product", "0KR8W3"},
      {"Win32_ComputerSystemProduct", 1, "UUID", "4c4c4544-0042"},
      {"Win32_ComputerSystemProduct", 1, "Name", "PowerEdge R6515"},
      {"Win32_CacheMemory", 2, "Purpose", "L1 Cache"},
      {"Win32_CacheMemory", 2, "InstalledSize", "32"},
      {"Win32_Battery", 1, "BatteryStatus", "6"},
      {"Win32_Battery", 1, "EstimatedChargeRemaining", "87"},
      {"Win32_PortableBattery", 1, "DesignCapacity", "97000"},
      {"Win32_DiskPartition", 2, "DeviceID", "Disk #0, Partition #0"},
      {"Win32_DiskPartition", 2, "StartingOffset", "1048576"},
      {"Win32_Environment", 2, "VariableValue", "/usr/bin:/bin"},
      {"Win32_Environment", 2, "UserName", "<SYSTEM>"},
      {"Win32_Process", 1, "CommandLine", "/opt/agent/lumitax /tmp/share"},
      {"Win32_Process", 1, "ParentProcessId", "17"},
      {"Win32_Process", 1, "Name", "lumitax"},
      {"Win32_Bus", 1, "DeviceID", "PCI_BUS_2"},
      {"Win32_NetworkAdapterConfiguration", 2, "MACAddress", "00:0C:29:AB:CD:EF"},
      {"Win32_SystemSlot", 0, nullptr, nullptr},  // no table readable
      {"Win32_Service", 0, nullptr, nullptr},
      {"Win32_ParallelPort", 0, nullptr, nullptr},
  };
  // Several rows may name the same class to check further properties; each row queries afresh. A
  // wrong count ends the test, which keeps found[0] within bounds.
  for (const Case& c : cases) {
    const auto found = Of("root\\cimv2", c.cls);
    ASSERT_EQ(found.size(), c.count) << c.cls;
    if (c.property) {
      EXPECT_EQ(found[0].Get(c.property).ToText(), c.text) << c.cls;
    }
  }
  // Four cache folders exist, two for each package, but two instances are expected, one per level
  // with level 1 first.
  EXPECT_EQ(Of("root\\cimv2", "Win32_CacheMemory")[1].Get("Purpose").ToText(), "L2 Cache");
  EXPECT_EQ(Of("root\\cimv2", "Win32_Environment")[1].Get("Name").ToText(), "LANG");
}

TEST_F(LocalProviderTest, NamespacesAndClasses) {
  std::vector<wmi::Object> out;
  EXPECT_EQ(provider.Instances("root\\nowhere", "Win32_BIOS", &out), wmi::kInvalidNamespace);
  EXPECT_EQ(provider.Instances("root\\cimv2", "Win32_Nothing", &out), wmi::kInvalidClass);
  // The class exists, but in another namespace, so it is an invalid class here and not an empty
  // result.
  EXPECT_EQ(provider.Instances("root\\WMI", "Win32_BIOS", &out), wmi::kInvalidClass);
  std::vector<wmi::ClassInfo> classes;
  ASSERT_TRUE(provider.Classes("ROOT\\DEFAULT", &classes));
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes[0].name, "StdRegProv");
}

// Two results are kept apart: whether the text holds a verdict at all, and what the verdict is.
// The cases cover the overall-health and the Health Status wording of smartctl. The last one
// contains the word "failed" about opening the device, which must not be read as a failing disk.
TEST(LocalSmart, Verdicts) {
  struct Case {
    const char* output;
    bool parsed;
    bool failing;
  };
  const Case cases[] = {
      {"=== START OF READ SMART DATA SECTION ===\n"
       "SMART overall-health self-assessment test result: PASSED\n",
       true, false},
      {"SMART overall-health self-assessment test result: FAILED!\n"
       "Drive failure expected in less than 24 hours. SAVE ALL DATA.\n",
       true, true},
      {"SMART Health Status: OK\n", true, false},
      {"SMART Health Status: FIRMWARE IMPENDING FAILURE\n", true, true},
      {"Smartctl open device: /dev/sda failed: Permission denied\n", false, false},
  };
  for (const Case& c : cases) {
    // Reset for each case so that a verdict can't carry over from the one before. It is compared
    // only where a verdict was parsed.
    bool failing = false;
    EXPECT_EQ(wmi::local::ParseSmartHealth(c.output, &failing), c.parsed) << c.output;
    if (c.parsed) {
      EXPECT_EQ(failing, c.failing) << c.output;
    }
  }
}

// The memory devices agree with dmidecode reading the same table.
TEST(LocalSmbios, PhysicalMemoryMatchesDmidecode) {
  smbiosfixture::Table t;
  std::string error;
  // Structure types are in hex, so 11 is type 17, a memory device. The size word is in megabytes:
  // w0100 is 256 and w0000 an empty socket. w7FFF means that the size is in the extended field at
  // the end, where d00004000 is 16384.
  ASSERT_TRUE(t.Parse(R"(version 2.7
11: w1000 wFFFE w0040 w0040 w0100 09 00 01 02 18 w0080 w0640 03 04 05 06 00 w0000 w0000 | "DIMM 1" "BANK 0" "Samsung" "S123" "T1" "P1"
11: w1000 wFFFE w0040 w0040 w0000 09 00 01 02 18 w0080 w0000 00 00 00 00 00 | "DIMM 2" "BANK 1"
11: w1000 wFFFE w0040 w0040 w7FFF 09 00 01 02 18 w0080 w0640 00 00 00 00 00 d00004000 | "DIMM 3" "BANK 2"
)",
                      &error))
      << error;
  std::vector<wmi::Object> modules;
  wmi::local::PhysicalMemoryOf(t.Bytes(), &modules);
  ASSERT_EQ(modules.size(), 2u);  // the empty socket is left out
  // Capacity is in bytes, and a shift by 20 turns megabytes into bytes: 256 becomes 268435456.
  EXPECT_EQ(modules[0].Get("Capacity").ToText(), std::to_string(256ull << 20));
  EXPECT_EQ(modules[0].Get("DeviceLocator").ToText(), "DIMM 1");
  EXPECT_EQ(modules[1].Get("Capacity").ToText(), std::to_string(16384ull << 20));

  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "dump.bin", t.Dump());
  int status = 0;
  const std::string out = testsupport::RunCommand(
      "dmidecode -q -t 17 --from-dump " + (dir / "dump.bin").string() + " 2>/dev/null", &status);
  // The checks above have already run and still count; without dmidecode only the comparison is
  // skipped.
  if (status != 0 || out.empty()) GTEST_SKIP() << "dmidecode is not available";
  EXPECT_NE(out.find("Size: 256 MB"), std::string::npos) << out;
  EXPECT_NE(out.find("Size: 16 GB"), std::string::npos) << out;
  EXPECT_NE(out.find("Locator: DIMM 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Locator: DIMM 3"), std::string::npos) << out;
  // dmidecode lists the empty socket, whereas PhysicalMemoryOf drops it.
  EXPECT_NE(out.find("No Module Installed"), std::string::npos) << out;
}

}  // namespace
