#pragma once
// snmpd "pass" entries that answer the agent status objects of Compaq, Dell and HP printer
// agents with fixed values, through one small script.

#include <filesystem>
#include <string>

namespace snmptest {

// Writes the script into dir and returns the snmpd lines that use it: Compaq status 2, Dell
// 3 and 4, the HP printer status row 1 = 5.
std::string StatusPassLines(const std::filesystem::path& dir);

}  // namespace snmptest
