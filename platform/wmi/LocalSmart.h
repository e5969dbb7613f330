#pragma once
// Reading of smartctl's health verdict.

#include <string>

namespace wmi::local {

// The verdict of `smartctl -H` output: true with *predictFailure false for PASSED or OK, true
// for any other verdict; false when the output holds none.
bool ParseSmartHealth(const std::string& output, bool* predictFailure);

}  // namespace wmi::local
