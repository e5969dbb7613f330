// Whole host walks through the real requests: snmpd serves a recorded device (or this
// machine's own agent), the device knowledge runs its plan, and the tree and the host record
// are compared with the fixture's hand-written expectations.
#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/DeviceSettings.h"
#include "snmpbrowser/device/SnmpDeviceKnowledge.h"
#include "tests/snmpbrowser/DeviceWalk.h"

namespace {

using snmpbrowser::State;

using snmptest::DeviceWalk;

using snmp_device_cisco = DeviceWalk;
using snmp_device_windows = DeviceWalk;
using snmp_device_linux = DeviceWalk;

// The fixture is served by a real snmpd, and the plan's requests go out through the browser's own
// code and are noted on the way. CheckExpected compares the decoded result; the Sent checks below
// cover what a tree cannot show, namely which requests were made or left out.
TEST_F(snmp_device_cisco, Catalyst3750FromItsRecording) {
  std::string error;
  snmptest::FixturePeer agent("cisco_3750", &error);
  ASSERT_TRUE(agent.ok()) << error;
  Walk(agent.peer().port());
  EXPECT_TRUE(State().HostAnswered);
  snmptest::CheckExpected(snmptest::DeviceFixturePath("cisco_3750.expected"), tree, "127.0.0.1");
  // Table 1 and Table 2 went out, none of the vendor agent probes.
  EXPECT_TRUE(Sent("walk", "1.3.6.1.2.1.2.2.1.2."));
  EXPECT_TRUE(Sent("walk", "1.3.6.1.2.1.25.6.3.1.2."));
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.9.5.1.2."));
  // These three are the VMware, Compaq and IBM probes. They must be absent altogether: a probe
  // that went out and found nothing would leave the same tree, so the expectations file could not
  // tell the difference.
  EXPECT_FALSE(Sent("get", "1.3.6.1.4.1.6876.1.1.0"));
  EXPECT_FALSE(Sent("get", "1.3.6.1.4.1.232.2.2.4.2.0"));
  EXPECT_FALSE(Sent("getnext", "1.3.6.1.4.1.2"));
}

// Checks the datagrams themselves rather than the plan's calls, so it also covers how a walk's
// start is put on the wire. A walk noted in the plan as "1.3.6.1.2.1.2.2.1.2." is seen here by its
// first request, which names "1.3.6.1.2.1.2.2.1.2.0". Capturing needs both tools and the right to
// listen on the loopback; without them the test is skipped, not failed.
TEST_F(snmp_device_cisco, OnTheWireEveryHostAndCiscoListsWithoutProbes) {
  if (!snmptest::HaveProgram("dumpcap") || !snmptest::HaveProgram("tshark")) {
    GTEST_SKIP() << "tshark not installed";
  }
  std::string error;
  snmptest::FixturePeer agent("cisco_3750", &error);
  ASSERT_TRUE(agent.ok()) << error;
  testsupport::TempDir dir;
  // The capture has to be running before Walk sends its first datagram, or names[0] below would
  // not be the probe.
  snmptest::LoopbackCapture capture(dir.path(), agent.peer().port());
  if (!capture.started()) GTEST_SKIP() << "cannot capture on lo: " << capture.log();
  Walk(agent.peer().port());
  const std::vector<std::string> names = capture.RequestNames();
  auto has = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  ASSERT_FALSE(names.empty());
  // sysObjectID comes first because its answer decides which vendor lists follow.
  EXPECT_EQ(names[0], "1.3.6.1.2.1.1.2.0");
  EXPECT_TRUE(has("1.3.6.1.2.1.2.2.1.2.0"));     // Table 1: interfaces
  EXPECT_TRUE(has("1.3.6.1.2.1.25.2.2.0"));      // Table 1: memory
  EXPECT_TRUE(has("1.3.6.1.2.1.25.6.3.1.2.0"));  // Table 1: installed software
  EXPECT_TRUE(has("1.3.6.1.4.1.9.2.0"));         // Table 2
  EXPECT_TRUE(has("1.3.6.1.4.1.9.9.25.1.1.1.2.0"));
  EXPECT_TRUE(has("1.3.6.1.4.1.9.5.1.2.0"));
  EXPECT_FALSE(has("1.3.6.1.4.1.6876.1.1.0"));
  EXPECT_FALSE(has("1.3.6.1.4.1.232.2.2.4.2.0"));
  EXPECT_FALSE(has("1.3.6.1.4.1.674.10892.1.300.10.1.9.1"));
  EXPECT_FALSE(has("1.3.6.1.4.1.2"));
}

// Guards the other tests on this recording: if snmpd served a record altered or left one out,
// their expectations would be measured against the wrong device.
TEST_F(snmp_device_cisco, ServedFixtureWalksBackUnchanged) {
  if (!snmptest::HaveProgram("snmpwalk")) GTEST_SKIP() << "snmpwalk not installed";
  snmptest::ExpectWalksBack("cisco_3750");
}

// The counterpart of the Cisco walk: the sysObjectID does not rule the probes out, so they are
// sent, but the recording holds nothing that makes one count.
TEST_F(snmp_device_windows, WindowsXpFromItsRecording) {
  std::string error;
  snmptest::FixturePeer agent("windows_xp", &error);
  ASSERT_TRUE(agent.ok()) << error;
  Walk(agent.peer().port());
  EXPECT_EQ(tree.vendorText, "Windows NT");
  snmptest::CheckExpected(snmptest::DeviceFixturePath("windows_xp.expected"), tree, "127.0.0.1");
  // Not a Cisco: the probes went out and found no vendor agent.
  EXPECT_TRUE(Sent("get", "1.3.6.1.4.1.6876.1.1.0"));
  EXPECT_TRUE(Sent("get", "1.3.6.1.4.1.674.10892.1.300.10.1.9.1"));
  EXPECT_TRUE(Sent("getnext", "1.3.6.1.4.1.2"));
  // 0 means that neither the Compaq probe (1) nor the Dell probe (2) brought a value.
  EXPECT_EQ(State().HostRecord.SNMPClient, 0);
}

// Reads a name and a number from each line and drops the rest, such as the "kB" unit, so that the
// next read starts at a name. Returns -1 if the file cannot be read or has no MemTotal line; the
// caller asserts a positive result before using it.
long MemTotalKb() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  long kb = 0;
  while (in >> name >> kb) {
    if (name == "MemTotal:") return kb;
    in.ignore(256, '\n');
  }
  return -1;
}

