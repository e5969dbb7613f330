#include "platform/sysinfo/HardwareIds.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

struct IdList {
  std::unordered_map<std::uint32_t, std::string> vendors;  // vendor
  std::unordered_map<std::uint32_t, std::string> devices;  // vendor << 16 | device
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "xxxx  Name" at the start of a line part; false for anything else.
bool IdLine(std::string_view line, std::uint16_t* id, std::string* name) {
  if (line.size() < 7 || line[4] != ' ' || line[5] != ' ') return false;
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = HexDigit(line[static_cast<std::size_t>(i)]);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  *id = static_cast<std::uint16_t>(v);
  std::string_view rest = line.substr(6);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.remove_suffix(1);
  *name = std::string(rest);
  return !name->empty();
}

// Vendors at the start of a line, their devices one tab in, subsystems two tabs in (not
// kept); the classes and other tables after the vendors have lines of another shape.
IdList Parse(const std::string& text) {
  IdList list;
  std::uint16_t vendor = 0;
  bool inVendor = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    const std::string_view line(text.data() + pos, nl - pos);
    pos = nl + 1;
    if (line.empty() || line[0] == '#') continue;
    std::uint16_t id = 0;
    std::string name;
    if (line[0] != '\t') {
      if (!IdLine(line, &id, &name)) {
        inVendor = false;  // "C 00  ...": a class, or another table
        continue;
      }
      vendor = id;
      inVendor = true;
      list.vendors.emplace(vendor, std::move(name));
    } else if (inVendor && line.size() > 1 && line[1] != '\t' &&
               IdLine(line.substr(1), &id, &name)) {
      list.devices.emplace(std::uint32_t{vendor} << 16 | id, std::move(name));
    }
  }
  return list;
}

const IdList& List(const char* file) {
  static std::mutex mutex;
  static std::map<std::string, IdList> lists;
  const std::string key = (SysRoot() / file).string();
  std::lock_guard<std::mutex> lock(mutex);
  auto it = lists.find(key);
  if (it == lists.end()) {
    std::string text;
    ReadSysFile(file, &text, 16 << 20);
    it = lists.emplace(key, Parse(text)).first;
  }
  return it->second;
}

std::string Hex4(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04x", v);
  return buf;
}

std::string Vendor(const char* file, std::uint16_t vendor) {
  const IdList& list = List(file);
  const auto it = list.vendors.find(vendor);
  return it != list.vendors.end() ? it->second : "Vendor " + Hex4(vendor);
}

std::string Device(const char* file, std::uint16_t vendor, std::uint16_t device) {
  const IdList& list = List(file);
  const auto it = list.devices.find(std::uint32_t{vendor} << 16 | device);
  return it != list.devices.end() ? it->second : "Device " + Hex4(device);
}

constexpr const char* kPciIds = "usr/share/misc/pci.ids";
constexpr const char* kUsbIds = "usr/share/misc/usb.ids";

}  // namespace

std::string PciVendorName(std::uint16_t vendor) {
  return Vendor(kPciIds, vendor);
}
std::string PciDeviceName(std::uint16_t vendor, std::uint16_t device) {
  return Device(kPciIds, vendor, device);
}
std::string PciName(std::uint16_t vendor, std::uint16_t device) {
  return PciVendorName(vendor) + " " + PciDeviceName(vendor, device);
}

std::string UsbVendorName(std::uint16_t vendor) {
  return Vendor(kUsbIds, vendor);
}
std::string UsbProductName(std::uint16_t vendor, std::uint16_t product) {
  return Device(kUsbIds, vendor, product);
}
std::string UsbName(std::uint16_t vendor, std::uint16_t product) {
  return UsbVendorName(vendor) + " " + UsbProductName(vendor, product);
}

}  // namespace sysinfo
