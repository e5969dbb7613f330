// The test tool lt_wmi against this PC's own files and commands, and against a fixture tree
// whose SMBIOS table dmidecode reads from the same dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "tests/common/smbios/SMBiosFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the lt_wmi program as a child process, turns its printed output back into blocks of a class
// name and its properties, and compares them with other sources. The first test takes this
// machine's cpuinfo, df and os-release as reference; the second writes one SMBIOS table both as a
// fixture tree and as a dump for dmidecode; the third checks key matching on a fixture file.
// Environment variables choose the tool's data source, so they must be set before the tool is run.
struct Block {
  std::string cls;
  std::map<std::string, std::string> props;
  // Looks up without inserting, so it works on const blocks. An absent property gives "<missing>",
  // which keeps it apart from an empty value and shows up in a failure message.
  std::string operator[](const std::string& name) const {
    auto it = props.find(name);
    return it == props.end() ? std::string("<missing>") : it->second;
  }
};

// Wraps an argument in single quotes for the shell, where backslashes, double quotes and & then
// lose their meaning. A single quote closes the string, adds an escaped quote and opens it again:
// C'X becomes 'C'\''X'.
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs lt_wmi with the arguments; the instance blocks it printed, in order.
std::vector<Block> LtWmi(const std::vector<std::string>& args, int* status = nullptr) {
  std::string command = LT_WMI;
  for (const std::string& a : args) command += " " + Quote(a);
  int rc = 0;
  std::istringstream out(testsupport::RunCommand(command + " 2>/dev/null", &rc));
  // The exit status goes only to callers that ask for it; for the others a failed run shows up as
  // missing blocks.
  if (status) *status = rc;
  std::vector<Block> blocks;
  for (std::string line; std::getline(out, line);) {
    // A header reads [namespace:Class]. The class is what lies between the colon and the closing
    // bracket: for [root\cimv2:Hub], 16 characters with the colon at 11, that is 16 - 11 - 2 = 3
    // characters from position 12.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      blocks.push_back({line.substr(line.find(':') + 1, line.size() - line.find(':') - 2), {}});
    } else if (const std::size_t eq = line.find(" = ");
               eq != std::string::npos && !blocks.empty()) {
      // Splits at the first " = ", so a value may contain the same characters again. Property
      // lines before the first header are dropped.
      blocks.back().props[line.substr(0, eq)] = line.substr(eq + 3);
    }
  }
  return blocks;
}

std::vector<Block> Of(const std::vector<Block>& blocks, const std::string& cls) {
  std::vector<Block> out;
  std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(out),
               [&](const Block& b) { return b.cls == cls; });
  return out;
}

// Strips blanks, tabs and double quotes from both ends, which also unquotes os-release values.
// Text made of nothing else gives an empty string; without that early return the substr below
// would throw.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\"");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\"") - a + 1);
}

// Returns the value from the first line whose part before the first separator equals the key.
// Later separators stay in the value. A key that isn't there and an empty value both give an empty
// string.
std::string Field(const std::string& text, const std::string& key, char sep) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(sep);
    if (at != std::string::npos && Trim(line.substr(0, at)) == key)
      return Trim(line.substr(at + 1));
  }
  return {};
}

class LtWmiTest : public ::testing::Test {
 protected:
  // Both guards are members, so they exist before a test body starts and outlive the guards that a
  // body declares to point the tool at its own data.
  testsupport::ScopedEnv noRoot{"ZENVOLTA_SYSROOT", nullptr};
  testsupport::ScopedEnv noFixture{"ZENVOLTA_WMI_FIXTURE", nullptr};
};

TEST_F(LtWmiTest, ThisPcAgreesWithCpuinfoDfAndOsRelease) {
  int status = 0;
  const auto blocks =
      LtWmi({"Win32_Processor", "Win32_LogicalDisk", "Win32_OperatingSystem"}, &status);
  ASSERT_EQ(status, 0);

  // One processor per package, named as cpuinfo names it.
  const std::string cpuinfo = testsupport::ReadFile("/proc/cpuinfo");
  // A set, because cpuinfo repeats the physical id for every logical processor of a package.
  std::set<std::string> packages;
  std::string model;
  std::istringstream in(cpuinfo);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, colon));
    if (key == "physical id") packages.insert(Trim(line.substr(colon + 1)));
    if (key == "model name" && model.empty()) model = Trim(line.substr(colon + 1));
  }
  const auto cpus = Of(blocks, "Win32_Processor");
  // Some machines have no "physical id" lines; they still count as one processor. The name check
  // below is likewise left out when there is no "model name".
  ASSERT_EQ(cpus.size(), std::max<std::size_t>(packages.size(), 1));
  if (!model.empty()) {
    for (const Block& cpu : cpus) EXPECT_EQ(cpu["Name"], model);
  }

  // C: is "/", with df's size and nearly its free space (other programs write meanwhile).
  std::istringstream df(testsupport::RunCommand("df -B1 --output=size,used,fstype / | tail -1"));
  // The figures are in bytes, and tail has removed df's heading line.
  unsigned long long size = 0, used = 0;
  std::string fsType;
  ASSERT_TRUE(df >> size >> used >> fsType);
  const auto disks = Of(blocks, "Win32_LogicalDisk");
  ASSERT_FALSE(disks.empty());
  EXPECT_EQ(disks[0]["Name"], "C:");
  EXPECT_EQ(disks[0]["DriveType"], "3");
  EXPECT_EQ(disks[0]["FileSystem"], fsType);
  EXPECT_EQ(disks[0]["Size"], std::to_string(size));
  const double free = std::atof(disks[0]["FreeSpace"].c_str());
  // Compared with size minus used, not with df's available column, which leaves out blocks
  // reserved for root. The tolerance is 2 GB.
  EXPECT_NEAR(free, static_cast<double>(size - used), 2e9);

  const auto os = Of(blocks, "Win32_OperatingSystem");
  ASSERT_EQ(os.size(), 1u);
  EXPECT_EQ(os[0]["Caption"], Field(testsupport::ReadFile("/etc/os-release"), "PRETTY_NAME", '='));
}

