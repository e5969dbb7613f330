#pragma once
// The vendor, the device kind and the vendor category of a host from its sysObjectID value
// (the value form of the codec: enterprises 128 to 255 read "129." and their second octet).

#include <string>

namespace snmpdevice {

// The vendor text ("" when no rule matches); may set imageKey, VendorCategory and the record's
// UnitType and OS.
std::string IdentifyVendor(const std::string& sysObjectIdValue, std::string& imageKey);
// Unit type, model and operating system of a few exact identifiers.
void ClassifyBySysObjectID(const std::string& sysObjectIdValue);

}  // namespace snmpdevice
