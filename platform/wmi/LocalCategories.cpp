// The further device and system classes a class browser lists, where Linux has the facts: the
// board and product of the DMI attributes, slots and on-board devices of the SMBIOS table,
// caches, batteries, serial ports, PCI buses and devices, printers, network configurations,
// network volumes, processes and the system environment.

#include <arpa/inet.h>

#include <cstdlib>
#include <filesystem>

#include "platform/sysinfo/HardwareFacts.h"
#include "platform/sysinfo/IpHelper.h"
#include "platform/sysinfo/SysRoot.h"
#include "platform/sysinfo/SystemFacts.h"
#include "platform/wmi/LocalClasses.h"
#include "platform/wmi/LocalSources.h"

namespace wmi::local {
namespace {

// Gives null both for a missing or unreadable attribute and for an empty one. DmiValue in
// LocalHardware.cpp differs: it keeps an attribute that is present but empty as an empty text.
Value DmiText(const std::string& name) {
  bool present = false;
  const std::string t = SysText("sys/class/dmi/id/" + name, &present);
  return present && !t.empty() ? Value(t) : Value::Null();
}

// Conversion stops at the first character that is not a digit, so "32K" gives 32 and the unit is
// dropped. An empty text gives null, which keeps an unreadable figure apart from a real 0.
Value Count(const std::string& text) {
  if (text.empty()) return Value::Null();
  return Value::Integer(std::strtoll(text.c_str(), nullptr, 10));
}

std::string IpText(std::uint32_t networkOrder) {
  char buf[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = networkOrder;
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

// Fills the descriptive properties that many classes share, with one text for all three names. It
// sets no key, so each builder must still set its own.
void Device(Object& o, const std::string& caption) {
  o.Set("Caption", caption);
  o.Set("Description", caption);
  o.Set("Name", caption);
  o.Set("Status", "OK");
}

}  // namespace

// One of maker and product is enough for an object; with neither, the class stays without
// instances. At most one board is reported, which is why the Tag can be a constant.
void BaseBoard(std::vector<Object>* out) {
  const Value maker = DmiText("board_vendor"), product = DmiText("board_name");
  if (maker.IsNull() && product.IsNull()) return;
  Object o("Win32_BaseBoard");
  Device(o, "Base Board");
  o.Set("Manufacturer", maker);
  o.Set("Product", product);
  o.Set("SerialNumber", DmiText("board_serial"));  // root's file
  o.Set("Tag", "Base Board", CimType::kString, true);
  o.Set("Version", DmiText("board_version"));
  out->push_back(std::move(o));
}

void ComputerSystemProduct(std::vector<Object>* out) {
  const Value name = DmiText("product_name");
  if (name.IsNull()) return;
  const Value serial = DmiText("product_serial");
  Object o("Win32_ComputerSystemProduct");
  o.Set("Caption", name);
  o.Set("Description", "Computer System Product");
  // This is a key property, so a serial number that cannot be read becomes an empty text here and
  // not null.
  o.Set("IdentifyingNumber", serial.IsNull() ? std::string() : serial.ToText(), CimType::kString,
        true);
  o.Set("Name", name, CimType::kString, true);
  o.Set("UUID", DmiText("product_uuid"));
  o.Set("Vendor", DmiText("sys_vendor"));
  o.Set("Version", DmiText("product_version"));
  out->push_back(std::move(o));
}

// Reads the caches of the first logical processor and does not add those of the others. The
// kernel's level is shifted by 2 for the Level property: level 1 becomes 3, level 2 becomes 4 and
// level 3 becomes 5.
void CacheMemory(std::vector<Object>* out) {
  const std::string base = "sys/devices/system/cpu/cpu0/cache/";
  int n = 0;
  for (const std::string& index : sysinfo::ListSysDir(base)) {
    // The directory can hold entries other than the "index0", "index1" directories, and those
    // describe no cache.
    if (index.rfind("index", 0) != 0) continue;
    const std::string dir = base + index + "/";
    const std::string level = SysText(dir + "level");
    const std::string type = SysText(dir + "type");  // Data, Instruction, Unified
    // This check comes before n is advanced, so skipped entries leave no gap in the DeviceID
    // numbers.
    if (level.empty()) continue;
    const Value size = Count(SysText(dir + "size"));  // "32K"
    Object o("Win32_CacheMemory");
    Device(o, "Cache Memory");
    o.Set("DeviceID", "Cache Memory " + std::to_string(n++), CimType::kString, true);
    o.Set("InstalledSize", size, CimType::kUint32);
    // Primary, secondary, tertiary.
    o.Set("Level", Value::Integer(2 + std::atoi(level.c_str())), CimType::kUint16);
    o.Set("MaxCacheSize", size, CimType::kUint32);
    // The kind is named just for split caches: level 1 with type Data reads "L1 Data Cache", while
    // a unified level 2 reads "L2 Cache".
    o.Set("Purpose",
          "L" + level + (type == "Unified" || type.empty() ? "" : " " + type) + " Cache");
    out->push_back(std::move(o));
  }
}

// The batteries of sys/class/power_supply, as the two battery classes show them.
void Batteries(const char* className, std::vector<Object>* out) {
  // The kernel lists mains adapters and other supplies in the same directory, so the type file
  // decides what counts as a battery.
  for (const std::string& name : sysinfo::ListSysDir("sys/class/power_supply")) {
    const std::string dir = "sys/class/power_supply/" + name + "/";
    if (SysText(dir + "type") != "Battery") continue;
    std::string model = SysText(dir + "model_name");
    if (model.empty()) model = name;
    const std::string status = SysText(dir + "status");
    // A status outside the three named ones, such as "Not charging" or "Unknown", and a status
    // that cannot be read both end as 2.
    const int code = status == "Discharging" ? 1
                     : status == "Full"      ? 3
                     : status == "Charging"  ? 6
                                             : 2;
    Object o(className);
    Device(o, model);
    o.Set("BatteryStatus", Value::Integer(code), CimType::kUint16);
    o.Set("DeviceID", name, CimType::kString, true);
    o.Set("EstimatedChargeRemaining", Count(SysText(dir + "capacity")), CimType::kUint16);
    // The comparison goes through std::string because == on two char pointers would compare
    // addresses, not text.
    if (std::string(className) == "Win32_PortableBattery") {
      const std::string design = SysText(dir + "energy_full_design");  // microwatt-hours
      // Dividing by 1000 turns microwatt-hours into the milliwatt-hours of DesignCapacity:
      // 50000000 becomes 50000. A battery without this file gets null, not 0.
      o.Set("DesignCapacity",
            design.empty() ? Value::Null()
                           : Value::Integer(std::strtoll(design.c_str(), nullptr, 10) / 1000),
            CimType::kUint32);
      o.Set("Manufacturer", TextOrNull(SysText(dir + "manufacturer")));
    }
    out->push_back(std::move(o));
  }
}

void Battery(std::vector<Object>* out) {
  Batteries("Win32_Battery", out);
}
void PortableBattery(std::vector<Object>* out) {
  Batteries("Win32_PortableBattery", out);
}

void SerialPort(std::vector<Object>* out) {
  for (const std::string& tty : sysinfo::SerialPorts()) {
    // The digits are taken from the fifth character on, after "ttyS", so the names must be at
    // least four characters long. COM numbers start at 1 where the kernel's start at 0: "ttyS0"
    // becomes COM1.
    const std::string com = "COM" + std::to_string(std::atoi(tty.c_str() + 4) + 1);
    Object o("Win32_SerialPort");
    Device(o, "Communications Port (" + com + ")");
    o.Set("DeviceID", com, CimType::kString, true);
    o.Set("PNPDeviceID", "ACPI\\PNP0501\\" + tty);
    o.Set("ProviderType", "RS232 Serial Port");
    out->push_back(std::move(o));
  }
}

void Bus(std::vector<Object>* out) {
  for (const std::string& bus : sysinfo::ListSysDir("sys/class/pci_bus")) {
    const std::size_t colon = bus.find(':');
    if (colon == std::string::npos) continue;
    // The bus number follows the colon in hexadecimal, while the DeviceID shows it in decimal:
    // "0000:3a" gives 58 and "PCI_BUS_58".
    const long number = std::strtol(bus.c_str() + colon + 1, nullptr, 16);
    Object o("Win32_Bus");
    Device(o, "PCI Bus");
    o.Set("BusNum", Value::Integer(number), CimType::kUint32);
    o.Set("BusType", Value::Integer(5), CimType::kUint32);  // PCI
    o.Set("DeviceID", "PCI_BUS_" + std::to_string(number), CimType::kString, true);
    out->push_back(std::move(o));
  }
}

void PnPEntity(std::vector<Object>* out) {
  for (const sysinfo::PciDevice& d : sysinfo::PciDevices()) {
    const sysinfo::DeviceId id = sysinfo::PciDeviceId(d);
    std::string vendor, device;
    PciNames(d.vendor, d.device, &vendor, &device);
    Object o("Win32_PnPEntity");
    Device(o, id.description);
    // Code 28 says that no driver is installed and 0 that the device works; the choice rests just
    // on whether the kernel has a driver bound.
    o.Set("ConfigManagerErrorCode", Value::Integer(d.driver.empty() ? 28 : 0), CimType::kUint32);
    o.Set("DeviceID", id.enumPath, CimType::kString, true);
    o.Set("Manufacturer", vendor);
    o.Set("PNPDeviceID", id.enumPath);
    o.Set("Service", TextOrNull(d.driver));
    out->push_back(std::move(o));
  }
}

void Printer(std::vector<Object>* out) {
  std::vector<sysinfo::PrinterInfo> printers;
  // When the printers cannot be listed, the class is left without instances and no error is passed
  // on.
  if (!sysinfo::Printers(&printers)) return;
  for (const sysinfo::PrinterInfo& p : printers) {
    Object o("Win32_Printer");
    Device(o, p.name);
    o.Set("DeviceID", p.name, CimType::kString, true);
    o.Set("DriverName", TextOrNull(p.driver));
    out->push_back(std::move(o));
  }
}

void NetworkAdapterConfiguration(std::vector<Object>* out) {
  // Addresses are the running system's; a fixture root has none.
  std::vector<sysinfo::IpAddrRow> rows;
  if (sysinfo::AtRealRoot()) sysinfo::GetIpAddrTable(&rows, false);
  std::vector<Object> adapters;
  // Starting from the NetworkAdapter objects gives one configuration for each adapter, including
  // those without an address, and keeps captions and indexes in step with that class.
  NetworkAdapter(&adapters);
  for (const Object& a : adapters) {
    // The adapter's DeviceID must be the interface index in decimal text, since this number is
    // matched against the index of the address rows. A different DeviceID scheme there would leave
    // the adapters here without their addresses.
    const std::uint32_t index =
        static_cast<std::uint32_t>(std::strtoul(a.Get("DeviceID").ToText().c_str(), nullptr, 10));
    // Both lists grow together, so the mask at a position belongs to the address at the same
    // position. An interface with two addresses gives two entries in each.
    std::vector<Value> addresses, masks;
    for (const auto& r : rows) {
      if (r.index != index) continue;
      addresses.push_back(Value(IpText(r.addr)));
      masks.push_back(Value(IpText(r.mask)));
    }
    Object o("Win32_NetworkAdapterConfiguration");
    o.Set("Caption", a.Get("Caption"));
    o.Set("Description", a.Get("Description"));
    o.Set("Index", Value::Integer(index), CimType::kUint32, true);
    // Must be worked out before the addresses are moved into the object below, because IPEnabled
    // and IPSubnet still depend on it afterwards. Without addresses both lists become null rather
    // than empty arrays.
    const bool enabled = !addresses.empty();
    o.Set("IPAddress", enabled ? Value::Array(std::move(addresses)) : Value::Null(),
          CimType::kString);
    o.Set("IPEnabled", Value::Boolean(enabled), CimType::kBoolean);
    o.Set("IPSubnet", enabled ? Value::Array(std::move(masks)) : Value::Null(), CimType::kString);
    o.Set("MACAddress", a.Get("MACAddress"));
    o.Set("ServiceName", a.Get("NetConnectionID"));
    out->push_back(std::move(o));
  }
}

void MappedLogicalDisk(std::vector<Object>* out) {
  for (const sysinfo::Volume& v : LocalVolumes()) {
    // Local drives are skipped here; the class covers network volumes, with the volume's device as
    // ProviderName.
    if (v.driveType != sysinfo::kDriveRemote) continue;
    Object o("Win32_MappedLogicalDisk");
    Device(o, v.letter);
    o.Set("DeviceID", v.letter, CimType::kString, true);
    o.Set("FileSystem", TextOrNull(v.fsType));
    // A volume may come without figures, so they are tested before use; size and free space are
    // then null and do not pass for a full or empty disk.
    o.Set("FreeSpace", v.figures ? Value::Uint64(v.figures->freeBytes) : Value::Null(),
          CimType::kUint64);
    o.Set("ProviderName", v.device);
    o.Set("Size", v.figures ? Value::Uint64(v.figures->totalBytes) : Value::Null(),
          CimType::kUint64);
    out->push_back(std::move(o));
  }
}

void SystemSlot(std::vector<Object>* out) {
  int major = 0, minor = 0;
  std::string table;
  if (!LocalSmbiosTable(&major, &minor, &table)) return;
  int n = 0;
  for (const SmbiosStructure& s : WalkSmbios(table)) {
    // Type 9 is a system slot. Requiring 12 bytes ensures that the designation at 0x04 and the
    // usage at 0x07 lie inside the structure.
    if (s.type != 9 || s.formatted.size() < 0x0C) continue;
    Object o("Win32_SystemSlot");
    Device(o, "System Slot");
    o.Set("CurrentUsage", Value::Integer(s.Byte(0x07)), CimType::kUint16);
    o.Set("SlotDesignation", TextOrNull(s.String(0x04)));
    o.Set("Tag", "System Slot " + std::to_string(n++), CimType::kString, true);
    out->push_back(std::move(o));
  }
}

// One structure can describe several devices, and the Tag number runs on across structures so that
// keys stay distinct.
void OnBoardDevice(std::vector<Object>* out) {
  int major = 0, minor = 0;
  std::string table;
  if (!LocalSmbiosTable(&major, &minor, &table)) return;
  int n = 0;
  for (const SmbiosStructure& s : WalkSmbios(table)) {
    // No length check is needed here: the loop bound below requires both bytes of a pair. A
    // structure of 8 bytes has pairs at 4 and 6, hence two devices, and an odd last byte is
    // ignored.
    if (s.type != 10) continue;
    // Two bytes a device: its type (bit 7: enabled) and the number of its description.
    for (std::size_t at = 4; at + 1 < s.formatted.size(); at += 2) {
      // A type byte of 0x83 splits into DeviceType 3 and Enabled true, and 0x03 into the same type
      // with Enabled false.
      const unsigned type = s.Byte(at);
      const std::string text = s.String(at + 1);
      Object o("Win32_OnBoardDevice");
      Device(o, text.empty() ? std::string("On Board Device") : text);
      o.Set("DeviceType", Value::Integer(type & 0x7F), CimType::kUint16);
      o.Set("Enabled", Value::Boolean((type & 0x80) != 0), CimType::kBoolean);
      o.Set("Tag", "On Board Device " + std::to_string(n++), CimType::kString, true);
      out->push_back(std::move(o));
    }
  }
}

void Process(std::vector<Object>* out) {
  for (const std::string& pid : sysinfo::ListSysDir("proc")) {
    // Processes are the directories whose names are all digits; "self", "meminfo" and the like are
    // passed over.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string dir = "proc/" + pid + "/";
    bool present = false;
    const std::string name = SysText(dir + "comm", &present);
    if (!present) continue;  // it ended meanwhile
    // The kernel ends each argument with a NUL. Trailing ones are removed first, as they would
    // otherwise turn into blanks; those between arguments then become single blanks, so "sh",
    // "-c", "ls" reads "sh -c ls". Kernel threads have no arguments and get a null CommandLine.
    std::string cmdline;
    sysinfo::ReadSysFile(dir + "cmdline", &cmdline, 64 * 1024);
    while (!cmdline.empty() && cmdline.back() == '\0') cmdline.pop_back();
    for (char& c : cmdline) {
      if (c == '\0') c = ' ';
    }
    // With an error code the call does not throw. Reading the link fails for kernel threads and
    // for processes the caller may not inspect, and ExecutablePath is then null.
    std::error_code ec;
    const std::string exe = std::filesystem::read_symlink(sysinfo::SysRoot() / dir / "exe", ec);
    std::string stat;
    sysinfo::ReadSysFile(dir + "stat", &stat, 4096);
    // Fields after the command's closing parenthesis: state, then the parent's id.
    long parent = 0;
    // The command name may itself contain parentheses, so the search runs from the end; the fields
    // after it have none. In "42 (a) b) S 1" the last parenthesis is at p, the state at p + 2 and
    // the parent's id at p + 4. If the file is gone or too short, the parent stays 0.
    if (std::size_t p = stat.rfind(')'); p != std::string::npos && p + 4 < stat.size()) {
      parent = std::strtol(stat.c_str() + p + 4, nullptr, 10);
    }
    Object o("Win32_Process");
    o.Set("Caption", name);
    o.Set("CommandLine", TextOrNull(cmdline));
    o.Set("Description", name);
    o.Set("ExecutablePath", TextOrNull(ec ? std::string() : exe));
    // The key holds the process id as text, while ProcessId below holds the same id as a number.
    o.Set("Handle", pid, CimType::kString, true);
    o.Set("Name", name);
    o.Set("ParentProcessId", Value::Integer(parent), CimType::kUint32);
    o.Set("ProcessId", Value::Integer(std::atoll(pid.c_str())), CimType::kUint32);
    out->push_back(std::move(o));
  }
}

void Environment(std::vector<Object>* out) {
  std::string text;
  if (!sysinfo::ReadSysFile("etc/environment", &text)) return;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a line break still counts; pos then moves past the end of the text and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t eq = line.find('=');
    // A position of 0 means a line that starts with "=", which has no name to serve as a key.
    if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
    const std::string name = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    // One pair of matching quotes is removed, so "\"/usr/bin\"" gives /usr/bin. The length test
    // keeps a lone quote character from counting as both the opening and the closing one;
    // unmatched quotes stay in the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    Object o("Win32_Environment");
    o.Set("Caption", "<SYSTEM>\\" + name);
    o.Set("Description", "<SYSTEM>\\" + name);
    o.Set("Name", name, CimType::kString, true);
    o.Set("Status", "OK");
    o.Set("SystemVariable", Value::Boolean(true), CimType::kBoolean);
    o.Set("UserName", "<SYSTEM>", CimType::kString, true);
    o.Set("VariableValue", value);
    out->push_back(std::move(o));
  }
}

}  // namespace wmi::local