TEST_F(LtWmiTest, FixtureTreeAgreesWithDmidecode) {
  smbiosfixture::Table t;
  std::string error;
  // Type 3 is the enclosure: its second byte, 0A, is chassis type 10, and the bytes after it
  // number the strings for version, serial and asset tag. Here the third memory device has its
  // 16384 MB (w4000) in the size word itself, with no extended field.
  ASSERT_TRUE(t.Parse(R"(version 2.7
3: 01 0A 02 03 04 03 03 03 02 d00000000 00 00 00 00 | "Contoso" "1.0" "CH-77" "INV-0042"
11: w1000 wFFFE w0040 w0040 w0100 09 00 01 02 18 w0080 w0640 03 04 05 06 00 | "DIMM 1" "BANK 0" "Samsung" "S123" "T1" "P1"
11: w1000 wFFFE w0040 w0040 w0000 09 00 01 02 18 w0080 w0000 00 00 00 00 00 | "DIMM 2" "BANK 1"
11: w1000 wFFFE w0040 w0040 w4000 09 00 01 02 18 w0080 w0640 00 00 00 00 00 | "DIMM 3" "BANK 2"
)",
                      &error))
      << error;
  testsupport::TempDir root;
  const auto tables = root / "sys/firmware/dmi/tables";
  std::filesystem::create_directories(tables);
  // The kernel offers the entry point and the structures as two files. The dump starts with the
  // entry point, which is 0x1F = 31 bytes long in the 2.x format, and Bytes() supplies the
  // structures.
  testsupport::WriteFile(tables / "smbios_entry_point", t.Dump().substr(0, 0x1F));
  testsupport::WriteFile(tables / "DMI", t.Bytes());
  std::filesystem::create_directories(root / "sys/block/sda/device");
  testsupport::WriteFile(root / "sys/block/sda/size", "312581808\n");
  testsupport::WriteFile(root / "sys/block/sda/device/model", "ST3160815AS\n");
  testsupport::WriteFile(root / "dump.bin", t.Dump());
  // Declared after the folder, so the variable's guard is destroyed before the folder is.
  testsupport::ScopedEnv sysroot("ZENVOLTA_SYSROOT", root.path().c_str());

  const auto blocks = LtWmi({"Win32_PhysicalMemory", "Win32_SystemEnclosure"});
  const auto modules = Of(blocks, "Win32_PhysicalMemory");
  const auto enclosures = Of(blocks, "Win32_SystemEnclosure");
  ASSERT_EQ(modules.size(), 2u);  // the empty socket is left out
  ASSERT_EQ(enclosures.size(), 1u);
  EXPECT_EQ(enclosures[0]["ChassisTypes"], "10");
  EXPECT_EQ(enclosures[0]["SMBIOSAssetTag"], "INV-0042");
  EXPECT_EQ(enclosures[0]["SerialNumber"], "CH-77");

  // The table reader's copy of the same table.
  const auto raw =
      Of(LtWmi({"-n", "root\\WMI", "MSSmBios_RawSMBiosTables"}), "MSSmBios_RawSMBiosTables");
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0]["Size"], std::to_string(t.Bytes().size()));
  EXPECT_EQ(raw[0]["SmbiosMajorVersion"] + "." + raw[0]["SmbiosMinorVersion"], "2.7");

  int status = 0;
  const std::string dmi = testsupport::RunCommand(
      "dmidecode -q -t 3 -t 17 --from-dump " + (root / "dump.bin").string() + " 2>/dev/null",
      &status);
  if (status != 0 || dmi.empty()) GTEST_SKIP() << "dmidecode is not available";
  // Field takes the first match, and memory devices also print Type, Asset Tag and Serial Number.
  // These three checks therefore rely on the enclosure standing first in the table.
  EXPECT_EQ(Field(dmi, "Type", ':'), "Notebook");
  EXPECT_EQ(Field(dmi, "Asset Tag", ':'), enclosures[0]["SMBIOSAssetTag"]);
  EXPECT_EQ(Field(dmi, "Serial Number", ':'), enclosures[0]["SerialNumber"]);
  // dmidecode's memory devices in table order, the installed ones against lt_wmi's.
  std::vector<std::pair<std::string, std::string>> devices;  // size, locator
  std::istringstream in(dmi);
  for (std::string line; std::getline(in, line);) {
    const std::string t = Trim(line);
    // Matches at the start of the line only, so "Bank Locator: " isn't taken for "Locator: ". A
    // Size line opens a device and the next Locator line completes it.
    if (t.rfind("Size: ", 0) == 0) devices.push_back({t.substr(6), ""});
    if (t.rfind("Locator: ", 0) == 0 && !devices.empty()) devices.back().second = t.substr(9);
  }
  // Done after the pairing: dropping the empty socket while reading would let its locator
  // overwrite that of DIMM 1.
  std::erase_if(devices, [](const auto& d) { return d.first == "No Module Installed"; });
  ASSERT_EQ(devices.size(), modules.size());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const unsigned long long mb = std::stoull(modules[i]["Capacity"]) >> 20;
    // dmidecode prints whole gigabytes as GB: 256 gives "256 MB", 16384 gives "16 GB".
    const std::string size =
        mb % 1024 ? std::to_string(mb) + " MB" : std::to_string(mb / 1024) + " GB";
    EXPECT_EQ(devices[i].first, size);
    EXPECT_EQ(devices[i].second, modules[i]["DeviceLocator"]);
  }

  // A key holding backslashes, by query and by path.
  const auto disk = Of(LtWmi({"-q",
                              "SELECT * FROM Win32_DiskDrive WHERE DeviceID = "
                              "'\\\\\\\\.\\\\PHYSICALDRIVE0'",
                              "-g", "Win32_DiskDrive.DeviceID=\"\\\\\\\\.\\\\PHYSICALDRIVE0\""}),
                       "Win32_DiskDrive");
  // One run gets both a query and a path, so the same disk comes back twice, the query's answer
  // first. Backslashes in the key are doubled once for C++ and once more for the query or path
  // syntax.
  ASSERT_EQ(disk.size(), 2u);
  EXPECT_EQ(disk[0]["DeviceID"], "\\\\.\\PHYSICALDRIVE0");
  EXPECT_EQ(disk[1]["Size"], "160041885696");
}

