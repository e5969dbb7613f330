#pragma once
// The monitor module: the monitors of the connected host's display device entries, read
// through its registry provider, and the decoder of an EDID block (given as hex text) into a
// monitor name or a report, with the maker and model tables it names monitors by.

#include <cstdint>
#include <string>

namespace wmibrowser {

// Appends one ";name|hex" entry per present monitor to HostInfo.MonitorEDID and sets
// HostInfo.Monitor to ";name" per monitor; Monitor keeps its text when none is found.
// Returns "".
std::string ReadMonitorEDID();

// mode 0: the monitor's name; 1: the report (CR LF lines); any other mode: "".
std::string DecodeEDID(std::string& strMonitor, std::string& strEDID, std::int32_t& mode);

// The low eight bits of the decimal number text, most significant first.
std::string ByteToBinaryText(const std::string& number);

// The maker of a three-letter PNP code; an unknown code comes back as it is.
std::string PnpMakerName(const std::string& code);
// The model of a seven-character PNP id; "" when it is not in the table.
std::string PnpModelName(const std::string& id);

// The tables' sizes, for their users' checks.
std::size_t PnpMakerCount();
std::size_t PnpModelCount();
// Row i of the model table: its id and name.
std::pair<std::string, std::string> PnpModelRow(std::size_t i);

}  // namespace wmibrowser