// Walks a live agent instead of a recording, so the expected values come from the configuration
// given to snmpd and from /proc/meminfo.
TEST_F(snmp_device_linux, ThisMachinesAgent) {
  testsupport::TempDir dir;
  snmptest::SnmpdConfig config;
  config.sysObjectId = ".1.3.6.1.4.1.2021.250.10";
  snmptest::SnmpdPeer agent(dir.path(), config);
  std::string error;
  ASSERT_TRUE(agent.Start(&error)) << error;
  // The first community gets no answer from this agent; the record must end up with the second one
  // alone, not with the list.
  Walk(agent.port(), "wrong," + config.community);
  EXPECT_EQ(tree.vendorText, "Linux");
  EXPECT_EQ(Member("UnitType"), "Server");
  EXPECT_EQ(Member("OS"), "Linux");
  EXPECT_EQ(Member("SNMPCommunity"), config.community);
  EXPECT_EQ(Member("Datamaskinnavn"), config.sysName);
  EXPECT_EQ(Member("MIBLocation"), config.sysLocation);
  const long kb = MemTotalKb();
  ASSERT_GT(kb, 0);
  // Adding 512 before dividing rounds to the nearest MB: 1535 kB gives 2047 / 1024 = 1, and 1536
  // kB gives 2048 / 1024 = 2.
  EXPECT_EQ(Member("MemoryTotal"), std::to_string((kb + 512) / 1024));
  EXPECT_EQ(Member("MEM"), ";Total Memory: " + std::to_string((kb + 512) / 1024) + " MB");
  EXPECT_EQ(Member("DiskRaidDisk"), "");
  EXPECT_EQ(Member("DiskRaidVolume"), "");
  EXPECT_EQ(Member("DiskRaidController"), "");
  EXPECT_NE(Member("Nettverkskort"), "");  // the loopback's name is "lo", kept
  EXPECT_EQ(tree.Find("127.0.0.1")->image, "linux");
}

