// Folder runs of the built agent over the fixture trees and over this machine, with the device
// members of the unit record set beside what the machine's own tools report. The WMI part is
// off, so that the members hold the device steps' own texts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "common/dat/DatFile.h"
#include "common/dat/UnitRecord.h"
#include "platform/registry/Registry.h"
#include "tests/platform/sysinfo/Lspci.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Members = std::map<std::string, std::string>;

// Makes one shell word of the text. A quote inside closes the word, adds an escaped quote and
// opens it again, so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Gives an empty string when the file cannot be opened or is empty.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Gives each test its own agent copy, share, runtime folder and registry. Command builds the shell
// line, and RunAgent runs it and turns the record left in the share into a map from member name to
// text, which the tests compare with fixture values, other tools or a second run.
class DeviceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& d : {agent, share, run, registry}) fs::create_directories(d);
    // The agent takes the share's LUMITAX.INI over into its own folder, so it runs from a copy and
    // leaves the build folder as it was.
    fs::copy_file(testsupport::BinaryDir() / "dist/agent/lumitax", agent / "lumitax");
    testsupport::WriteFile(share / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\nWMIAgent=0\r\n");
    fs::permissions(run, fs::perms::owner_all);
  }

  // The agent's command line in a clean environment; env adds "NAME=value" words, and outer
  // values named in pass are handed on from the shell that runs it.
  std::string Command(const std::string& env = "", const std::string& pass = "") const {
    // env -i drops the whole outer environment, so a variable set on the developer's machine
    // reaches the agent only if it is named here.
    std::string c = "env -i";
    for (std::istringstream names(pass); !names.eof();) {
      std::string n;
      names >> n;
      // The value is left for the shell to fill in when the command runs: "DISPLAY" adds
      // DISPLAY="$DISPLAY". An empty name, as from an empty pass, is skipped above.
      if (!n.empty()) c += " " + n + "=\"$" + n + "\"";
    }
    c += " PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C HOME=" + Quote(dir.path().string());
    c += " TEMP=" + Quote(dir.path().string()) + " TMP=" + Quote(dir.path().string());
    c += " XDG_RUNTIME_DIR=" + Quote(run.string());
    c += " ZENVOLTA_REGISTRY_DIR=" + Quote(registry.string()) + " " + env;
    return c + " " + Quote((agent / "lumitax").string()) + " " + Quote(share.string());
  }

  // Runs a command that runs the agent once and reads the unit record it left in the share.
  Members RunAgent(const std::string& command) {
    // Old records go first, so that what is read below comes from this run even when a test runs
    // the agent twice.
    for (const auto& e : fs::directory_iterator(share))
      if (e.path().extension() == ".DAT") fs::remove(e.path());
    int status = -1;
    const std::string out = testsupport::RunCommand(command + " 2>&1", &status);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    Members m;
    for (const auto& e : fs::directory_iterator(share)) {
      if (e.path().extension() != ".DAT") continue;
      dat::UnitRecord r;
      EXPECT_TRUE(dat::ReadDatFile(e.path(), &r).ok());
      for (int i = 0; i < dat::kUnitMemberCount; ++i) {
        // These two members never enter the map, so at() with their names would throw.
        if (i == dat::kSystemStatusMember || i == dat::kSNMPClientMember) continue;
        std::string text;
        dat::UnitVariantMember(r, i)->ToText(&text);
        EXPECT_EQ(text.find('\0'), std::string::npos) << dat::UnitMemberName(i);
        m[dat::UnitMemberName(i)] = text;
      }
    }
    // A run that exits with 0 but leaves no record ends up here, with the agent's output as the
    // message.
    EXPECT_FALSE(m.empty()) << out;
    return m;
  }

  // Must stay the first field: the paths below are built from it during initialisation.
  testsupport::TempDir dir;
  fs::path agent = dir / "agent", share = dir / "share", run = dir / "run", registry = dir / "reg";
};

