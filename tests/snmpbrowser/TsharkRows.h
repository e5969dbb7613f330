#pragma once
// Requests as a protocol analyser reads them: the captured datagrams wrapped into a capture
// file (UDP to port 161) and decoded by tshark, one row per request.

#include <string>
#include <vector>

#include "tests/snmpbrowser/TestResponder.h"
#include "tests/support/TestSupport.h"

namespace snmptest {

struct Row {
  std::string version, community, pdu, requestId, name, info;
};

std::vector<Row> DecodeWithTshark(const std::vector<Received>& requests,
                                  const testsupport::TempDir& dir);

}  // namespace snmptest
