#pragma once
// The ICMP counters of the calling process's network namespace, from /proc/net/snmp: how many
// echo requests it has sent, for tests that count what went out.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The value of the "Icmp:" column of that name; -1 when it cannot be read.
inline long IcmpCounter(const std::string& column) {
  std::ifstream in("/proc/net/snmp");
  std::string header, values, line;
  while (std::getline(in, line)) {
    if (line.rfind("Icmp: ", 0) != 0) continue;
    if (header.empty()) {
      header = line;
    } else {
      values = line;
      break;
    }
  }
  std::istringstream h(header), v(values);
  std::string name, value;
  while (h >> name && v >> value) {
    if (name == column) return std::stol(value);
  }
  return -1;
}

inline long EchoRequestsSent() {
  return IcmpCounter("OutEchos");
}

}  // namespace testsupport
