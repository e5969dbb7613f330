#include "platform/sysinfo/HardwareIds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/sysinfo/SysRoot.h"

namespace sysinfo {

namespace {

// A list is read once for its vendors and where each vendor's devices begin; a device's
// name is looked up in its vendor's lines when first asked, so that the tens of thousands of
// device lines are never held in memory.
struct IdList {
  std::filesystem::path file;
  std::unordered_map<std::uint32_t, std::pair<std::string, std::streamoff>> vendors;
  std::unordered_map<std::uint32_t, std::string> devices;  // vendor << 16 | device, as found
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

bool OpenList(const std::filesystem::path& file, std::ifstream* in) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  in->open(file, std::ios::binary);
  return in->is_open();
}

// Vendors at the start of a line, their devices one tab in, subsystems two tabs in; the
// classes and other tables after the vendors have lines of another shape.
void ReadVendors(IdList* list) {
  std::ifstream in;
  if (!OpenList(list->file, &in)) return;
  std::streamoff offset = 0;
  for (std::string line; std::getline(in, line);) {
    offset += static_cast<std::streamoff>(line.size()) + 1;
    if (line.empty() || line[0] == '#' || line[0] == '\t') continue;
    std::uint16_t id = 0;
    std::string name;
    if (IdLine(line, &id, &name))
      list->vendors.emplace(id, std::make_pair(std::move(name), offset));
  }
}

// The device lines that follow a vendor's line, up to the next line that is not indented.
std::string FindDevice(const IdList& list, std::streamoff at, std::uint16_t device) {
  std::ifstream in;
  if (!OpenList(list.file, &in) || !in.seekg(at)) return {};
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '\t') break;
    std::uint16_t id = 0;
    std::string name;
    if (line.size() > 1 && line[1] != '\t' &&
        IdLine(std::string_view(line).substr(1), &id, &name) && id == device)
      return name;
  }
  return {};
}

std::mutex& ListMutex() {
  static std::mutex m;
  return m;
}

// The list of a file below the root; the caller holds ListMutex.
IdList& List(const char* file) {
  static std::map<std::string, IdList> lists;
  const std::filesystem::path path = SysRoot() / file;
  auto it = lists.find(path.string());
  if (it == lists.end()) {
    it = lists.emplace(path.string(), IdList{}).first;
    it->second.file = path;
    ReadVendors(&it->second);
  }
  return it->second;
}

std::string Hex4(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04x", v);
  return buf;
}

std::string Vendor(const char* file, std::uint16_t vendor) {
  std::lock_guard<std::mutex> lock(ListMutex());
  const IdList& list = List(file);
  const auto it = list.vendors.find(vendor);
  return it != list.vendors.end() ? it->second.first : "Vendor " + Hex4(vendor);
}

std::string Device(const char* file, std::uint16_t vendor, std::uint16_t device) {
  std::lock_guard<std::mutex> lock(ListMutex());
  IdList& list = List(file);
  const std::uint32_t key = std::uint32_t{vendor} << 16 | device;
  auto found = list.devices.find(key);
  if (found == list.devices.end()) {
    const auto v = list.vendors.find(vendor);
    found = list.devices
                .emplace(key, v == list.vendors.end() ? std::string()
                                                      : FindDevice(list, v->second.second, device))
                .first;
  }
  return !found->second.empty() ? found->second : "Device " + Hex4(device);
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
