// The device views and the hardware facts under them, on the fixture trees of a QEMU PC and of
// the procfs snapshot, and the names beside lspci on this machine.

#include "platform/sysinfo/DeviceRegistry.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/sysinfo/HardwareFacts.h"
#include "platform/sysinfo/HardwareIds.h"
#include "tests/platform/sysinfo/Lspci.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using Value = reg::RegistryProvider::Value;

// Checks the registry-shaped device views and the hardware readers under them against known file
// trees. A test points ZENVOLTA_SYSROOT at a stored fixture or at a temporary tree filled through
// Put, and keeps that ScopedEnv alive while it calls sysinfo; the comparison with lspci passes
// null instead. ValueOf turns the typed values of a view into text, so strings and numbers are
// compared alike. Several checks follow a value from one view into the next, since the views must
// agree on their keys.
std::string Tree(const char* name) {
  return (testsupport::SourceDir() / "tests/platform/sysinfo/fixtures" / name).string();
}

// The value of a view's key by name: a text without its NUL, a number in decimal; "(none)"
// when the key has no such value.
std::string ValueOf(const reg::RegistryProvider& view, std::string_view key,
                    std::string_view name) {
  // The first value with exactly this name decides; case counts here.
  for (const Value& v : view.Values(key)) {
    if (v.name != name) continue;
    if (v.type == reg::kRegDword) {
      std::uint32_t n = 0;
      // The four bytes are stored lowest first, so the loop starts at the highest. Bytes F0 1F 00
      // 00 give 0x1F * 256 + 0xF0 = 8176. The cast keeps bytes from 0x80 up from turning negative
      // where char is signed.
      for (int i = 3; i >= 0; --i) n = n * 256 + static_cast<unsigned char>(v.data[i]);
      return std::to_string(n);
    }
    // The terminator is part of the stored data, so a text of five characters has size six. EXPECT
    // is used because an ASSERT cannot return from a function that yields a string.
    EXPECT_EQ(v.data.back(), '\0') << name;
    return v.data.substr(0, v.data.size() - 1);
  }
  return "(none)";
}

using Names = std::vector<std::string>;

// Makes the parent directories first, so a test can name a deep path such as proc/asound/pcm in a
// tree that is still empty.
void Put(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  testsupport::WriteFile(file, text);
}

