// The screen, memory, optical drive and disk steps: their texts, and the steps over small
// trees of mount tables, block devices and figures.

#include "agent/collectors/ScreenMemoryDrives.h"

#include "tests/agent/collectors/CollectorFixture.h"

namespace {

namespace fs = std::filesystem;
using collectortest::CollectorTest;
using collectortest::Put;

// Two forms of text are pinned here. The depths of 24 and 32 bits give a wording that names the
// bits, while 16, 15 and 8 give the number of colours as a power of two, so 15 bits reads 32768.
TEST(ScreenMemoryDrivesTexts, PixelByColourDepth) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  const std::tuple<int, const char*> cases[] = {
      {32, "1280x1024, Millions of color (32-biters)"},
      {24, "1280x1024, Millions of color (24-biters)"},
      {16, "1280x1024, 65536"},
      {15, "1280x1024, 32768"},
      {8, "1280x1024, 256"},
  };
  for (const auto& [bits, expected] : cases)
    EXPECT_EQ(agent::PixelText(1280, 1024, bits), expected);
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_EQ(agent::PixelText(800, 600, 32), "800x600, Millioner av farger (32-biters)");
  // The override outlives the call that sets it, so it is cleared here; otherwise later tests in
  // the process could run with Norwegian texts.
  strings::SetLanguageOverride(std::nullopt);
}

