#pragma once
// The machine's hardware as the device collectors need it: memory, the screen mode, the sound
// cards, the PCI devices, storage, input, serial ports, monitors and USB functions, read from
// the files below the system root (proc, sys). Names come from the pci.ids and usb.ids lists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sysinfo {

// MemTotal of proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t MemTotalBytes();

struct ScreenMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;  // of the pixmap format at the screen's depth (32 at depth 24)
};
// The X display named by DISPLAY (at the real root only), else the frame buffer fb0; false
// when neither answers.
bool ReadScreenMode(ScreenMode* mode);

struct SoundCard {
  int number = 0;
  std::string id;    // the ALSA id, "PCH"
  std::string name;  // the card's name, "HDA Intel PCH"
  int playbackDevices = 0;
};
// The cards of proc/asound/pcm that have playback devices, in card order.
std::vector<SoundCard> PlaybackCards();
// The playback devices of proc/asound/pcm, all cards together.
int WaveOutDeviceCount();

struct PciDevice {
  std::string slot;  // "0000:00:1f.2"
  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
  std::uint32_t classCode = 0;  // class, subclass and interface: 0x010601
  std::string driver;           // the bound driver's name; empty when none
};
std::vector<PciDevice> PciDevices();

// A device as Windows' device tree names it: the enumerator path
// ("PCI\VEN_8086&DEV_2922\0000:00:1f.2", "USB\VID_0627&PID_0001\1-1") and its description.
struct DeviceId {
  std::string enumPath;
  std::string description;
};

struct VideoAdapter {
  std::string card;  // "card0"
  PciDevice pci;
  std::string description;  // "<vendor> <device>"
  std::string chip;         // the device name alone
  std::optional<std::uint64_t> vramBytes;
};
// The DRM card that booted the screen (boot_vga), else the first card; false when none.
bool BootVideoAdapter(VideoAdapter* adapter);

enum class ScsiType { kDisk = 0, kTape = 1, kCdRom = 5, kOther = -1 };
struct StorageUnit {
  ScsiType type = ScsiType::kOther;
  std::string identifier;  // "<vendor> <model> <rev>", else the device's name
};
struct StorageController {
  std::string driver;              // the port driver, "ahci", "nvme", "virtio_blk"
  DeviceId controller;             // empty enumPath when the controller is not known
  std::vector<StorageUnit> units;  // bus 0, logical unit 0, in target order
};
// SCSI hosts (grouped by controller), then NVMe controllers, then virtio block devices.
std::vector<StorageController> StorageControllers();

struct InputDevice {
  std::string name;
  bool keyboard = false;
  bool mouse = false;
};
std::vector<InputDevice> InputDevices();

// The serial ports with a real UART ("ttyS0"), in number order.
std::vector<std::string> SerialPorts();

// A DRM connector ("card0-DP-1") of sys/class/drm: whether a monitor is connected, and the
// bytes of its EDID file (at most 32 KiB, the most a block and its extensions can hold).
struct DrmConnector {
  std::string name;
  bool connected = false;
  std::string edid;
};
// Every connector, in name order.
std::vector<DrmConnector> DrmConnectors();
// The PNP id of an EDID block: the maker letters of bytes 8-9 and the product code of bytes
// 11 and 10 in hex ("DEL139A"); the letters alone for a block that ends before byte 11.
std::string EdidPnpId(const std::string& edid);

// The names of the monitors on connected DRM connectors, from their EDID.
std::vector<std::string> MonitorNames();
// The monitor name of an EDID block (descriptor 0xFC); empty when it has none.
std::string EdidMonitorName(const std::string& edid);

struct NetworkCard {
  std::string interface;  // "enp3s0"
  DeviceId device;
};
// The interfaces of sys/class/net that sit on a device (not virtual), in name order.
std::vector<NetworkCard> NetworkCards();

// USB devices with a function of the interface class (0x0B smart card, 0x06 still image).
std::vector<DeviceId> UsbFunctions(int interfaceClass);

// The description and path of a PCI device.
DeviceId PciDeviceId(const PciDevice& pci);

}  // namespace sysinfo