TEST(DeviceViews, QemuPc) {
  ScopedEnv root("ZENVOLTA_SYSROOT", Tree("qemu-pc").c_str());

  const auto wave = sysinfo::Drivers32Provider();
  // The text found under Wave is also the name of a value in the DriversDesc view, which is how a
  // reader gets from the device to its description.
  EXPECT_EQ(ValueOf(*wave, "", "Wave"), "Intel");
  EXPECT_EQ(ValueOf(*wave, "", "Wave1"), "(none)");
  EXPECT_EQ(ValueOf(*sysinfo::DriversDescProvider(), "", "Intel"), "HDA Intel");
  EXPECT_EQ(sysinfo::WaveOutDeviceCount(), 1);

  // The end of this path, card0\0000, is the key under which the video view is asked next.
  EXPECT_EQ(ValueOf(*sysinfo::VideoMapProvider(), "", "\\Device\\Video0"),
            "\\REGISTRY\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Video\\card0\\0000");
  const auto video = sysinfo::VideoProvider();
  // Ids the list does not name read as lspci shows them; the card tells no video memory.
  EXPECT_EQ(ValueOf(*video, "card0\\0000", "Device Description"), "Vendor 1234 Device 1111");
  EXPECT_EQ(ValueOf(*video, "card0\\0000", "HardwareInformation.ChipType"), "Device 1111");
  EXPECT_EQ(ValueOf(*video, "card0\\0000", "HardwareInformation.MemorySize"), "(none)");

  // The six AHCI ports are one controller; the initiator comes first, then one target a unit.
  const auto scsi = sysinfo::ScsiMapProvider();
  EXPECT_EQ(scsi->SubKeys(""), Names{"Scsi Port 0"});
  EXPECT_EQ(ValueOf(*scsi, "Scsi Port 0", "Driver"), "ahci");
  EXPECT_EQ(scsi->SubKeys("Scsi Port 0"), Names{"Scsi Bus 0"});
  // Key paths are found whatever their case: the same keys are spelled with capitals elsewhere in
  // this test.
  EXPECT_EQ(scsi->SubKeys("scsi port 0\\scsi bus 0"),
            (Names{"Initiator Id 255", "Target Id 0", "Target Id 1"}));
  const std::string unit0 = "Scsi Port 0\\Scsi Bus 0\\Target Id 0\\Logical Unit Id 0";
  const std::string unit1 = "Scsi Port 0\\Scsi Bus 0\\Target Id 1\\Logical Unit Id 0";
  EXPECT_EQ(ValueOf(*scsi, unit0, "Type"), "DiskPeripheral");
  EXPECT_EQ(ValueOf(*scsi, unit0, "Identifier"), "ATA QEMU HARDDISK 2.5+");
  EXPECT_EQ(ValueOf(*scsi, unit1, "Type"), "CdRomPeripheral");
  EXPECT_EQ(ValueOf(*scsi, unit1, "Identifier"), "QEMU QEMU DVD-ROM 2.5+");

  EXPECT_EQ(sysinfo::StorageDrivers(), Names{"ahci"});
  const auto service = sysinfo::ServiceEnumProvider("ahci");
  // Values named by number hold device paths. The path is passed on unchanged as a key of the enum
  // view, so both views must spell it identically.
  const std::string controller = ValueOf(*service, "", "0");
  EXPECT_EQ(controller, "PCI\\VEN_8086&DEV_2922\\0000:00:1f.2");
  EXPECT_EQ(ValueOf(*service, "", "Count"), "1");
  EXPECT_EQ(ValueOf(*sysinfo::EnumProvider(), controller, "DeviceDesc"),
            "Intel Corporation 82801IR/IO/IH (ICH9R/DO/DH) 6 port SATA Controller [AHCI mode]");

  // Classes by their GUIDs in the registry's order, each device a numbered key.
  const auto classes = sysinfo::ClassProvider();
  // guids and names run in parallel: names[i] is the class name of key guids[i]. The lookup below
  // depends on that.
  const Names guids = classes->SubKeys("");
  Names names;
  for (const std::string& g : guids) names.push_back(ValueOf(*classes, g, "Class"));
  EXPECT_EQ(names, (Names{"USB", "hdc", "Keyboard", "Monitor", "Mouse", "Net", "Ports", "System",
                          "SmartCardReader"}));
  // Gathers the descriptions of every device in a class, in key order. A class name that is not
  // present yields an empty list, so a missing class shows up as a failed comparison.
  auto devices = [&](const char* cls) {
    Names out;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == cls)
        for (const std::string& k : classes->SubKeys(guids[i]))
          out.push_back(ValueOf(*classes, guids[i] + "\\" + k, "DriverDesc"));
    return out;
  };
  EXPECT_EQ(devices("Keyboard"), (Names{"AT Translated Set 2 keyboard", "QEMU QEMU USB Keyboard"}));
  EXPECT_EQ(devices("Mouse"), Names{"QEMU QEMU USB Tablet"});
  // ttyS1 to ttyS3 have no UART behind them.
  EXPECT_EQ(devices("Ports"), Names{"Communications Port (ttyS0)"});
  EXPECT_EQ(devices("Monitor"), Names{"QEMU Monitor"});
  EXPECT_EQ(devices("hdc"), Names{"Intel Corporation 82801IR/IO/IH (ICH9R/DO/DH) 6 port SATA "
                                  "Controller [AHCI mode]"});
  EXPECT_EQ(devices("USB"), Names{"Red Hat, Inc. QEMU XHCI Host Controller"});
  EXPECT_EQ(devices("Net"), Names{"Intel Corporation 82574L Gigabit Network Connection"});
  EXPECT_EQ(devices("SmartCardReader"), Names{"Gemalto (was Gemplus) GemPC433-Swap"});
  // guids[0] is the USB class by the order checked above; its single device shows that numbering
  // starts at 0000, with four digits.
  EXPECT_EQ(classes->SubKeys(guids[0]), Names{"0000"});

  sysinfo::ScreenMode mode;
  // ASSERT ends the test here on failure, as the fields checked below mean nothing without a
  // successful read.
  ASSERT_TRUE(sysinfo::ReadScreenMode(&mode));  // the frame buffer: no X below a fixture root
  EXPECT_EQ(mode.width, 1280);
  EXPECT_EQ(mode.height, 800);
  EXPECT_EQ(mode.bitsPerPixel, 32);
}

