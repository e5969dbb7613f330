/*
 * Checks how mounts become drive letters, with a type, a file system, a device and, where known,
 * size figures. The tests build a small tree with sysfs folders and links, a mountinfo table and a
 * statvfs file that stands in for the system call, then point the root at it and call
 * ReadVolumeMap. The main test covers which mounts get a letter and in what order; the last one
 * runs on the machine's real mounts.
 */
#include "platform/sysinfo/VolumeMap.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

void Put(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  testsupport::WriteFile(file, bytes);
}

// A block device in sysfs: its folder below devices and the number link in dev/block.
void BlockDev(const TempDir& t, const std::string& devicePath, const std::string& number,
              const char* removable = nullptr) {
  const fs::path dir = t / ("sys/devices/" + devicePath);
  fs::create_directories(dir);
  // Null leaves the file out, as for the partitions and zram0 below.
  if (removable) Put(dir / "removable", removable);
  fs::create_directories(t / "sys/dev/block");
  // The link is relative to its own folder: from sys/dev/block two steps up is sys, so "8:1" leads
  // to sys/devices. The link in sys/block further down needs one step only.
  fs::create_symlink(fs::path("../../devices") / devicePath, t / "sys/dev/block" / number);
  const std::string name = fs::path(devicePath).filename().string();
  // Tells partitions from whole disks by name: "sda1" is a partition and "sda" a disk. The "sd"
  // test is needed because sr0, mmcblk0 and zram0 are whole devices that end in a digit too. The
  // cast is there because isdigit is undefined for negative char values.
  if (name.rfind("sd", 0) == 0 && std::isdigit(static_cast<unsigned char>(name.back())))
    Put(dir / "partition", "1\n");
  else {
    fs::create_directories(t / "sys/block");
    fs::create_symlink(fs::path("../devices") / devicePath, t / "sys/block" / name);
  }
}

// One expected volume. The last field says only whether size figures are present, not what they
// are.
struct Expect {
  const char* letter;
  const char* mountPoint;
  int type;
  const char* fsType;
  const char* device;
  bool figures;
};

