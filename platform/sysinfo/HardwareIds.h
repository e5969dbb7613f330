#pragma once
// Vendor and device names by their numbers, from the system's pci.ids and usb.ids lists
// (usr/share/misc below the system root). Each list is read once per root; names the list
// lacks read as lspci shows them ("Vendor 1af4", "Device 1045").

#include <cstdint>
#include <string>

namespace sysinfo {

std::string PciVendorName(std::uint16_t vendor);
std::string PciDeviceName(std::uint16_t vendor, std::uint16_t device);
// "<vendor> <device>", as lspci -mm puts the two side by side.
std::string PciName(std::uint16_t vendor, std::uint16_t device);

std::string UsbVendorName(std::uint16_t vendor);
std::string UsbProductName(std::uint16_t vendor, std::uint16_t product);
std::string UsbName(std::uint16_t vendor, std::uint16_t product);

}  // namespace sysinfo
