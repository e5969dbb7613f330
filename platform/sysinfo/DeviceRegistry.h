#pragma once
// Read-only views of the machine root that answer where Windows' NT line keeps its device
// information: the wave drivers, the video and SCSI device maps, the driver instances of the
// storage port drivers, the device tree entries they point to and the device setup classes.
// A view reads the files below the system root afresh when its last reading is a second old,
// or the root has changed.

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace sysinfo {

inline constexpr const char* kDrivers32Key =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
inline constexpr const char* kDriversDescKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\drivers.desc";
inline constexpr const char* kVideoMapKey = "HARDWARE\\DEVICEMAP\\VIDEO";
inline constexpr const char* kVideoKey = "SYSTEM\\CurrentControlSet\\Control\\Video";
inline constexpr const char* kScsiMapKey = "HARDWARE\\DEVICEMAP\\Scsi";
inline constexpr const char* kEnumKey = "SYSTEM\\CurrentControlSet\\Enum";
inline constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services";
inline constexpr const char* kClassKey = "SYSTEM\\CurrentControlSet\\Control\\Class";

// Wave, Wave1, ...: the ALSA ids of the cards with playback devices.
std::shared_ptr<reg::RegistryProvider> Drivers32Provider();
// One value per such card, named by its id: the card's name.
std::shared_ptr<reg::RegistryProvider> DriversDescProvider();
// \Device\Video0: the kernel path of the boot video card's key under kVideoKey.
std::shared_ptr<reg::RegistryProvider> VideoMapProvider();
// <card>\0000: Device Description, HardwareInformation.ChipType and, where the driver tells
// the video memory, HardwareInformation.MemorySize in MiB.
std::shared_ptr<reg::RegistryProvider> VideoProvider();
// Scsi Port N (Driver) \ Scsi Bus 0 \ Initiator Id 255, Target Id T \ Logical Unit Id 0
// (Type, Identifier).
std::shared_ptr<reg::RegistryProvider> ScsiMapProvider();
// PCI\VEN_x&DEV_y\<slot> and USB\VID_x&PID_y\<port>, each with DeviceDesc;
// DISPLAY\<PNP id>\<connector> with DeviceDesc, HardwareID, Device Parameters\EDID and, when
// connected, Control.
std::shared_ptr<reg::RegistryProvider> EnumProvider();
// The Enum key of one port driver: value 0, its first controller's device path, and Count.
std::shared_ptr<reg::RegistryProvider> ServiceEnumProvider(std::string driver);
// One key per device setup class that has devices, named by the class's GUID, with Class;
// below it 0000, 0001, ... with DriverDesc.
std::shared_ptr<reg::RegistryProvider> ClassProvider();

// The port drivers of this machine's storage controllers, whose Services\<driver>\Enum keys
// the views answer.
std::vector<std::string> StorageDrivers();

// Mounts every view above; 0, or the status of the first mount that failed.
long MountDeviceRegistry();
// Removes what MountDeviceRegistry mounted.
void UnmountDeviceRegistry();

}  // namespace sysinfo