// The expected texts fit a divisor of 1,075,000,000 bytes per GB, not 1024 cubed: 40,000,000,000
// gives 37.209, shown as 37.21. Up to 1,080,000,000 bytes the size is in whole MB of 1,075,000
// bytes, so that value reads 1005 MB and one byte more reads "1. GB". A zero result leaves its
// digits out: 537,500 is exactly half an MB and rounds up to 1, while 537,499 leaves just " MB".
TEST(ScreenMemoryDrivesTexts, DiskSizes) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  const std::pair<std::uint64_t, const char*> cases[] = {
      {40000000000, "37.21 GB"}, {12000000000, "11.16 GB"},
      {1080000000, "1005 MB"},   {1080000001, "1. GB"},
      {5375000000, "5. GB"},     {537500, "1 MB"},
      {537499, " MB"},           {0, " MB"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(agent::DiskSizeText(bytes), expected);
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_EQ(agent::DiskSizeText(40000000000), "37,21 GB");
  EXPECT_EQ(agent::DiskSizeText(1080000001), "1, GB");
  strings::SetLanguageOverride(std::nullopt);
}

// A tree of the test's own below ZENVOLTA_SYSROOT.
class DriveSteps : public CollectorTest {
 protected:
  // A block device folder with its number link; a partition sits in its disk's folder.
  void Block(const std::string& path, const std::string& number, const char* removable) {
    const fs::path dir = tree / ("sys/devices/pci0000:00/" + path);
    fs::create_directories(dir);
    const std::string name = dir.filename().string();
    // A name that ends in a digit is taken as a partition, except for "sr" names such as sr0. For
    // a partition the removable argument is not written anywhere, so the "0" given for sdc1 below
    // has no effect.
    if (std::isdigit(static_cast<unsigned char>(name.back())) && name.rfind("sr", 0) != 0)
      Put(dir / "partition", "1\n");
    else
      Put(dir / "removable", removable);
    fs::create_directories(tree / "sys/dev/block");
    // The link is relative so that it resolves inside the test's tree; an absolute one would lead
    // to the machine's own /sys.
    fs::create_symlink(fs::path("../../devices/pci0000:00") / path,
                       tree / "sys/dev/block" / number);
    if (name.rfind("sr", 0) == 0) {
      fs::create_directories(tree / "sys/block");
      fs::create_symlink(fs::path("../devices/pci0000:00") / path, tree / "sys/block" / name);
    }
  }
  testsupport::TempDir tree;
  // Declared after tree because its initialiser needs the path; members are destroyed in reverse
  // order, so this one goes before the folder does.
  testsupport::ScopedEnv root{"ZENVOLTA_SYSROOT", tree.path().c_str()};
};

// Letters follow the order of the mount table: / is C:, the CD is D:, /data is E:, the stick is F:
// and the NFS mount is G:. The proc and tmpfs lines take no letter, which is why H: has no type.
TEST_F(DriveSteps, FixedDrivesAroundACdRom) {
  Block("ata1/sda/sda2", "8:2", "0");
  Block("ata2/sr0", "11:0", "1");
  Block("ata3/sdb/sdb1", "8:17", "0");
  Block("usb1/1-1/sdc/sdc1", "8:33", "0");
  Put(tree / "proc/self/mountinfo",
      "20 1 0:20 / /proc rw - proc proc rw\n"
      "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "22 21 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
      "23 21 8:17 / /data rw - xfs /dev/sdb1 rw\n"
      "24 21 8:33 / /media/stick rw - vfat /dev/sdc1 rw\n"
      "25 21 0:40 / /home/net rw - nfs4 fs:/home rw\n"
      "26 21 0:41 / /run rw - tmpfs tmpfs rw\n");
  // No figures for /data: its size query fails.
  Put(tree / "statvfs", "/ 40000000000 12000000000\n/media/cdrom 700000000 0\n");
  Put(tree / "proc/meminfo", "MemTotal:     524288 kB\n");

  EXPECT_EQ(agent::DriveType("C:\\"), "Fixed drive");
  EXPECT_EQ(agent::DriveType("D:\\"), "CD-ROM drive");
  EXPECT_EQ(agent::DriveType("F:\\"), "Removable drive");
  // The small letter checks that the case of the drive letter does not matter.
  EXPECT_EQ(agent::DriveType("g:\\"), "Network drive");
  EXPECT_EQ(agent::DriveType("H:\\"), "");

  std::int16_t removable = 0, fixed = 0, cdrom = 0, ramDisk = 0, network = 0;
  agent::Drives(state, removable, fixed, cdrom, ramDisk, network);
  EXPECT_EQ(std::make_tuple(removable, fixed, cdrom, ramDisk, network),
            std::make_tuple(1, 2, 1, 0, 1));
  // Cleared so that the "C:E:" checked below has to come from the steps that follow, not from an
  // earlier call.
  state.Form1.FixedDrives.clear();

  agent::MemoryStep(state);
  agent::OpticalDrivesStep(state);
  agent::DisksStep(state);
  EXPECT_EQ(Slot(4), "512 MB");
  EXPECT_EQ(Slot(54), "512");
  EXPECT_EQ(state.Form1.FixedDrives, "C:E:");
  EXPECT_EQ(Slot(9), "Yes, 1 CD-ROM.");
  // E: shows empty figures of its own, not those of C:.
  EXPECT_EQ(Slot(5), ";C: (ext4)   37.21 GB /11.16 GB Free;E: (xfs)    MB / MB Free");
  for (int slot : {4, 5, 9, 54}) EXPECT_EQ(Slot(slot).find('\0'), std::string::npos);
}

TEST_F(DriveSteps, NothingMountedAndNoMemoryFigure) {
  // One kB short of 512 MB: 524287 / 1024 is 511.999, and the expected 511 shows that the fraction
  // is cut off, not rounded.
  Put(tree / "proc/meminfo", "MemTotal:     524287 kB\n");
  agent::MemoryStep(state);
  EXPECT_EQ(Slot(4), "511 MB");
  agent::OpticalDrivesStep(state);
  agent::DisksStep(state);
  EXPECT_EQ(Slot(9), "No");
  EXPECT_TRUE(state.Info[5].IsEmpty());
  // Without the file the step still writes both slots, with zero figures in place of the earlier
  // 511.
  fs::remove(tree / "proc/meminfo");
  agent::MemoryStep(state);
  EXPECT_EQ(Slot(4), "0 MB");
  EXPECT_EQ(Slot(54), "0");
}

// With no frame buffer files the slot stays empty rather than getting a text with zeros. Once they
// exist, the size is read from a pair split by a comma and the 16 bits become 65536 colours.
TEST_F(DriveSteps, ScreenFromTheFrameBufferElseNothing) {
  agent::ScreenStep(state);
  EXPECT_TRUE(state.Info[3].IsEmpty());
  Put(tree / "sys/class/graphics/fb0/virtual_size", "1280,1024\n");
  Put(tree / "sys/class/graphics/fb0/bits_per_pixel", "16\n");
  agent::ScreenStep(state);
  EXPECT_EQ(Slot(3), "1280x1024, 65536");
}

}  // namespace