TEST_F(DeviceRun, FixtureTreesFillTheirMembers) {
  // Each tree lists only the members it is meant to pin down; the others are not compared. A
  // leading ";" is part of the stored text.
  const std::map<std::string, Members> expected = {
      {"qemu-pc",
       {{"Lydkort", ";HDA Intel"},
        {"CDROM", "QEMU QEMU DVD-ROM 2.5+"},
        {"Tastatur", ";AT Translated Set 2 keyboard;QEMU QEMU USB Keyboard"},
        {"Mus", "QEMU QEMU USB Tablet"},
        {"USB", "Red Hat, Inc. QEMU XHCI Host Controller"},
        {"Monitor", "QEMU Monitor"},
        {"HardDisk", ";ATA QEMU HARDDISK 2.5+"},
        {"Ports", "Communications Port (ttyS0)"},
        {"Nettverkskort", "Intel Corporation 82574L Gigabit Network Connection"},
        {"Pixel", "1280x800, Millions of color (32-biters)"},
        {"Display", "Vendor 1234 Device 1111"},
        {"VGAMem", ""},
        {"MEM", "1982 MB"},
        {"Disk", ";C: (ext4)   19.5 GB /14.2 GB Free"}}},
      {"procfs-snapshot",
       {{"Display", "Advanced Micro Devices, Inc. [AMD/ATI] Vega 10 XL/XT [Radeon RX Vega 56/64]"},
        {"VGAChip", "Vega 10 XL/XT [Radeon RX Vega 56/64]"},
        {"VGAMem", "8176MB"},
        {"HardDisk", ";Samsung SSD 970 PRO 512GB 1B2QEXP7"},
        {"Lydkort", "Nei"},
        {"CDROM", "No"},
        {"Pixel", ""}}},
      {"this-pc",
       {{"Nettverkskort", "Red Hat, Inc. Virtio 1.0 network device"},
        {"HardDisk", ";Virtio 1.0 block device"},
        {"Ports", "Communications Port (ttyS0)"},
        {"System", "Intel Corporation Device 0d57"},
        {"Display", "Not availible"},
        {"Lydkort", "Nei"}}},
  };
  for (const auto& [tree, members] : expected) {
    SCOPED_TRACE(tree);
    const fs::path root = testsupport::SourceDir() / "tests/platform/sysinfo/fixtures" / tree;
    // ZENVOLTA_SYSROOT makes the agent read the fixture tree in place of this machine's own system
    // files.
    const Members got = RunAgent(Command("ZENVOLTA_SYSROOT=" + Quote(root.string())));
    for (const auto& [name, text] : members) EXPECT_EQ(got.at(name), text) << name;
  }
}

// The lspci slot ("00:02.0") of the PCI device above a sysfs folder.
std::string PciSlotAbove(const fs::path& sysfs) {
  std::error_code ec;
  std::string slot;
  // canonical resolves the sysfs links into the full device path. If that fails the path is empty,
  // the loop does not run and the slot stays empty, which no lspci entry matches.
  for (const auto& part : fs::canonical(sysfs, ec)) {
    const std::string p = part.string();
    // Picks parts shaped like "0000:00:02.0" and cuts the domain, leaving "00:02.0". The last
    // match wins, so a card behind a bridge gives its own slot and not the bridge's.
    if (p.size() == 12 && p[4] == ':' && p[7] == ':' && p[10] == '.') slot = p.substr(5);
  }
  return slot;
}