TEST(DeviceViews, ProcfsSnapshot) {
  ScopedEnv root("ZENVOLTA_SYSROOT", Tree("procfs-snapshot").c_str());
  const auto video = sysinfo::VideoProvider();
  EXPECT_EQ(ValueOf(*video, "card0\\0000", "Device Description"),
            "Advanced Micro Devices, Inc. [AMD/ATI] Vega 10 XL/XT [Radeon RX Vega 56/64]");
  EXPECT_EQ(ValueOf(*video, "card0\\0000", "HardwareInformation.ChipType"),
            "Vega 10 XL/XT [Radeon RX Vega 56/64]");
  // The same value answers "(none)" on the other fixture, so a known size and an absent one stay
  // distinct.
  EXPECT_EQ(ValueOf(*video, "card0\\0000", "HardwareInformation.MemorySize"), "8176");

  const auto scsi = sysinfo::ScsiMapProvider();
  EXPECT_EQ(scsi->SubKeys(""), Names{"Scsi Port 0"});
  EXPECT_EQ(ValueOf(*scsi, "Scsi Port 0", "Driver"), "nvme");
  const std::string unit = "Scsi Port 0\\Scsi Bus 0\\Target Id 0\\Logical Unit Id 0";
  EXPECT_EQ(ValueOf(*scsi, unit, "Type"), "DiskPeripheral");
  EXPECT_EQ(ValueOf(*scsi, unit, "Identifier"), "Samsung SSD 970 PRO 512GB 1B2QEXP7");

  EXPECT_EQ(sysinfo::WaveOutDeviceCount(), 0);
  EXPECT_EQ(sysinfo::MemTotalBytes(), 0u);
  sysinfo::ScreenMode mode;
  EXPECT_FALSE(sysinfo::ReadScreenMode(&mode));
}

TEST(DeviceViews, EmptyTreeAnswersNothing) {
  // The root exists but holds no files. The providers are still dereferenced, so each must return
  // a view object even when it has nothing to list.
  testsupport::TempDir empty;
  ScopedEnv root("ZENVOLTA_SYSROOT", empty.path().c_str());
  EXPECT_TRUE(sysinfo::Drivers32Provider()->Values("").empty());
  EXPECT_TRUE(sysinfo::VideoMapProvider()->Values("").empty());
  EXPECT_TRUE(sysinfo::ScsiMapProvider()->SubKeys("").empty());
  EXPECT_TRUE(sysinfo::ClassProvider()->SubKeys("").empty());
  EXPECT_TRUE(sysinfo::StorageDrivers().empty());
}

TEST(HardwareFacts, MemoryScreenAndSoundOfSmallTrees) {
  struct Case {
    const char* name;
    // Path below the root, then the text of that file.
    std::vector<std::pair<const char*, const char*>> files;
    std::uint64_t memory;
    int width, height, bits;  // 0: no screen
    int waveOut;
  };
  // Memory is given in kB and expected in bytes: 524288 * 1024 = 536870912, and 524287 * 1024 =
  // 536869888. The MemFree line in front shows that the total is found by its label, not its
  // position. In the second case 00-00, 01-03 and 01-07 can play while 00-01 only captures, which
  // makes three outputs over two cards.
  const std::vector<Case> cases = {
      {"16-bit frame buffer",
       {{"proc/meminfo", "MemFree: 1 kB\nMemTotal:  524288 kB\n"},
        {"sys/class/graphics/fb0/virtual_size", "1024,768\n"},
        {"sys/class/graphics/fb0/bits_per_pixel", "16\n"}},
       536870912,
       1024,
       768,
       16,
       0},
      {"broken frame buffer, two cards",
       {{"proc/meminfo", "MemTotal: 524287 kB\n"},
        {"sys/class/graphics/fb0/virtual_size", "garbage\n"},
        {"sys/class/graphics/fb0/bits_per_pixel", "32\n"},
        {"proc/asound/pcm",
         "00-00: A : A : playback 1 : capture 1\n00-01: B : B : capture 1\n"
         "01-03: HDMI 0 : HDMI 0 : playback 1\n01-07: HDMI 1 : HDMI 1 : playback 1\n"}},
       536869888,
       0,
       0,
       0,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir t;
    for (const auto& [file, text] : c.files) Put(t / file, text);
    ScopedEnv root("ZENVOLTA_SYSROOT", t.path().c_str());
    EXPECT_EQ(sysinfo::MemTotalBytes(), c.memory);
    sysinfo::ScreenMode mode;
    // A failed read must leave the mode at zeros. The broken case has a readable depth of 32
    // beside an unreadable size, and still expects 0 bits, so no half-filled mode may come back.
    EXPECT_EQ(sysinfo::ReadScreenMode(&mode), c.width != 0);
    EXPECT_EQ(mode.width, c.width);
    EXPECT_EQ(mode.height, c.height);
    EXPECT_EQ(mode.bitsPerPixel, c.bits);
    EXPECT_EQ(sysinfo::WaveOutDeviceCount(), c.waveOut);
  }
}

TEST(HardwareFacts, PlaybackCardsNameTheirDriverValues) {
  testsupport::TempDir t;
  // Card 0 appears in both files but only captures, so it must be left out; both playback lines of
  // card 1 belong to one entry.
  Put(t / "proc/asound/pcm",
      "00-00: ALC : ALC : capture 1\n01-03: HDMI 0 : HDMI 0 : playback 1\n"
      "01-07: HDMI 1 : HDMI 1 : playback 1\n");
  Put(t / "proc/asound/cards",
      " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
      "                      HDA Intel PCH at 0xf7f10000 irq 32\n"
      " 1 [NVidia         ]: HDA-Intel - HDA NVidia\n"
      "                      HDA NVidia at 0xf7080000 irq 17\n");
  ScopedEnv root("ZENVOLTA_SYSROOT", t.path().c_str());
  // Only card 1 plays; without its id file the id comes from the cards list.
  const auto cards = sysinfo::PlaybackCards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].number, 1);
  EXPECT_EQ(cards[0].id, "NVidia");
  EXPECT_EQ(cards[0].name, "HDA NVidia");
  EXPECT_EQ(cards[0].playbackDevices, 2);
  // The id ties the two views together: it is the data of Wave here and the name of the value in
  // the next check.
  EXPECT_EQ(ValueOf(*sysinfo::Drivers32Provider(), "", "Wave"), "NVidia");
  EXPECT_EQ(ValueOf(*sysinfo::DriversDescProvider(), "", "NVidia"), "HDA NVidia");
}

