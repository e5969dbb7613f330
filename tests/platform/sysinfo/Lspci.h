#pragma once
// This machine's PCI devices as lspci lists them: "lspci -mm -n" gives the numbers and
// "lspci -mm" the names, the same devices in the same order.

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace testsupport {

struct LspciDevice {
  std::string slot;                // "00:02.0"
  std::string classCode;           // "0106"
  std::string vendorId, deviceId;  // "1af4", "1042"
  std::string vendor, device;      // the names
};

inline std::vector<LspciDevice> LspciDevices() {
  // The quoted fields of a line, after its slot.
  auto fields = [](const std::string& line) {
    std::vector<std::string> f{line.substr(0, line.find(' '))};
    for (std::size_t at = 0; (at = line.find('"', at)) != std::string::npos;) {
      const std::size_t end = line.find('"', at + 1);
      if (end == std::string::npos) break;
      f.push_back(line.substr(at + 1, end - at - 1));
      at = end + 1;
    }
    return f;
  };
  std::vector<LspciDevice> out;
  std::istringstream numbers(RunCommand("lspci -mm -n 2>/dev/null"));
  std::istringstream names(RunCommand("lspci -mm 2>/dev/null"));
  for (std::string n, m; std::getline(numbers, n) && std::getline(names, m);) {
    const auto a = fields(n), b = fields(m);
    if (a.size() >= 4 && b.size() >= 4) out.push_back({a[0], a[1], a[2], a[3], b[2], b[3]});
  }
  return out;
}

}  // namespace testsupport
