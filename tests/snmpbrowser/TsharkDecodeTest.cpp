// The requests as a protocol analyser reads them off the wire: captured by the scripted
// agent, wrapped into a capture file and decoded by tshark.
#include <gtest/gtest.h>

#include <sstream>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/snmpbrowser/RecordingTree.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/snmpbrowser/TestResponder.h"
#include "tests/snmpbrowser/TsharkRows.h"
#include "tests/support/TestSupport.h"

namespace {

using snmptest::Received;
using snmptest::Reply;
using snmptest::Row;
using snmptest::DecodeWithTshark;

// The request id as BER reads the single octet the request carries.
std::string SignedId(int id) {
  // One octet from 128 up is negative in BER: 200 reads as -56.
  return std::to_string(id < 128 ? id : id - 256);
}

TEST(TsharkDecode, EveryRequestIsValidSnmpV1) {
  if (!snmptest::HaveProgram("tshark") || !snmptest::HaveProgram("text2pcap")) {
    GTEST_SKIP() << "tshark not installed";
  }
  const snmpbrowser::SnmpSettings saved = snmpbrowser::GetSnmpSettings();
  snmptest::RecordingTree tree;
  // Answers for the walk: two names under 1.3.6.1.4.1.232, then one outside.
  const std::vector<std::string> table = {"1.3.6.1.4.1.129.104.1.1", "1.3.6.1.4.1.129.104.1.129.72",
                                          "1.3.6.1.4.1.191.8.1"};
  // Answers with the first table name that sorts after the requested one, comparing content
  // octets, and echoes the requested name when there is none. The walk thus asks for 232, gets
  // 232.1.1, asks for that, gets 232.1.200, asks for that and gets a name under 191.8, outside its
  // root, which ends it after three requests.
  snmptest::TestResponder agent([&](const Received& r) -> std::vector<Reply> {
    snmptest::ResponseSpec s;
    s.id = r.id;
    s.community = r.message.community;
    s.nameOctets = r.nameOctets;
    for (const auto& name : table) {
      if (snmptest::NameOctets(name) > r.nameOctets) {
        s.nameOctets = snmptest::NameOctets(name);
        break;
      }
    }
    return {{snmptest::BuildResponse(s)}};
  });
  snmpbrowser::SnmpSettings s = saved;
  s.agentPort = agent.port();
  s.defaultWait = std::chrono::milliseconds(300);
  snmpbrowser::SetSnmpSettings(s);

  std::string longOid = "1.3.6.1.4.1.8072";
  // Each 1000 takes two octets, so the 60 of them add 120 and push the message past 127 octets,
  // where its length needs the long form.
  for (int i = 0; i < 60; ++i) longOid += ".1000";
  snmpbrowser::ResetSnmpState();
  snmpbrowser::SnmpGet("127.0.0.1", "public", "1.3.6.1.2.1.1.2.0", "System MIB", 1);
  snmpbrowser::SnmpGetNext("127.0.0.1", "lt-com", "1.3.6.1.2.1.1", "System MIB", 1);
  std::string root = "1.3.6.1.4.1.232.";
  snmpbrowser::SnmpWalk("127.0.0.1", "walker", "1.3.6.1.4.1.232", root, "Vendor");
  snmpbrowser::SnmpGet("127.0.0.1", std::string(40, 'c'), longOid, "Long", 1);
  // Put back before the assertions, since a failing ASSERT leaves the test at once.
  snmpbrowser::SetSnmpSettings(saved);

  const auto requests = agent.Requests();
  // One get, one get-next, three requests of the walk and the long get.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_GT(requests[5].bytes.size(), 127u);

  // In sending order, with names as tshark prints them: 129.104 on the wire is 232 here, and
  // 129.72 is 200.
  struct Expected {
    const char* community;
    const char* pdu;  // 0 get-request, 1 get-next-request
    std::string name;
  } expected[] = {
      {"public", "0", "1.3.6.1.2.1.1.2.0"},
      {"lt-com", "1", "1.3.6.1.2.1.1"},
      {"walker", "1", "1.3.6.1.4.1.232"},
      {"walker", "1", "1.3.6.1.4.1.232.1.1"},
      {"walker", "1", "1.3.6.1.4.1.232.1.200"},
      {"cccccccccccccccccccccccccccccccccccccccc", "0", longOid},
  };
  testsupport::TempDir dir;
  const auto rows = DecodeWithTshark(requests, dir);
  ASSERT_EQ(rows.size(), requests.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].version, "0");
    EXPECT_EQ(rows[i].community, expected[i].community);
    EXPECT_EQ(rows[i].pdu, expected[i].pdu);
    EXPECT_EQ(rows[i].requestId, SignedId(requests[i].id));
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].info.find("Malformed"), std::string::npos) << rows[i].info;
  }
}

}  // namespace