// The agent answers, but its default sysObjectID matches no vendor. The vendor node must still be
// there, with an empty text, and no unit type may be guessed.
TEST_F(snmp_device_linux, StockSysObjectIdNamesNoVendor) {
  testsupport::TempDir dir;
  snmptest::SnmpdPeer agent(dir.path(), snmptest::SnmpdConfig{});
  std::string error;
  ASSERT_TRUE(agent.Start(&error)) << error;
  Walk(agent.port(), agent.config().community);
  EXPECT_TRUE(State().HostAnswered);
  EXPECT_EQ(tree.vendorText, "");
  ASSERT_NE(tree.Find("127.0.0.1vendor"), nullptr);
  EXPECT_EQ(Member("UnitType"), "");
}

// Removes the knowledge that SetUp installed and calls the walk directly, since the Walk helper
// takes the community by value and would hide the change made to it.
TEST_F(snmp_device_linux, WithoutTheDeviceKnowledgeOnlyTheSystemMib) {
  snmpbrowser::SetDeviceKnowledge(nullptr);
  testsupport::TempDir dir;
  snmptest::SnmpdPeer agent(dir.path(), snmptest::SnmpdConfig{});
  std::string error;
  ASSERT_TRUE(agent.Start(&error)) << error;
  snmpbrowser::SnmpSettings s = saved_;
  s.agentPort = agent.port();
  snmpbrowser::SetSnmpSettings(s);
  // A value left from an earlier host; the check for an empty MaskinType below shows that a walk
  // clears the record even without device knowledge.
  State().HostRecord.MaskinType = dat::Variant("stale");
  std::string host = "127.0.0.1";
  std::string community = "x," + agent.config().community;
  snmpbrowser::Knowledge().WalkVendorSections(host, community);
  EXPECT_TRUE(State().HostAnswered);
  EXPECT_EQ(community, agent.config().community);
  EXPECT_EQ(Member("SNMPCommunity"), agent.config().community);
  EXPECT_EQ(Member("MaskinType"), "");
  // The tree has the probe's seven answers and nothing more, undecoded.
  EXPECT_TRUE(requests.requests.empty());
  // A node's key is the host and the identifier joined without a separator, here
  // "127.0.0.11.3.6.1.2.1.1.5.0".
  ASSERT_NE(tree.Find("127.0.0.1"
                      "1.3.6.1.2.1.1.5.0"),
            nullptr);
  EXPECT_EQ(tree.Find("127.0.0.1"
                      "1.3.6.1.2.1.1.5.0")
                ->text,
            agent.config().sysName);
  EXPECT_EQ(tree.nodes.size(), 3u + 1u + 7u);  // host, community, vendor, the section, 7 answers
}

// With no agent on the port, the plan must stop after its probe instead of waiting out a time-out
// for each further request. No host node may be filed either. The wait is cut to 200 ms because it
// is expected to run out.
TEST_F(snmp_device_linux, HostThatDoesNotAnswerCostsOneProbe) {
  snmpbrowser::SnmpSettings s = saved_;
  s.agentPort = snmptest::FreeUdpPort();
  s.defaultWait = std::chrono::milliseconds(200);
  snmpbrowser::SetSnmpSettings(s);
  std::string host = "127.0.0.1";
  std::string community = "public";
  snmpbrowser::Knowledge().WalkVendorSections(host, community);
  EXPECT_FALSE(State().HostAnswered);
  ASSERT_EQ(requests.requests.size(), 1u);
  EXPECT_EQ(requests.requests[0].kind, "probe");
  EXPECT_EQ(Member("SNMPCommunity"), "");
  EXPECT_TRUE(tree.nodes.empty());
}

}  // namespace
