// The hardware classes of the local provider: firmware facts from the kernel's DMI attributes
// and the SMBIOS table, processors, disks, PCI controllers, input devices and monitors.

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "platform/sysinfo/HardwareFacts.h"
#include "platform/sysinfo/SysRoot.h"
#include "platform/sysinfo/SystemFacts.h"
#include "platform/wmi/LocalClasses.h"
#include "platform/wmi/LocalSources.h"

namespace wmi::local {
namespace {

// Wants `present` where a missing attribute must be told from an empty one, since the text is ""
// in both cases.
std::string Dmi(const std::string& name, bool* present = nullptr) {
  return SysText("sys/class/dmi/id/" + name, present);
}

// Null means here that the attribute could not be read; one that is readable but empty stays an
// empty text, unlike with TextOrNull.
Value DmiValue(const std::string& name) {
  bool present = false;
  std::string t = Dmi(name, &present);
  return present ? Value(t) : Value::Null();
}

// Stops at the first character that is not a digit, so "1024K" gives 1024. An empty text gives 0,
// so callers that want null for a missing figure must test for it before calling.
unsigned long long Number(const std::string& text, int base = 10) {
  return std::strtoull(text.c_str(), nullptr, base);
}

// The PCI devices whose class the test accepts, as controller objects.
template <class Test>
void Controllers(const char* className, Test accepts, std::vector<Object>* out) {
  for (const sysinfo::PciDevice& d : sysinfo::PciDevices()) {
    // The lowest byte of a PCI class code is the programming interface. Shifting it out leaves
    // class and subclass for the test: 0x010601 becomes 0x0106.
    if (!accepts(d.classCode >> 8)) continue;
    Object o(className);
    std::string vendorName, deviceName;
    PciNames(d.vendor, d.device, &vendorName, &deviceName);
    const sysinfo::DeviceId id = sysinfo::PciDeviceId(d);
    const std::string& name = id.description;
    o.Set("Caption", name);
    o.Set("Description", name);
    o.Set("DeviceID", id.enumPath, CimType::kString, true);
    o.Set("Manufacturer", vendorName);
    o.Set("Name", name);
    o.Set("PNPDeviceID", id.enumPath);
    o.Set("Status", "OK");
    // Compared as std::string because == on the bare pointers would compare addresses. The extra
    // properties are set for this one class only.
    if (std::string(className) == "Win32_VideoController") {
      // Not all graphics drivers offer this file, and where it is missing AdapterRAM is null
      // rather than 0.
      bool present = false;
      std::string vram =
          SysText("sys/bus/pci/devices/" + d.slot + "/mem_info_vram_total", &present);
      o.Set("AdapterCompatibility", vendorName);
      o.Set("AdapterDACType", Value::Null());
      o.Set("AdapterRAM",
            present ? Value::Integer(static_cast<std::int64_t>(Number(vram))) : Value::Null(),
            CimType::kUint32);
      o.Set("VideoProcessor", deviceName);
    }
    out->push_back(std::move(o));
  }
}

// The link target of a block device, which shows the bus it hangs on.
std::string BlockDevicePath(const std::string& name) {
  // With an error code a failed read gives an empty path and does not throw. DiskDrive then finds
  // neither "/usb" nor "/ata" in it and reports the disk as SCSI.
  std::error_code ec;
  return std::filesystem::read_symlink(sysinfo::SysRoot() / "sys/block" / name, ec).string();
}

// Rejects by prefix the virtual, composed, floppy and network block devices, and "sr", which
// CdromDrive lists. Names such as "sda" and "nvme0n1" pass. DiskDrive and DiskPartition both rely
// on this test for their disk numbers.
bool IsDiskName(const std::string& n) {
  for (const char* skip : {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"}) {
    if (n.rfind(skip, 0) == 0) return false;
  }
  return true;
}

void InputObjects(const char* className, bool keyboards, std::vector<Object>* out) {
  // Counts the accepted devices only, and starts again at 0 for each class, so a keyboard and a
  // pointing device can both have the DeviceID INPUT\0.
  int n = 0;
  for (const sysinfo::InputDevice& d : sysinfo::InputDevices()) {
    // The two flags are tested separately, so a device that has both set appears in both classes.
    if (keyboards ? !d.keyboard : !d.mouse) continue;
    Object o(className);
    o.Set("Caption", d.name);
    o.Set("Description", d.name);
    o.Set("DeviceID", "INPUT\\" + std::to_string(n++), CimType::kString, true);
    o.Set("Name", d.name);
    o.Set("Status", "OK");
    out->push_back(std::move(o));
  }
}

}  // namespace

std::string SysText(const std::string& relative, bool* present) {
  std::string raw;
  // Success of the read alone decides `present`: an empty file is present with the text "", while
  // a failed read gives the same text with `present` false.
  const bool ok = sysinfo::ReadSysFile(relative, &raw, 64 * 1024);
  if (present) *present = ok;
  return ok ? sysinfo::FirstLineText(raw) : std::string();
}

Value TextOrNull(const std::string& text) {
  return text.empty() ? Value::Null() : Value(text);
}

void ComputerSystem(std::vector<Object>* out) {
  Object o("Win32_ComputerSystem");
  std::set<int> packages;
  const auto cpus = sysinfo::Processors();
  // A set counts each physical package once, however many logical processors share it: eight
  // processors on packages 0 and 1 give 2. A negative package number is taken as package 0, so a
  // machine that reports none still counts one.
  for (const auto& c : cpus) packages.insert(c.package < 0 ? 0 : c.package);
  const std::string name = ThisServerName();
  o.Set("Caption", name);
  o.Set("Description", "AT/AT COMPATIBLE");
  o.Set("Domain", "WORKGROUP");
  o.Set("Manufacturer", DmiValue("sys_vendor"));
  o.Set("Model", DmiValue("product_name"));
  o.Set("Name", name, CimType::kString, true);
  o.Set("NumberOfProcessors",
        cpus.empty() ? Value::Null() : Value::Integer(static_cast<std::int64_t>(packages.size())),
        CimType::kUint32);
  o.Set("Status", "OK");
  // The amount is in kilobytes and the property in bytes, which needs 64 bits: 16777216 becomes
  // 17179869184. An amount of 0 means unknown and gives null.
  const std::uint64_t kb = LocalMemoryKb();
  o.Set("TotalPhysicalMemory", kb ? Value::Uint64(kb * 1024) : Value::Null(), CimType::kUint64);
  out->push_back(std::move(o));
}

void Bios(std::vector<Object>* out) {
  Object o("Win32_BIOS");
  bool vendorPresent = false, versionPresent = false;
  const std::string vendor = Dmi("bios_vendor", &vendorPresent);
  const std::string version = Dmi("bios_version", &versionPresent);
  // One of the two attributes is enough; with neither, the object begun above is dropped and the
  // class has no instance.
  if (!vendorPresent && !versionPresent) return;
  o.Set("Caption", version);
  o.Set("Description", version);
  o.Set("Manufacturer", vendor);
  o.Set("Name", version, CimType::kString, true);
  o.Set("ReleaseDate", DmiValue("bios_date"));
  o.Set("SerialNumber", DmiValue("product_serial"));  // readable by root only
  o.Set("SMBIOSBIOSVersion", versionPresent ? Value(version) : Value::Null());
  o.Set("Status", "OK");
  // Joins both texts with " - " even if one of them is empty, whereas SMBIOSBIOSVersion above
  // carries the version alone.
  o.Set("Version", vendor + " - " + version);
  out->push_back(std::move(o));
}

void Processor(std::vector<Object>* out) {
  const auto cpus = sysinfo::Processors();
  std::map<int, std::size_t> firstOfPackage;  // package -> its first logical processor
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    // emplace leaves an existing entry as it is, so each package keeps its lowest position in the
    // list. Four processors on packages 0, 0, 1, 1 give the pairs 0 to 0 and 1 to 2, and therefore
    // the two objects CPU0 and CPU1.
    firstOfPackage.emplace(cpus[i].package < 0 ? 0 : cpus[i].package, i);
  }
  int n = 0;
  // The map is sorted by package, so the DeviceID numbers follow package order and have no gaps
  // even when package numbers do.
  for (const auto& [package, i] : firstOfPackage) {
    const auto& cpu = cpus[i];
    Object o("Win32_Processor");
    o.Set("Caption", cpu.name);
    // A clock speed of 0 stands for unknown and becomes null.
    o.Set("CurrentClockSpeed", cpu.mhz ? Value::Integer(cpu.mhz) : Value::Null(), CimType::kUint32);
    o.Set("DeviceID", "CPU" + std::to_string(n++), CimType::kString, true);
    // The level-2 cache of the package's first processor, in kilobytes.
    Value l2 = Value::Null();
    // The position in the list serves as the number in "cpuN", so the list must have its entries
    // in the order of the kernel's processor numbers.
    const std::string cache = "sys/devices/system/cpu/cpu" + std::to_string(i) + "/cache/";
    for (const std::string& index : sysinfo::ListSysDir(cache)) {
      // The search ends at the first cache of level 2. If that one has no readable size,
      // L2CacheSize stays null and no further entry is tried.
      if (index.rfind("index", 0) != 0 || SysText(cache + index + "/level") != "2") continue;
      std::string size = SysText(cache + index + "/size");  // "1024K"
      if (!size.empty()) l2 = Value::Integer(static_cast<std::int64_t>(Number(size)));
      break;
    }
    o.Set("L2CacheSize", l2, CimType::kUint32);
    o.Set("Name", TextOrNull(cpu.name));
    o.Set("Status", "OK");
    o.Set("Availability", Value::Integer(3), CimType::kUint16);
    (void)package;
    out->push_back(std::move(o));
  }
}

void LogicalMemoryConfiguration(std::vector<Object>* out) {
  const std::uint64_t kb = LocalMemoryKb();
  if (!kb) return;
  Object o("Win32_LogicalMemoryConfiguration");
  o.Set("Name", "LogicalMemoryConfiguration", CimType::kString, true);
  // This class gives the memory in kilobytes as read, whereas Win32_ComputerSystem gives a
  // property of the same name in bytes.
  o.Set("TotalPhysicalMemory", Value::Integer(static_cast<std::int64_t>(kb)), CimType::kUint32);
  out->push_back(std::move(o));
}

// Just fetches the table; the decoding is in PhysicalMemoryOf, which works on whatever table it is
// given. Without a table no module is listed.
void PhysicalMemory(std::vector<Object>* out) {
  int major = 0, minor = 0;
  std::string table;
  if (LocalSmbiosTable(&major, &minor, &table)) PhysicalMemoryOf(table, out);
}

void PhysicalMemoryOf(const std::string& table, std::vector<Object>* out) {
  int n = 0;
  for (const SmbiosStructure& s : WalkSmbios(table)) {
    // Type 17 is a memory device. The 21 bytes required cover the fields up to 0x14; the speed and
    // the texts after them may be absent in older tables and are handled one by one below.
    if (s.type != 17 || s.formatted.size() < 0x15) continue;
    unsigned size = s.Word(0x0C);
    if (size == 0 || size == 0xFFFF) continue;  // an empty socket, or a size nobody knows
    std::uint64_t bytes;
    // 0x7FFF says that the size does not fit the word and stands in megabytes in the double word
    // at 0x1C, whose top bit is masked off: 65536 gives 64 GiB. This test must come first, as
    // 0x7FFF has bit 15 clear and would otherwise count as 32767 megabytes.
    if (size == 0x7FFF && s.formatted.size() >= 0x20) {
      bytes = static_cast<std::uint64_t>(s.DWord(0x1C) & 0x7FFFFFFF) << 20;
    } else if (size & 0x8000) {
      // Bit 15 marks a size in kilobytes: 0x8200 is 512 of them, or 524288 bytes.
      bytes = static_cast<std::uint64_t>(size & 0x7FFF) << 10;
    } else {
      // Plain megabytes: 0x2000 is 8192, which gives 8589934592 bytes. Widening before the shift
      // matters, because from 4096 megabytes on the result no longer fits 32 bits.
      bytes = static_cast<std::uint64_t>(size) << 20;
    }
    Object o("Win32_PhysicalMemory");
    o.Set("BankLabel", TextOrNull(s.String(0x11)));
    o.Set("Capacity", Value::Uint64(bytes), CimType::kUint64);
    o.Set("Caption", "Physical Memory");
    o.Set("DeviceLocator", TextOrNull(s.String(0x10)));
    o.Set("FormFactor", Value::Integer(s.Byte(0x0E)), CimType::kUint16);
    // In a structure too short for these offsets, Byte reads 0, String then gives "" and the
    // property becomes null.
    o.Set("Manufacturer", TextOrNull(s.String(0x17)));
    o.Set("PartNumber", TextOrNull(s.String(0x1A)));
    o.Set("SerialNumber", TextOrNull(s.String(0x18)));
    // The speed word fills the bytes 0x15 and 0x16, so the structure must be longer than 0x16; a
    // stored 0 means unknown and also gives null.
    o.Set("Speed",
          s.formatted.size() > 0x16 && s.Word(0x15) ? Value::Integer(s.Word(0x15)) : Value::Null(),
          CimType::kUint32);
    o.Set("Tag", "Physical Memory " + std::to_string(n++), CimType::kString, true);
    out->push_back(std::move(o));
  }
}

// Disks are numbered in listing order, and the number advances only for those that become objects.
// It makes up both Index and the PHYSICALDRIVE name, so the two agree.
void DiskDrive(std::vector<Object>* out) {
  int index = 0;
  for (const std::string& name : sysinfo::ListSysDir("sys/block")) {
    if (!IsDiskName(name)) continue;
    const std::string base = "sys/block/" + name + "/";
    if (sysinfo::ListSysDir(base + "device").empty()) continue;  // no hardware behind it
    const std::string path = BlockDevicePath(name);
    std::string model = SysText(base + "device/model");
    if (model.empty()) model = name;
    // The bus is read from the device path: "/usb" is looked for first, then "/ata". Everything
    // else counts as SCSI, including NVMe disks and disks whose link could not be read.
    const char* bus = path.find("/usb") != std::string::npos   ? "USB"
                      : path.find("/ata") != std::string::npos ? "IDE"
                                                               : "SCSI";
    bool present = false;
    const std::string sectors = SysText(base + "size", &present);
    const std::string id = "\\\\.\\PHYSICALDRIVE" + std::to_string(index);
    Object o("Win32_DiskDrive");
    o.Set("Caption", model);
    o.Set("Description", "Disk drive");
    o.Set("DeviceID", id, CimType::kString, true);
    o.Set("Index", Value::Integer(index), CimType::kUint32);
    o.Set("InterfaceType", bus);
    o.Set("MediaType",
          SysText(base + "removable") == "1" ? "Removable Media" : "Fixed hard disk media");
    o.Set("Model", model);
    o.Set("Name", id);
    // The kernel counts this size in units of 512 bytes whatever the disk's own sector size:
    // 1953525168 gives 1000204886016 bytes.
    o.Set("Size", present ? Value::Uint64(Number(sectors) * 512) : Value::Null(), CimType::kUint64);
    o.Set("Status", "OK");
    out->push_back(std::move(o));
    ++index;
  }
}

void DiskPartition(std::vector<Object>* out) {
  int disk = 0;
  for (const std::string& name : sysinfo::ListSysDir("sys/block")) {
    if (!IsDiskName(name)) continue;
    const std::string base = "sys/block/" + name + "/";
    // These two filters must stay the same as in DiskDrive and the listing the same too, or
    // DiskIndex would point to another drive than the one with that Index.
    if (sysinfo::ListSysDir(base + "device").empty()) continue;  // as the disk drives count
    int index = 0;
    for (const std::string& part : sysinfo::ListSysDir(base)) {
      // Only the directories of partitions hold a "partition" file, which tells them from entries
      // such as "queue" or "device".
      bool present = false;
      const std::string number = SysText(base + part + "/partition", &present);
      if (!present || number.empty()) continue;
      // The partition number is the position in the listing from 0, not the kernel's number, which
      // is read just to test that it is there: on a disk that lists "sda1" first, that partition
      // is Partition #0.
      const std::string id =
          "Disk #" + std::to_string(disk) + ", Partition #" + std::to_string(index);
      Object o("Win32_DiskPartition");
      o.Set("Caption", id);
      o.Set("Description", "Installable File System");
      o.Set("DeviceID", id, CimType::kString, true);
      o.Set("DiskIndex", Value::Integer(disk), CimType::kUint32);
      o.Set("Index", Value::Integer(index), CimType::kUint32);
      o.Set("Name", id);
      o.Set("Size", Value::Uint64(Number(SysText(base + part + "/size")) * 512), CimType::kUint64);
      // Start and size are also in units of 512 bytes: a start of 2048 gives the offset 1048576.
      o.Set("StartingOffset", Value::Uint64(Number(SysText(base + part + "/start")) * 512),
            CimType::kUint64);
      o.Set("Status", "OK");
      out->push_back(std::move(o));
      ++index;
    }
    // Advances for a disk without partitions as well, because DiskDrive counts it too.
    ++disk;
  }
}

void IdeController(std::vector<Object>* out) {
  // 0x0101 is an IDE controller and 0x0106 a SATA one; both are listed as IDE.
  Controllers(
      "Win32_IDEController", [](unsigned c) { return c == 0x0101 || c == 0x0106; }, out);
}

void ScsiController(std::vector<Object>* out) {
  // Takes the rest of the mass storage class 0x01, for example SAS (0x0107) and NVMe (0x0108). The
  // two exclusions mirror the test of IdeController, so that a storage controller appears in
  // exactly one of the classes; change both together.
  Controllers(
      "Win32_SCSIController",
      [](unsigned c) { return (c >> 8) == 0x01 && c != 0x0101 && c != 0x0106; }, out);
}

void SoundDevice(std::vector<Object>* out) {
  // Accepts both kinds of PCI audio device: 0x0401 for multimedia audio and 0x0403 for high
  // definition audio.
  Controllers(
      "Win32_SoundDevice", [](unsigned c) { return c == 0x0401 || c == 0x0403; }, out);
}

void UsbController(std::vector<Object>* out) {
  // The programming interface is already shifted out, so USB controllers of all generations match
  // this one value.
  Controllers(
      "Win32_USBController", [](unsigned c) { return c == 0x0C03; }, out);
}

void VideoController(std::vector<Object>* out) {
  // Compares the class byte alone, so VGA controllers (0x0300) and 3D controllers without a
  // display (0x0302) both count.
  Controllers(
      "Win32_VideoController", [](unsigned c) { return (c >> 8) == 0x03; }, out);
}

void Keyboard(std::vector<Object>* out) {
  InputObjects("Win32_Keyboard", true, out);
}

void PointingDevice(std::vector<Object>* out) {
  InputObjects("Win32_PointingDevice", false, out);
}

void DesktopMonitor(std::vector<Object>* out) {
  int n = 1;
  for (const sysinfo::DrmConnector& c : sysinfo::DrmConnectors()) {
    // A connector without a monitor is skipped before n advances, so the names run from
    // DesktopMonitor1 without gaps.
    if (!c.connected) continue;
    Object o("Win32_DesktopMonitor");
    o.Set("Caption", "Generic PnP Monitor");
    o.Set("Description", "Generic PnP Monitor");
    o.Set("DeviceID", "DesktopMonitor" + std::to_string(n++), CimType::kString, true);
    o.Set("Name", "Generic PnP Monitor");
    o.Set("Status", "OK");
    out->push_back(std::move(o));
  }
}

void CdromDrive(std::vector<Object>* out) {
  for (const std::string& name : sysinfo::ListSysDir("sys/block")) {
    // Picks the "sr" names that IsDiskName rejects, so an optical drive is not listed as a disk
    // drive too.
    if (name.rfind("sr", 0) != 0) continue;
    const std::string base = "sys/block/" + name + "/device/";
    std::string model = SysText(base + "vendor");
    const std::string product = SysText(base + "model");
    // Vendor and product are joined with a blank; without a vendor the product stands alone. If
    // both are empty, the kernel's name such as "sr0" serves as the model.
    model = model.empty() ? product : model + " " + product;
    if (model.empty()) model = name;
    Object o("Win32_CDROMDrive");
    o.Set("Caption", model);
    o.Set("Description", "CD-ROM Drive");
    o.Set("DeviceID", "SCSI\\CDROM\\" + name, CimType::kString, true);
    o.Set("Name", model);
    o.Set("Status", "OK");
    out->push_back(std::move(o));
  }
}

void TapeDrive(std::vector<Object>* out) {
  for (const std::string& name : sysinfo::ListSysDir("sys/class/scsi_tape")) {
    // One tape drive has several nodes here, such as "st0", "nst0" and "st0a". The first test
    // drops "nst0" and the second "st0a", which leaves one object for each drive.
    if (name.rfind("st", 0) != 0 || name.find_first_not_of("st0123456789") != std::string::npos) {
      continue;
    }
    std::string model = SysText("sys/class/scsi_tape/" + name + "/device/model");
    if (model.empty()) model = name;
    Object o("Win32_TapeDrive");
    o.Set("Caption", model);
    o.Set("DeviceID", "SCSI\\SEQUENTIAL\\" + name, CimType::kString, true);
    o.Set("Name", model);
    o.Set("Status", "OK");
    out->push_back(std::move(o));
  }
}

void SystemEnclosure(std::vector<Object>* out) {
  // The enclosure structures of the table where it can be read, else the kernel's attributes.
  int major = 0, minor = 0;
  std::string table;
  if (LocalSmbiosTable(&major, &minor, &table)) {
    int n = 0;
    for (const SmbiosStructure& s : WalkSmbios(table)) {
      // Type 3 is an enclosure, and 9 bytes are needed to reach the asset tag at 0x08.
      if (s.type != 3 || s.formatted.size() < 0x09) continue;
      Object o("Win32_SystemEnclosure");
      o.Set("Caption", "System Enclosure");
      // Bit 7 of the chassis byte tells whether there is a lock and is masked off: 0x8A gives type
      // 10. The property is an array even though it holds a single value.
      o.Set("ChassisTypes", Value::Array({Value::Integer(s.Byte(0x05) & 0x7F)}), CimType::kUint16);
      o.Set("Description", "System Enclosure");
      o.Set("Manufacturer", TextOrNull(s.String(0x04)));
      o.Set("Name", "System Enclosure");
      o.Set("SerialNumber", TextOrNull(s.String(0x07)));
      o.Set("SMBIOSAssetTag", TextOrNull(s.String(0x08)));
      o.Set("Tag", "System Enclosure " + std::to_string(n++), CimType::kString, true);
      out->push_back(std::move(o));
    }
    // A readable table settles the matter: if it holds no enclosure structure, the class stays
    // empty and the kernel's attributes are not consulted.
    return;
  }
  bool present = false;
  // The chassis type decides whether there is an object at all; the other attributes may be
  // missing and are then null. The kernel shows the type as a decimal number.
  const std::string type = Dmi("chassis_type", &present);
  if (!present) return;
  Object o("Win32_SystemEnclosure");
  o.Set("Caption", "System Enclosure");
  o.Set("ChassisTypes", Value::Array({Value::Integer(static_cast<std::int64_t>(Number(type)))}),
        CimType::kUint16);
  o.Set("Description", "System Enclosure");
  o.Set("Manufacturer", DmiValue("chassis_vendor"));
  o.Set("Name", "System Enclosure");
  o.Set("SerialNumber", DmiValue("chassis_serial"));
  o.Set("SMBIOSAssetTag", DmiValue("chassis_asset_tag"));
  o.Set("Tag", "System Enclosure 0", CimType::kString, true);
  out->push_back(std::move(o));
}

void RawSmbiosTables(std::vector<Object>* out) {
  int major = 0, minor = 0;
  std::string table;
  if (!LocalSmbiosTable(&major, &minor, &table)) return;
  std::vector<Value> bytes;
  bytes.reserve(table.size());
  // Reading each byte as unsigned char keeps the elements within 0 to 255; with a signed char,
  // 0xFF would become -1.
  for (unsigned char c : table) bytes.push_back(Value::Integer(c));
  Object o("MSSmBios_RawSMBiosTables");
  o.Set("Active", Value::Boolean(true), CimType::kBoolean);
  o.Set("InstanceName", "SMBiosData", CimType::kString, true);
  o.Set("Size", Value::Integer(static_cast<std::int64_t>(table.size())), CimType::kUint32);
  o.Set("SmbiosMajorVersion", Value::Integer(major), CimType::kUint8);
  o.Set("SmbiosMinorVersion", Value::Integer(minor), CimType::kUint8);
  o.Set("SMBiosData", Value::Array(std::move(bytes)), CimType::kUint8);
  out->push_back(std::move(o));
}

std::string SmbiosStructure::String(std::size_t offset) const {
  unsigned i = Byte(offset);
  // String numbers start at 1, and 0 means that the structure names no string. A number beyond the
  // strings found gives "" as well, so a damaged table cannot lead to a read past the vector.
  if (i == 0 || i > strings.size()) return {};
  return strings[i - 1];
}

unsigned SmbiosStructure::Byte(std::size_t offset) const {
  // Offsets past the end read as 0, which lets callers ask for fields that shorter structures
  // lack. The cast prevents bytes from 0x80 up from turning into large values through sign
  // extension.
  return offset < formatted.size() ? static_cast<unsigned char>(formatted[offset]) : 0;
}

unsigned SmbiosStructure::Word(std::size_t offset) const {
  // SMBIOS stores the low byte first: the bytes 0x00, 0x20 give 0x2000. If just the first byte
  // lies inside the structure, the high half is 0.
  return Byte(offset) | Byte(offset + 1) << 8;
}

unsigned long SmbiosStructure::DWord(std::size_t offset) const {
  // The low word comes first as well: the words 0x0000 and 0x0001 give 65536.
  return Word(offset) | static_cast<unsigned long>(Word(offset + 2)) << 16;
}

std::vector<SmbiosStructure> WalkSmbios(const std::string& table) {
  std::vector<SmbiosStructure> out;
  std::size_t pos = 0;
  // A structure starts with a header of 4 bytes: type, length and a handle of two bytes. Fewer
  // remaining bytes end the walk.
  while (pos + 4 <= table.size()) {
    const std::size_t len = static_cast<unsigned char>(table[pos + 1]);
    // A length below the header's own 4 bytes or past the end of the table makes the next position
    // unknowable, so the walk stops and the structures found so far are returned.
    if (len < 4 || pos + len > table.size()) break;
    SmbiosStructure s;
    s.type = static_cast<unsigned char>(table[pos]);
    s.formatted = table.substr(pos, len);
    std::size_t p = pos + len;
    // Strings end at a double NUL; a structure without strings has just the two NULs.
    while (p < table.size() && table[p] != '\0') {
      std::size_t end = table.find('\0', p);
      // A string without its closing NUL means that the table is cut off; the structure being read
      // is left out of the result.
      if (end == std::string::npos) return out;
      s.strings.push_back(table.substr(p, end - p));
      p = end + 1;
    }
    // After strings, p is on the second of the two closing NULs; without strings it is on the
    // first and needs one step more. With 4 formatted bytes and no strings, p goes from 4 to 5 and
    // the next structure starts at 6; with the string "A" it stops at 6 and the next starts at 7.
    if (s.strings.empty()) ++p;
    pos = p + 1;
    // Type 127 marks the end of the table. That structure is still added to the result, and bytes
    // after it are ignored.
    const bool end = s.type == 127;
    out.push_back(std::move(s));
    if (end) break;
  }
  return out;
}

}  // namespace wmi::local
