/*
 * Turns facts about the display, the memory and the volumes into texts for the Info slots, and
 * counts the drives by type. The steps write straight into the shared AgentState and return no
 * status. OpticalDrivesStep calls Drives, which also builds the FixedDrives list that DisksStep
 * walks, so it has to run before DisksStep. Slot 5 grows by one entry for each fixed drive, while
 * the other slots are simply set.
 */
#include "agent/collectors/ScreenMemoryDrives.h"

#include <cmath>

#include "agent/collectors/GetInfo.h"
#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "platform/sysinfo/HardwareFacts.h"
#include "platform/sysinfo/VolumeMap.h"

namespace agent {

namespace {

std::string Res(int id) {
  return strings::LoadResString(strings::kAgent, id);
}

text::Locale AgentLocale() {
  return strings::CurrentLocale(strings::kAgent);
}

}  // namespace

std::string PixelText(int width, int height, int bitsPerPixel) {
  std::string pixel = std::to_string(width) + "x" + std::to_string(height);
  // ScreenColorCount: 2 to the bits per pixel (one plane).
  const double colors = std::ldexp(1.0, bitsPerPixel);
  // A power of two is exact in a double, so the equality test holds: 24 bits give 16777216 and
  // resource text 105, 32 bits give 4294967296 and text 106, while 16 bits print 65536 as a
  // number.
  if (colors == 16777216.0) return pixel + ", " + Res(105);
  if (colors > 1073741824.0) return pixel + ", " + Res(106);
  return pixel + ", " + text::NumberText(colors, AgentLocale());
}

std::string DiskSizeText(std::uint64_t bytes) {
  const double b = static_cast<double>(bytes);
  // 40000000000 bytes divide to 37.209 and show as 37.21 GB; 500000000 bytes stay under the limit
  // and show as 465 MB.
  if (b > 1080000000.0) return text::Format(b / 1075000000.0, "#.##", AgentLocale()) + " GB";
  return text::Format(b / 1075000.0, "#", AgentLocale()) + " MB";
}

void ScreenStep(AgentState& state) {
  sysinfo::ScreenMode mode;
  if (!sysinfo::ReadScreenMode(&mode)) return;  // no screen: the slot stays empty
  state.Info[3] = dat::Variant(PixelText(mode.width, mode.height, mode.bitsPerPixel));
}

void MemoryStep(AgentState& state) {
  // The whole-number division drops the rest: 536346624 bytes are 511.5 MB and give 511. Slot 4
  // gets the figure with its unit, slot 54 the bare number.
  const std::uint64_t m = sysinfo::MemTotalBytes() / 1048576;
  state.Info[4] = dat::Variant(std::to_string(m) + " MB");
  state.Info[54] = dat::Variant(std::to_string(m));
}

std::string DriveType(std::string_view root) {
  const auto volumes = sysinfo::ReadVolumeMap();
  const sysinfo::Volume* v = sysinfo::FindVolume(volumes, root.substr(0, 2));
  if (!v || root.size() < 2) return "";
  switch (v->driveType) {
    case sysinfo::kDriveRemovable:
      return "Removable drive";
    case sysinfo::kDriveFixed:
      return "Fixed drive";
    case sysinfo::kDriveRemote:
      return "Network drive";
    case sysinfo::kDriveCdRom:
      return "CD-ROM drive";
    default:
      return "";
  }
}

std::string WindowsDirectory(const AgentState& state) {
  return state.ProgramFolder.string();
}

void Drives(AgentState& state, std::int16_t& removable, std::int16_t& fixed, std::int16_t& cdrom,
            std::int16_t& ramDisk, std::int16_t& network) {
  (void)ramDisk;  // memory file systems get no letter
  // Adds to the counters and to FixedDrives without clearing them: the caller starts the counters
  // at zero, and a second call on the same state would list each fixed drive twice.
  for (const sysinfo::Volume& v : sysinfo::ReadVolumeMap()) {
    switch (v.driveType) {
      case sysinfo::kDriveRemovable:
        ++removable;
        break;
      case sysinfo::kDriveFixed:
        ++fixed;
        state.Form1.FixedDrives += v.letter;
        break;
      case sysinfo::kDriveRemote:
        ++network;
        break;
      case sysinfo::kDriveCdRom:
        ++cdrom;
        break;
      default:
        break;
    }
  }
}

void OpticalDrivesStep(AgentState& state) {
  std::int16_t removable = 0, fixed = 0, cdrom = 0, ramDisk = 0, network = 0;
  Drives(state, removable, fixed, cdrom, ramDisk, network);
  state.Info[9] = dat::Variant(cdrom == 0 ? "No" : "Yes, " + std::to_string(cdrom) + " CD-ROM.");
}

void DisksStep(AgentState& state) {
  const auto volumes = sysinfo::ReadVolumeMap();
  const std::string& drives = state.Form1.FixedDrives;
  // Two characters make one drive: "C:D:" gives "C:" and "D:". Adding 2 to i, instead of taking 2
  // from the unsigned size, keeps an empty list from wrapping around.
  for (std::size_t i = 0; i + 2 <= drives.size(); i += 2) {
    const std::string d = drives.substr(i, 2);
    // A drive whose queries fail shows empty figures of its own, never the previous drive's.
    std::uint64_t total = 0, free = 0;
    std::string fsName;
    if (const sysinfo::Volume* v = sysinfo::FindVolume(volumes, d)) {
      fsName = v->fsType.substr(0, v->fsType.find('\0'));
      if (v->figures) {
        total = v->figures->totalBytes;
        free = v->figures->freeBytes;
      }
    }
    state.Form1.ApiResult = fsName.empty() ? 0 : 1;
    state.Info[5] = dat::Variant(InfoText(state, 5) + ";" + d + " (" + fsName + ")   " +
                                 DiskSizeText(total) + " /" + DiskSizeText(free) + " " + Res(123));
  }
}

}  // namespace agent
