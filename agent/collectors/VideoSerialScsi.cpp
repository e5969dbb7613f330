/*
 * Reads the display adapter, the serial ports and the SCSI devices from the registry's hardware
 * maps into Info slots. Video and SCSI follow chains, where the value found in one key names the
 * key to read next. Each Read leaves its result in state.Form1.RegValueText, so it has to be
 * tested and copied before the next Read. VideoSerialScsiStep runs the three in turn, on the NT
 * family only.
 */
#include "agent/collectors/VideoSerialScsi.h"

#include <vector>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/RegistryReaders.h"
#include "common/registry/Registry.h"

namespace agent {

namespace {

// The map gives a kernel path; what follows this prefix is the key below HKEY_LOCAL_MACHINE.
constexpr std::size_t kKernelPrefix = 18;  // "\REGISTRY\Machine\"
constexpr const char* kScsi = "HARDWARE\\DEVICEMAP\\Scsi";

void Read(AgentState& state, std::string_view key, std::string_view value) {
  ReadRegValue(state, reg::kHkeyLocalMachine, key, value);
}

bool Present(const AgentState& state) {
  return !state.Form1.RegValueText.empty();
}

// A value as the video step stores it: as read, but only up to its first NUL.
std::string AsRead(const AgentState& state) {
  return RegText(state);
}

void AppendEntry(AgentState& state, int slot, const std::string& text) {
  state.Info[slot] = dat::Variant(InfoText(state, slot) + ";" + text);
}

std::vector<std::string> SubKeys(std::string_view key, long* last) {
  std::vector<std::string> names;
  *last = registry::EnumRegKeys(reg::kHkeyLocalMachine, key, names);
  // Holds the last index inside the list, so callers may index from 0 to it unchecked. An empty
  // list gives -1 at most and their loops do not run.
  if (*last >= static_cast<long>(names.size())) *last = static_cast<long>(names.size()) - 1;
  return names;
}

}  // namespace

void VideoStep(AgentState& state) {
  state.Form1.RegValueText.clear();
  Read(state, "HARDWARE\\DEVICEMAP\\VIDEO", "\\Device\\Video0");
  std::string videoKey;
  // Only a text longer than the prefix has a key behind it; the test also keeps substr within
  // range.
  if (state.Form1.RegValueText.size() > kKernelPrefix) {
    videoKey = state.Form1.RegValueText.substr(kKernelPrefix);
    // Cuts the key at the first NUL, which would otherwise become part of the key name.
    videoKey = videoKey.substr(0, videoKey.find('\0'));
  }
  Read(state, videoKey, "Device Description");
  if (Present(state)) state.Info[12] = dat::Variant(AsRead(state));
  // Slot 12 takes the first source that answers: the device description, then the adapter string,
  // and at the end of the step the video BIOS version.
  if (InfoText(state, 12).empty()) {
    Read(state, videoKey, "HardwareInformation.AdapterString");
    if (Present(state)) state.Info[12] = dat::Variant(AsRead(state));
  }
  Read(state, videoKey, "HardwareInformation.ChipType");
  if (Present(state)) state.Info[20] = dat::Variant(AsRead(state));
  Read(state, videoKey, "HardwareInformation.MemorySize");
  if (Present(state)) state.Info[21] = dat::Variant(AsRead(state) + "MB");
  if (InfoText(state, 12).empty()) {
    Read(state, "HARDWARE\\DESCRIPTION\\System", "VideoBiosVersion");
    if (Present(state)) state.Info[12] = dat::Variant(AsRead(state));
  }
}

void SerialPortStep(AgentState& state) {
  state.Form1.RegValueText.clear();
  if (!state.Form1.IsWin2000OrLater) state.Info[28] = dat::Variant(";");
  for (int n = 0; n <= 7; ++n) {
    Read(state, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "Serial" + std::to_string(n));
    std::string port;
    if (!Present(state) || !RegTextOf(state, &port)) continue;
    const std::string ports = InfoText(state, 28);
    // The first port follows the bare ";" directly and later ones get a comma: ";" becomes
    // ";COM1", then ";COM1, COM2".
    state.Info[28] = dat::Variant(ports == ";" ? ports + port : ports + ", " + port);
  }
}

void ScsiStep(AgentState& state) {
  state.Form1.RegValueText.clear();
  long lastPort = -1;
  const auto ports = SubKeys(kScsi, &lastPort);
  for (long p = 0; p <= lastPort; ++p) {
    const std::string portKey =
        std::string(kScsi).append("\\").append(ports[static_cast<std::size_t>(p)]);
    std::string text;
    // Three reads lead to the adapter's description: the driver name, the device path under that
    // service's Enum key, and the DeviceDesc of that device. The variable text carries each result
    // to the next key. A missing link only leaves out the adapter's entry; its targets are still
    // read.
    Read(state, portKey, "Driver");
    if (Present(state) && RegTextOf(state, &text)) {
      Read(state, "SYSTEM\\CurrentControlSet\\Services\\" + text + "\\Enum", "0");
      if (Present(state) && RegTextOf(state, &text)) {
        Read(state, "SYSTEM\\CurrentControlSet\\Enum\\" + text, "DeviceDesc");
        if (Present(state) && RegTextOf(state, &text)) AppendEntry(state, 22, text);
      }
    }
    // Only bus 0 of each port, and below only logical unit 0 of each target, is examined.
    const std::string busKey = portKey + "\\Scsi Bus 0";
    long lastTarget = -1;
    const auto targets = SubKeys(busKey, &lastTarget);
    // The first subkey is the initiator, not a device.
    for (long t = 1; t <= lastTarget; ++t) {
      const std::string unit =
          busKey + "\\" + targets[static_cast<std::size_t>(t)] + "\\Logical Unit Id 0";
      // The type decides where the identifier goes: disks are appended to slot 23 and tapes to
      // slot 24, while a CD-ROM drive replaces slot 9, so the last one found stays.
      Read(state, unit, "Type");
      std::string type;
      if (!RegTextOf(state, &type)) continue;
      std::string id;
      if (type.find("DiskPeripheral") != std::string::npos) {
        Read(state, unit, "Identifier");
        if (Present(state) && RegTextOf(state, &id)) AppendEntry(state, 23, id);
      } else if (type.find("CdRomPeripheral") != std::string::npos) {
        Read(state, unit, "Identifier");
        if (Present(state) && RegTextOf(state, &id)) state.Info[9] = dat::Variant(id);
      } else if (type.find("TapePeripheral") != std::string::npos) {
        Read(state, unit, "Identifier");
        if (Present(state) && RegTextOf(state, &id)) {
          // Strips the blanks around the identifier: for "  DAT 4mm  " the text runs from 2 to 8,
          // which is 7 characters. An identifier of blanks alone has no start and becomes empty.
          const auto b = id.find_first_not_of(' ');
          id = b == std::string::npos ? "" : id.substr(b, id.find_last_not_of(' ') - b + 1);
          AppendEntry(state, 24, id);
        }
      }
    }
  }
}

void VideoSerialScsiStep(AgentState& state) {
  if (state.Form1.OSFamily != "NT") return;
  GuardedStep(state, "Video", VideoStep);
  GuardedStep(state, "Serial ports", SerialPortStep);
  GuardedStep(state, "SCSI", ScsiStep);
}

}  // namespace agent