TEST(VolumeMap, LettersTypesAndFigures) {
  TempDir t;
  BlockDev(t, "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "8:0", "0");
  BlockDev(t, "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1", "8:1");
  BlockDev(t, "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2", "8:2");
  // This disk reports "0" for removable, yet its partition is expected with type 2, like the
  // memory card that reports "1". The usb part of the device path is what sets it apart from sda.
  BlockDev(t, "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdb",
           "8:16", "0");
  BlockDev(t, "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1",
           "8:17");
  BlockDev(t, "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0", "11:0", "1");
  // Never mounted below, so it checks that an optical drive without a disc still gets a letter,
  // after the mounted volumes.
  BlockDev(t, "pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0/block/sr1", "11:1", "1");
  BlockDev(t, "pci0000:00/0000:00:1d.0/0000:3b:00.0/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "179:0",
           "1");
  BlockDev(t, "virtual/block/zram0", "253:0");
  // Seven of these mounts get letters, in table order. Left out are proc, sysfs and tmpfs, /srv (a
  // subfolder of a device that is already C:), the one on zram0, the ext4 mount at /media/hidden
  // that a later tmpfs covers, and the malformed line. The octal \040 stands for a space in a
  // mount point.
  Put(t / "proc/self/mountinfo",
      "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
      "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
      "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "28 27 0:25 / /run rw - tmpfs tmpfs rw\n"
      "30 27 8:1 / /boot/efi rw,relatime shared:5 - vfat /dev/sda1 rw\n"
      "31 27 8:2 /srv /srv rw - ext4 /dev/sda2 rw\n"
      "32 27 0:40 / /mnt/office\\040share rw - cifs //fs/office rw\n"
      "33 27 0:41 / /home/net rw - nfs4 fs:/home rw\n"
      "34 27 8:17 / /media/stick rw - exfat /dev/sdb1 rw\n"
      "35 27 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
      "36 27 179:0 / /media/card rw - vfat /dev/mmcblk0 rw\n"
      "37 27 253:0 / /var/cache/z rw - ext2 /dev/zram0 rw\n"
      "38 27 0:50 / /media/hidden rw - ext4 /dev/sda1 rw\n"
      "39 27 0:51 / /media/hidden rw - tmpfs tmpfs rw\n"
      "bad line\n");
  // Total and free bytes by mount point, with the same escape as in the mount table. F:, G: and I:
  // have no line and so no figures, while E: with 0 bytes free still has them.
  Put(t / "statvfs",
      "/ 40000000000 12000000000\n"
      "/boot/efi 535805952 529256448\n"
      "/mnt/office\\040share 1000 0\n"
      "/media/cdrom 700000000 0\n");
  ScopedEnv root("ZENVOLTA_SYSROOT", t.path().c_str());

  const std::vector<Expect> expected = {
      {"C:", "/", 3, "ext4", "sda2", true},
      {"D:", "/boot/efi", 3, "vfat", "sda1", true},
      {"E:", "/mnt/office share", 4, "cifs", "//fs/office", true},
      {"F:", "/home/net", 4, "nfs4", "fs:/home", false},
      {"G:", "/media/stick", 2, "exfat", "sdb1", false},
      {"H:", "/media/cdrom", 5, "iso9660", "sr0", true},
      {"I:", "/media/card", 2, "vfat", "mmcblk0", false},
      {"J:", "", 5, "", "sr1", false},
  };
  const auto volumes = sysinfo::ReadVolumeMap();
  // Fatal, because the loop and the checks after it index volumes by the expected count.
  ASSERT_EQ(volumes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].letter);
    EXPECT_EQ(volumes[i].letter, expected[i].letter);
    EXPECT_EQ(volumes[i].mountPoint, expected[i].mountPoint);
    EXPECT_EQ(volumes[i].driveType, expected[i].type);
    EXPECT_EQ(volumes[i].fsType, expected[i].fsType);
    EXPECT_EQ(volumes[i].device, expected[i].device);
    EXPECT_EQ(volumes[i].figures.has_value(), expected[i].figures);
  }
  EXPECT_EQ(volumes[0].figures->totalBytes, 40000000000u);
  EXPECT_EQ(volumes[0].figures->freeBytes, 12000000000u);
  // Letters are matched without regard to case, and the result points into the vector passed in:
  // C: is index 0, so H: is index 5. A letter past the last volume gives null.
  EXPECT_EQ(sysinfo::FindVolume(volumes, "h:"), &volumes[5]);
  EXPECT_EQ(sysinfo::FindVolume(volumes, "K:"), nullptr);
}

TEST(VolumeMap, NoMountTableGivesNothing) {
  TempDir t;
  ScopedEnv root("ZENVOLTA_SYSROOT", t.path().c_str());
  EXPECT_TRUE(sysinfo::ReadVolumeMap().empty());
}

// The root of a container is an overlay: still C:, a fixed drive.
TEST(VolumeMap, OverlayRootIsTheSystemDrive) {
  TempDir t;
  // The device number 0:52 has no entry in sysfs, and the tree has none at all, so the fixed type
  // cannot come from the device.
  Put(t / "proc/self/mountinfo", "600 500 0:52 / / rw - overlay overlay rw,lowerdir=/l\n");
  ScopedEnv root("ZENVOLTA_SYSROOT", t.path().c_str());
  const auto volumes = sysinfo::ReadVolumeMap();
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].letter, "C:");
  EXPECT_EQ(volumes[0].driveType, sysinfo::kDriveFixed);
  // The tree has no statvfs file, and figures of the real root must not slip in for it.
  EXPECT_FALSE(volumes[0].figures.has_value());
}

TEST(VolumeMap, ThisMachine) {
  ScopedEnv root("ZENVOLTA_SYSROOT", nullptr);
  const auto volumes = sysinfo::ReadVolumeMap();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes[0].letter, "C:");
  EXPECT_EQ(volumes[0].mountPoint, "/");
  struct statvfs st;
  ASSERT_EQ(statvfs("/", &st), 0);
  ASSERT_TRUE(volumes[0].figures.has_value());
  // Widened before the multiplication so that it cannot overflow where the fields are 32 bits.
  // Free space is not compared, as it may change between the two calls.
  EXPECT_EQ(volumes[0].figures->totalBytes, std::uint64_t{st.f_blocks} * st.f_frsize);
  for (const auto& v : volumes) EXPECT_NE(v.fsType, "proc");
}

}  // namespace
