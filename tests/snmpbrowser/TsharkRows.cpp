/*
 * Turns recorded requests into rows of fields as tshark reads them. The octets are written as a
 * hex dump, text2pcap makes a capture file of it, and tshark prints one line per packet, which is
 * split at the bars. Both programs must be installed, and their files stay in dir.
 */
#include "tests/snmpbrowser/TsharkRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace snmptest {

std::vector<Row> DecodeWithTshark(const std::vector<Received>& requests,
                                  const testsupport::TempDir& dir) {
  std::ostringstream dump;
  for (const auto& r : requests) {
    // Offset 0000 starts a new packet in text2pcap's input, so each request becomes a datagram of
    // its own.
    dump << "0000";
    // Room for a space, two hex digits and the closing null.
    char hex[4];
    for (unsigned char c : r.bytes) {
      std::snprintf(hex, sizeof hex, " %02X", c);
      dump << hex;
    }
    dump << "\n\n";
  }
  testsupport::WriteFile(dir / "requests.txt", dump.str());
  int status = 0;
  // The dump holds bare SNMP messages; -u puts UDP headers from port 40000 to 161 in front of
  // them, and tshark picks its SNMP decoder by port 161.
  testsupport::RunCommand("text2pcap -q -u 40000,161 '" + (dir / "requests.txt").string() + "' '" +
                              (dir / "requests.pcap").string() + "' 2>&1",
                          &status);
  EXPECT_EQ(status, 0);
  std::string out = testsupport::RunCommand(
      "tshark -n -r '" + (dir / "requests.pcap").string() +
          "' -T fields -E separator='|' -e snmp.version -e snmp.community -e snmp.data"
          " -e snmp.request_id -e snmp.name -e _ws.col.Info 2>/dev/null",
      &status);
  EXPECT_EQ(status, 0);
  std::vector<Row> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    Row row;
    std::istringstream fields(line);
    std::getline(fields, row.version, '|');
    std::getline(fields, row.community, '|');
    std::getline(fields, row.pdu, '|');
    std::getline(fields, row.requestId, '|');
    std::getline(fields, row.name, '|');
    // Read to the end of the line, so a bar inside the info text does not cut it short.
    std::getline(fields, row.info);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace snmptest