TEST_F(DeviceRun, ThisMachineBesideItsOwnTools) {
  const Members m = RunAgent(Command());

  long long memKb = 0;
  std::sscanf(testsupport::RunCommand("grep '^MemTotal:' /proc/meminfo").c_str(), "MemTotal: %lld",
              &memKb);
  // Whole megabytes, rounded down: a MemTotal of 2029568 kB gives "1982", and "1982 MB" in MEM.
  EXPECT_EQ(m.at("MemoryTotal"), std::to_string(memKb / 1024));
  EXPECT_EQ(m.at("MEM"), std::to_string(memKb / 1024) + " MB");

  // The dump tool prints every member on a line of its own.
  fs::path file;
  for (const auto& e : fs::directory_iterator(share))
    if (e.path().extension() == ".DAT") file = e.path();
  const std::string dump = testsupport::RunCommand(
      Quote((testsupport::BinaryDir() / "tests/common/dat/lt_datdump").string()) + " " +
      Quote(file.string()));
  EXPECT_NE(dump.find("\nMEM\t" + m.at("MEM") + "\n"), std::string::npos) << dump;
  // SystemStatus is left out of RunAgent's map, so the dump is the place where it is checked.
  EXPECT_NE(dump.find("\nSystemStatus\t0\n"), std::string::npos) << dump;
  // The exact count also shows that no member's text brings a line break of its own.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), dat::kUnitMemberCount);

  // C: is "/", with stat -f's blocks; the free figure may move while the test runs.
  unsigned long long blocks = 0, freeBlocks = 0, size = 0;
  // %S is the unit that %b and %f are counted in; %s, the transfer size, can differ and would give
  // wrong totals.
  ASSERT_EQ(std::sscanf(testsupport::RunCommand("stat -f -c '%b %f %S' /").c_str(),
                        "%llu %llu %llu", &blocks, &freeBlocks, &size),
            3);
  const std::string& disk = m.at("Disk");
  ASSERT_EQ(disk.rfind(";C: (", 0), 0u) << disk;
  double total = 0, free = 0;
  char totalUnit[4] = {}, freeUnit[4] = {};
  const std::size_t figures = disk.find(")   ");
  ASSERT_NE(figures, std::string::npos) << disk;
  // The marker found above is four characters long, so the scan starts at the first figure. "19.5
  // GB /14.2 GB Free" gives 19.5, "GB", 14.2 and "GB".
  ASSERT_EQ(std::sscanf(disk.c_str() + figures + 4, "%lf %2s /%lf %2s", &total, totalUnit, &free,
                        freeUnit),
            4)
      << disk;
  // Uses the unit the agent chose and the divisors its figures follow, which are neither powers of
  // 1000 nor of 1024: 19.5 GB stands for 20962500000 bytes. A unit other than "GB" is taken as
  // megabytes.
  auto scaled = [](double bytes, const std::string& unit) {
    return unit == "GB" ? bytes / 1075000000.0 : bytes / 1075000.0;
  };
  // The size of the file system holds still, so the margin only has to cover a figure rounded to
  // two decimals, which is off by at most 0.005.
  EXPECT_NEAR(total, scaled(static_cast<double>(blocks * size), totalUnit), 0.006) << disk;
  EXPECT_NEAR(free, scaled(static_cast<double>(freeBlocks * size), freeUnit), 0.5) << disk;

  // From here to the frame buffer check only a missing device is tested, because its text is then
  // fixed. A device that is present has a name that depends on the machine.
  bool optical = false;
  std::error_code ec;
  for (fs::directory_iterator it("/sys/block", ec), end; !ec && it != end; it.increment(ec))
    optical = optical || it->path().filename().string().rfind("sr", 0) == 0;
  if (!optical) {
    EXPECT_EQ(m.at("CDROM"), "No");
  }
  const std::string pcm = testsupport::RunCommand("cat /proc/asound/pcm 2>/dev/null");
  if (pcm.find(": playback ") == std::string::npos) {
    EXPECT_EQ(m.at("Lydkort"), "Nei");
  }
  if (!fs::exists("/sys/class/drm/card0")) {
    EXPECT_EQ(m.at("Display"), "Not availible");
  }
  if (!fs::exists("/sys/class/graphics/fb0")) {
    EXPECT_EQ(m.at("Pixel"), "");
  }

  // Each real UART; one port has no ";" before it.
  std::vector<std::string> ports;
  for (int n = 0; n < 64; ++n) {
    const fs::path type = "/sys/class/tty/ttyS" + std::to_string(n) + "/type";
    // The kernel reports type 0 for a ttyS entry with no UART behind it, and such entries exist on
    // many machines.
    if (fs::exists(type) && FirstLine(type) != "0")
      ports.push_back("Communications Port (ttyS" + std::to_string(n) + ")");
  }
  std::string expectedPorts;
  // Two ports give ";Communications Port (ttyS0);Communications Port (ttyS1)", and no port gives
  // an empty text.
  for (const auto& p : ports) expectedPorts += (ports.size() > 1 ? ";" : "") + p;
  EXPECT_EQ(m.at("Ports"), expectedPorts);

  // The skip leaves the test here, but the checks above have already run and a failure among them
  // still counts.
  if (!fs::exists("/usr/bin/lspci")) GTEST_SKIP() << "lspci is not installed";
  std::map<std::string, testsupport::LspciDevice> lspci;
  for (const auto& d : testsupport::LspciDevices()) lspci[d.slot] = d;
  for (const auto& [slot, d] : lspci) {
    const std::string name = d.vendor + " " + d.device;
    SCOPED_TRACE(slot + " " + d.classCode + " " + name);
    // Only the first two digits, the PCI base class, are compared: 01 is mass storage, and 05, 06
    // and 08 below are memory controllers, bridges and system peripherals. The members can hold
    // several devices, hence the search for a part of the text.
    if (d.classCode.rfind("01", 0) == 0) {
      EXPECT_NE(m.at("HDC").find(name), std::string::npos);
    }
    for (const char* system : {"05", "06", "08"})
      if (d.classCode.rfind(system, 0) == 0) {
        EXPECT_NE(m.at("System").find(name), std::string::npos);
      }
  }
  for (fs::directory_iterator it("/sys/class/net", ec), end; !ec && it != end; it.increment(ec)) {
    // A card on USB is named by the USB list, not by lspci.
    std::error_code linkEc;
    // An interface without a device link, such as lo, gives an empty path here; it passes this
    // test, gets an empty slot below and is not compared.
    if (fs::canonical(it->path() / "device", linkEc).string().find("/usb") != std::string::npos)
      continue;
    const auto found = lspci.find(PciSlotAbove(it->path() / "device"));
    if (found != lspci.end()) {
      EXPECT_NE(m.at("Nettverkskort").find(found->second.vendor + " " + found->second.device),
                std::string::npos);
    }
  }
  for (fs::directory_iterator it("/sys/block", ec), end; !ec && it != end; it.increment(ec)) {
    // Virtio disks are the ones named vd, as in vda; the other block devices are not compared
    // here.
    if (it->path().filename().string().rfind("vd", 0) != 0) continue;
    const auto found = lspci.find(PciSlotAbove(it->path()));
    if (found == lspci.end()) continue;
    // A virtio disk is named by its device alone, as the port driver's identifier.
    EXPECT_NE(m.at("HardDisk").find(";" + found->second.device), std::string::npos)
        << m.at("HardDisk");
  }
}

