/*
 * Builds the list of lettered volumes from the kernel's mount table. ReadVolumeMap drops mounts
 * covered by a later one, puts "/" first, sorts out the drive type by file system name or by the
 * block device found in sysfs, and then adds the optical drives that are not mounted. Letters are
 * given out in exactly that order, so changing the order of the steps changes which volume gets
 * which letter. Sizes come from statvfs at the real root and from a text file elsewhere.
 * FindVolume searches a finished list.
 */
#include "platform/sysinfo/VolumeMap.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

namespace fs = std::filesystem;

// The device number serves twice: it leads to the device's folder in sysfs, and it shows when two
// mounts belong to one file system.
struct MountLine {
  std::string devId;  // "major:minor"
  std::string mountPoint;
  std::string fsType;
  std::string source;
};

// mountinfo writes blanks, tabs, newlines and backslashes as three octal digits.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank,
    // so "My\040Disk" becomes "My Disk"; a sequence that is not octal is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view oct = field.substr(i + 1, 3);
      if (oct.size() == 3 &&
          std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>((oct[0] - '0') * 64 + (oct[1] - '0') * 8 + (oct[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::vector<MountLine> ReadMountInfo() {
  std::vector<MountLine> mounts;
  std::string text;
  if (!ReadSysFile("proc/self/mountinfo", &text)) return mounts;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    // Splitting at blanks works only because blanks inside a field are still escaped, so Unescape
    // has to come after it.
    for (std::string w; fields >> w;) f.push_back(w);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const auto dash = std::find(f.begin(), f.end(), "-");
    // The number of optional fields varies, so type and source are found from the "-". Without a
    // dash the distance is 0, which this test rejects together with lines that end too early.
    if (f.size() < 5 || f.end() - dash < 3) continue;
    mounts.push_back({f[2], Unescape(f[4]), Unescape(*(dash + 1)), Unescape(*(dash + 2))});
  }
  return mounts;
}

bool IsNetworkFs(std::string_view type) {
  return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs";
}

// ReadSysFile takes paths below the root, so the root is taken off again; a path that cannot be
// made relative comes out empty and counts as no.
bool ReadsOne(const fs::path& file) {
  const fs::path rel = file.lexically_relative(SysRoot());
  std::string text;
  return !rel.empty() && ReadSysFile(rel.string(), &text, 64) && FirstLineText(text) == "1";
}

struct BlockDevice {
  std::string name;  // "sda1"
  bool removable = false;
};

// The sysfs folder of a block device, by its number or else by the name its source gives.
std::optional<BlockDevice> FindBlockDevice(const MountLine& m) {
  const fs::path root = SysRoot();
  std::error_code ec;
  // The entry is a link, and resolving it gives the real device folder, whose last part is the
  // kernel's name: 8:1 may end in "sda/sda1".
  fs::path dir = fs::canonical(root / "sys/dev/block" / m.devId, ec);
  // Some file systems, btrfs among them, report a number that has no entry here. The source then
  // helps: "/dev/sda2" is looked up as sys/class/block/sda2.
  if (ec && m.source.rfind("/dev/", 0) == 0) {
    ec.clear();
    dir = fs::canonical(root / "sys/class/block" / fs::path(m.source).filename(), ec);
  }
  if (ec || dir.empty()) return std::nullopt;
  BlockDevice dev;
  dev.name = dir.filename().string();
  // RAM disks are memory, like tmpfs.
  if (dev.name.rfind("zram", 0) == 0 || dev.name.rfind("ram", 0) == 0) return std::nullopt;
  // The removable flag belongs to the whole disk, so for a partition the folder above is asked:
  // sda for sda1.
  const fs::path disk = fs::exists(dir / "partition", ec) ? dir.parent_path() : dir;
  // A disk attached through USB counts as removable even when its flag does not read 1.
  dev.removable = ReadsOne(disk / "removable") || disk.string().find("/usb") != std::string::npos;
  return dev;
}

// Lines "<mount point> <total bytes> <free bytes>" standing for statvfs in a fixture tree.
std::optional<VolumeFigures> FixtureFigures(const std::string& mountPoint) {
  std::string text;
  if (!ReadSysFile("statvfs", &text)) return std::nullopt;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string point;
    VolumeFigures v;
    // The fixture writes the mount point escaped as mountinfo does, so a blank in it does not
    // split the field.
    if (f >> point >> v.totalBytes >> v.freeBytes && Unescape(point) == mountPoint) return v;
  }
  return std::nullopt;
}

std::optional<VolumeFigures> Figures(const std::string& mountPoint) {
  if (mountPoint.empty()) return std::nullopt;
  if (!AtRealRoot()) return FixtureFigures(mountPoint);
  struct statvfs st;
  if (statvfs(mountPoint.c_str(), &st) != 0) return std::nullopt;
  // The block counts are in units of f_frsize; f_bsize steps in when that is 0. Widening before
  // the multiplication keeps large products whole: 2000000 blocks of 4096 bytes are 8192000000
  // bytes, more than 32 bits hold.
  const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  return VolumeFigures{static_cast<std::uint64_t>(st.f_blocks) * unit,
                       static_cast<std::uint64_t>(st.f_bfree) * unit};
}

std::vector<std::string> OpticalDrives() {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(SysRoot() / "sys/block", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 2 && name.rfind("sr", 0) == 0) names.push_back(name);
  }
  // A directory is listed in no fixed order, so sorting keeps the letters steady between calls.
  // The order is that of text: sr10 comes before sr2.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<Volume> ReadVolumeMap() {
  std::vector<MountLine> mounts = ReadMountInfo();
  // Of several mounts on one point only the last is seen.
  std::vector<MountLine> seen;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    bool hidden = false;
    for (std::size_t j = i + 1; j < mounts.size(); ++j)
      hidden = hidden || mounts[j].mountPoint == mounts[i].mountPoint;
    if (!hidden) seen.push_back(mounts[i]);
  }
  // "/" first as C:, the others in mount order.
  std::stable_partition(seen.begin(), seen.end(),
                        [](const MountLine& m) { return m.mountPoint == "/"; });

  std::vector<Volume> volumes;
  std::set<std::string> filesystems;
  std::set<std::string> opticalMounted;
  char next = 'C';
  auto add = [&](Volume v) {
    // C to Z gives 24 letters; volumes beyond them are left out of the map.
    if (next > 'Z') return;
    v.letter = std::string(1, next++) + ":";
    volumes.push_back(std::move(v));
  };
  for (const MountLine& m : seen) {
    Volume v;
    v.mountPoint = m.mountPoint;
    v.fsType = m.fsType;
    // Tested before the block device, so a network file system mounted at "/" is still reported as
    // remote.
    if (IsNetworkFs(m.fsType)) {
      v.driveType = kDriveRemote;
      v.device = m.source;
    } else if (const auto dev = FindBlockDevice(m)) {
      v.device = dev->name;
      v.driveType = dev->name.rfind("sr", 0) == 0 ? kDriveCdRom
                    : dev->removable              ? kDriveRemovable
                                                  : kDriveFixed;
      if (v.driveType == kDriveCdRom) opticalMounted.insert(dev->name);
    } else if (m.mountPoint == "/") {
      v.device = m.source;  // an overlay or network root is still the system drive
    } else {
      continue;
    }
    // Checked after the sorting out and before the size query, so a second mount of one file
    // system costs neither a letter nor a statvfs call. As "/" leads the list, the root's file
    // system keeps C: even if it is also mounted elsewhere.
    if (!filesystems.insert(m.devId).second) continue;
    v.figures = Figures(v.mountPoint);
    add(std::move(v));
  }
  for (const std::string& name : OpticalDrives()) {
    // A drive with a mounted disc has already been handled above. The others keep an empty mount
    // point and no figures.
    if (opticalMounted.count(name)) continue;
    Volume v;
    v.driveType = kDriveCdRom;
    v.device = name;
    add(std::move(v));
  }
  return volumes;
}

// The result points into the caller's vector and is good only while that stays unchanged. The
// colon is part of the match: "d:" finds D:, "D" finds nothing.
const Volume* FindVolume(const std::vector<Volume>& volumes, std::string_view letter) {
  for (const Volume& v : volumes) {
    if (v.letter.size() == letter.size() &&
        std::equal(v.letter.begin(), v.letter.end(), letter.begin(), [](char a, char b) {
          // toupper is undefined for negative values, which a plain char can hold, hence the
          // casts.
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        }))
      return &v;
  }
  return nullptr;
}

}  // namespace sysinfo
