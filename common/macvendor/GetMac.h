#pragma once
// The maker of a network adapter from the first three bytes of its MAC address, read from the
// vendor database MacVendor.mdb in the program's folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace macvendor {

inline constexpr const char* kVendorDatabase = "MacVendor.mdb";

// The vendor key of a MAC text: its first 8 characters in upper case ("00:0C:29").
std::string VendorKey(std::string_view mac);

// The vendor that MacVendor.mdb (found without regard to case) in the folder holds for the
// MAC's key (the first row of the key); "" when the file is missing, cannot be read or has no
// row for the key. The table is read once and read again when the file changes.
std::string LookupMacVendorIn(const std::filesystem::path& folder, std::string_view mac);

// The same with the running program's folder.
std::string LookupMacVendor(std::string_view mac);

// The hardware address of a neighbour by its dotted address, as upper-case hexadecimal pairs
// joined by ":"; false (and mac unchanged) when none is known and none answers. A text that is
// no dotted address, and 0.0.0.0, ask nothing.
bool SendArpMac(const std::string& address, std::string& mac);
// The same as a result: "" when there is none.
std::string GetMacAddress(const std::string& address);

}  // namespace macvendor