TEST(HardwareFacts, MonitorNameOfAnEdidBlock) {
  std::string edid(128, '\0');
  // The explicit length is needed because the header starts with a NUL; without it the string
  // would end up empty.
  const std::string header("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8);
  edid.replace(0, 8, header);
  // Writes one 18-byte descriptor over slot n: slot 2 starts at 54 + 18 * 2 = 90. The tag goes to
  // byte 3 and the text to byte 5, leaving room for 13 characters. A longer text would lengthen d
  // and push the block past 128 bytes.
  auto descriptor = [&](int n, unsigned char tag, const std::string& text) {
    std::string d(18, '\0');
    d[3] = static_cast<char>(tag);
    d.replace(5, text.size(), text);
    edid.replace(54 + 18 * static_cast<std::size_t>(n), 18, d);
  };
  // A serial number has the same layout as a name and differs only in its tag, so the reader has
  // to check the tag and go on to later slots.
  descriptor(1, 0xFF, "SERIAL123\n   ");
  EXPECT_EQ(sysinfo::EdidMonitorName(edid), "");
  descriptor(2, 0xFC, "DELL U2415\n  ");
  EXPECT_EQ(sysinfo::EdidMonitorName(edid), "DELL U2415");
  // A name that fills the descriptor has no line end; a short block has no name.
  descriptor(2, 0xFC, "ABCDEFGHIJKLM");
  EXPECT_EQ(sysinfo::EdidMonitorName(edid), "ABCDEFGHIJKLM");
  EXPECT_EQ(sysinfo::EdidMonitorName(edid.substr(0, 127)), "");
}

TEST(HardwareIds, NamesAsLspciShowsThemOnThisMachine) {
  if (!fs::exists("/usr/bin/lspci")) GTEST_SKIP() << "lspci is not installed";
  ScopedEnv root("ZENVOLTA_SYSROOT", nullptr);
  int compared = 0;
  for (const auto& d : testsupport::LspciDevices()) {
    // The ids are hexadecimal text without a prefix, hence the explicit base 16.
    const auto vendor = static_cast<std::uint16_t>(std::stoul(d.vendorId, nullptr, 16));
    const auto device = static_cast<std::uint16_t>(std::stoul(d.deviceId, nullptr, 16));
    EXPECT_EQ(sysinfo::PciName(vendor, device), d.vendor + " " + d.device) << d.slot;
    // Counts the comparisons so that an empty device list is reported as skipped rather than
    // passing without having checked anything.
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "this machine shows no PCI devices";
}

TEST(HardwareIds, UnknownIdsReadAsLspciShowsThem) {
  testsupport::TempDir t;
  // One tab marks a device of the vendor above it, two tabs a subsystem of that device.
  Put(t / "usr/share/misc/pci.ids",
      "# comment\n1af4  Red Hat, Inc.\n\t1041  Virtio 1.0 network device\n"
      "\t\t1af4 1100  subsystem line\n");
  ScopedEnv root("ZENVOLTA_SYSROOT", t.path().c_str());
  EXPECT_EQ(sysinfo::PciName(0x1af4, 0x1041), "Red Hat, Inc. Virtio 1.0 network device");
  // Each half falls back by itself: a known vendor keeps its name while the unlisted device is
  // shown as four hex digits.
  EXPECT_EQ(sysinfo::PciName(0x1af4, 0x1045), "Red Hat, Inc. Device 1045");
  EXPECT_EQ(sysinfo::PciName(0x1234, 0x1111), "Vendor 1234 Device 1111");
  // This tree holds no list of USB names, so both halves fall back, with leading zeros kept.
  EXPECT_EQ(sysinfo::UsbName(0x0627, 0x0001), "Vendor 0627 Device 0001");
}

}  // namespace
