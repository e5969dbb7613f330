#pragma once
// The value maps the platform documents for coded properties: the text of each code, from the
// first listed code on (an empty text: the code has none).

#include <string>
#include <string_view>

namespace wmi {

// Win32_SystemEnclosure.ChassisTypes, codes 1 to 24.
std::string_view ChassisTypeName(long code);
// Win32_PortConnector.ConnectorType, 0 to 82.
std::string_view ConnectorTypeName(long code);
// Win32_PhysicalMemory.FormFactor, 0 to 12.
std::string_view MemoryFormFactorName(long code);
// Win32_PhysicalMemory.MemoryType, 0 to 18.
std::string_view MemoryTypeName(long code);
// The controllers' ProtocolSupported (Win32_IDEController), 1 to 47.
std::string_view ProtocolSupportedName(long code);

}  // namespace wmi