TEST_F(LtWmiTest, KeysWithBackslashAndQuoteMatchExactly) {
  testsupport::TempDir dir;
  // The two ids differ only by the single quote, so a lookup that loses the quote finds the wrong
  // entity.
  testsupport::WriteFile(dir / "host.wmi",
                         "[root\\cimv2:Win32_PnPEntity]\n"
                         "DeviceID : key = USB\\\\ROOT_HUB\\\\4&1C'X\n"
                         "Name = Hub\n"
                         "[root\\cimv2:Win32_PnPEntity]\n"
                         "DeviceID : key = USB\\\\ROOT_HUB\\\\4&1CX\n"
                         "Name = Other\n");
  testsupport::ScopedEnv fixture("ZENVOLTA_WMI_FIXTURE", (dir / "host.wmi").c_str());
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> names;
  };
  // Covers an escaped quote, another letter case, which still matches, and single backslashes in a
  // literal, which find nothing. In a path the value stands in double quotes, so its single quote
  // needs no escape, and the last case leaves out the name of the key property.
  const Case cases[] = {
      {{"-q", "SELECT * FROM Win32_PnPEntity WHERE DeviceID = 'USB\\\\ROOT_HUB\\\\4&1C\\'X'"},
       {"Hub"}},
      {{"-q", "SELECT * FROM Win32_PnPEntity WHERE DeviceID = 'usb\\\\root_hub\\\\4&1c\\'x'"},
       {"Hub"}},
      {{"-q", "SELECT * FROM Win32_PnPEntity WHERE DeviceID = 'USB\\ROOT_HUB\\4&1C\\'X'"}, {}},
      {{"-g", "Win32_PnPEntity.DeviceID=\"USB\\\\ROOT_HUB\\\\4&1C'X\""}, {"Hub"}},
      {{"-g", "Win32_PnPEntity=\"USB\\\\ROOT_HUB\\\\4&1CX\""}, {"Other"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    // The exit status isn't looked at, so an empty list stands for a refused query as well as for
    // one without matches.
    for (const Block& b : LtWmi(c.args)) names.push_back(b["Name"]);
    EXPECT_EQ(names, c.names) << c.args[1];
  }
}

}  // namespace