TEST_F(DeviceRun, ScreenModeOfAnXServer) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  // The depth decides the wording: 16 bits give the plain count 65536, while 24 bits are reported
  // as 32.
  const std::pair<int, const char*> cases[] = {
      {24, "1280x1024, Millions of color (32-biters)"},
      {16, "1280x1024, 65536"},
  };
  for (const auto& [depth, expected] : cases) {
    // The agent's command is quoted as a whole, so "$DISPLAY" and "$XAUTHORITY" stay unexpanded
    // until the inner sh runs under the display script. Expanded earlier, they would hold the
    // values from outside that display.
    const std::string command = "sh " + Quote(testsupport::OwnDisplayScript().string()) +
                                " 1280x1024x" + std::to_string(depth) + " sh -c " +
                                Quote(Command("", "DISPLAY XAUTHORITY"));
    EXPECT_EQ(RunAgent(command).at("Pixel"), expected) << depth;
  }
}

// An account other than root reads the machine root through the read-only fallback and the
// serial ports from sysfs: the device members come out as root's do.
TEST_F(DeviceRun, NonRootReadsFallBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the agent as another account";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is not installed";
  // A value of root's machine root that only the read-only open reaches for another account.
  {
    // Points this process at the registry folder the agent will use. The key and the registry are
    // closed before the block ends, and so before the agent opens the same folder.
    testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", registry.c_str());
    reg::HKey key = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0,
                                  reg::kKeyAllAccess, &key, &disposition),
              0);
    // The length is given because the stored text includes its closing NUL: four letters and the
    // NUL make 5 bytes. Without it the string would stop at "COM1".
    const std::string com1("COM1\0", 5);
    ASSERT_EQ(reg::RegSetValueEx(key, "Serial0", reg::kRegSz,
                                 reinterpret_cast<const std::uint8_t*>(com1.data()), 5),
              0);
    reg::RegCloseKey(key);
    reg::CloseRegistry();
  }
  const Members asRoot = RunAgent(Command());
  // Shows that root's run did read the value written above; otherwise two runs that both missed it
  // would compare as equal.
  EXPECT_EQ(asRoot.at("Ports").rfind(", COM1", 0), 0u) << asRoot.at("Ports");
  // The other account's own runtime folder: root's holds root's instance lock.
  run = dir / "run-nobody";
  fs::create_directories(run);
  // The other account has to pass through the test's folder to reach the agent, the registry and
  // the share.
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(share, fs::perms::all);
  for (const fs::path& d : {share, run}) ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0);
  // Command reads the run field when it is called, so this line already names the new runtime
  // folder. Clearing the groups keeps root's supplementary groups from granting access that the
  // account itself lacks.
  const Members asNobody =
      RunAgent("setpriv --reuid=65534 --regid=65534 --clear-groups " + Command());
  for (const char* name : {"MEM", "CDROM", "Lydkort", "Nettverkskort", "Display", "HDC", "HardDisk",
                           "Ports", "System", "Tastatur", "Mus", "Monitor", "USB"})
    EXPECT_EQ(asNobody.at(name), asRoot.at(name)) << name;
  // Only the start is compared, since the free space can change between the two runs.
  EXPECT_EQ(asNobody.at("Disk").substr(0, 5), ";C: (");
}

}  // namespace
