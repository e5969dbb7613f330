#pragma once
// The monitor EDID hooks: the reader of the display entries of the host's registry and the
// decoder of an EDID block. Linux offers no such registry entries, so the reader adds no
// monitor and the decoder gives no report.

#include <cstdint>
#include <string>

namespace wmibrowser {

// Keeps HostInfo.Monitor when it finds no monitor; returns "".
std::string ReadMonitorEDID();
std::string DecodeEDID(std::string& monitor, std::string& edid, std::int16_t& mode);

}  // namespace wmibrowser
