// Whole walks of composed vendor agents: snmpd serves each fixture in its agent's layout, the
// plan probes and walks it through the real requests, and the tree and the host record are
// compared with the fixture's hand-written expectations.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/snmpbrowser/DeviceWalk.h"

namespace {

using snmpbrowser::State;

const std::string kHost = "127.0.0.1";

class VendorWalk : public snmptest::DeviceWalk {
 protected:
  // Serves the fixture, walks it through the plan and checks its expectations.
  void WalkFixture(const std::string& fixture, bool debug = false,
                   const std::string& extraConfig = "") {
    std::string error;
    snmptest::FixturePeer agent(fixture, &error, extraConfig);
    ASSERT_TRUE(agent.ok()) << error;
    State().DebugOpt = debug;
    Walk(agent.peer().port());
    ASSERT_TRUE(State().HostAnswered);
    if (!debug) {
      snmptest::CheckExpected(snmptest::DeviceFixturePath(fixture + ".expected"), tree, kHost);
    }
  }
  const snmptest::TreeNode* Node(const std::string& key) const { return tree.Find(kHost + key); }
};

// snmpd encodes the enterprises of 128 and more as the octet forms the roots match, and gives
// every composed record back as written.
TEST(snmp_device_fixtures, ServedFixturesWalkBackUnchanged) {
  if (!snmptest::HaveProgram("snmpd") || !snmptest::HaveProgram("snmpwalk")) {
    GTEST_SKIP() << "snmpd or snmpwalk not installed";
  }
  for (const char* fixture :
       {"compaq_proliant", "dell_poweredge", "ibm_xseries", "hp_laserjet", "hp_procurve_agent",
        "netware_server", "canon_printer", "ricoh_printer", "lexmark_printer", "dell_printer",
        "minolta_printer", "vmware_esx"}) {
    SCOPED_TRACE(fixture);
    snmptest::ExpectWalksBack(fixture);
  }
}

using snmp_device_compaq = VendorWalk;

TEST_F(snmp_device_compaq, ProLiantThroughThePlan) {
  WalkFixture("compaq_proliant");
  EXPECT_TRUE(Sent("get", "1.3.6.1.4.1.232.2.2.4.2.0"));
  EXPECT_FALSE(Sent("get", "1.3.6.1.4.1.674.10892.1.300.10.1.9.1"));
  EXPECT_FALSE(Sent("getnext", "1.3.6.1.4.1.2"));
}

// A level-1 cache ends its decoding before the debug suffix, so it makes no node even then.
TEST_F(snmp_device_compaq, LevelOneCacheHasNoNodeInDebug) {
  WalkFixture("compaq_proliant", true);
  EXPECT_EQ(Node("1.3.6.1.4.1.129.104.1.2.2.3.1.3.0.1"), nullptr);
  EXPECT_EQ(Node("1.3.6.1.4.1.129.104.1.2.2.3.1.3.1.1"), nullptr);
  ASSERT_NE(Node("1.3.6.1.4.1.129.104.1.2.2.1.1.3.1"), nullptr);
  EXPECT_EQ(State().HostRecord.CPU.text(), "2 x B 2800 MHz (512 Kb L2Cache)");
}

using snmp_device_dell = VendorWalk;

TEST_F(snmp_device_dell, PowerEdgeWithItsArrayAndAdaptecTables) {
  WalkFixture("dell_poweredge");
  // The Compaq probe went unanswered, the Dell probe opened the Dell list.
  EXPECT_TRUE(Sent("get", "1.3.6.1.4.1.232.2.2.4.2.0"));
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.795.3.5.5."));
  EXPECT_FALSE(Sent("getnext", "1.3.6.1.4.1.2"));
}

using snmp_device_ibm = VendorWalk;

TEST_F(snmp_device_ibm, XSeriesAfterUnansweredCompaqAndDellProbes) {
  WalkFixture("ibm_xseries");
  EXPECT_TRUE(Sent("get", "1.3.6.1.4.1.232.2.2.4.2.0"));
  EXPECT_TRUE(Sent("get", "1.3.6.1.4.1.674.10892.1.300.10.1.9.1"));
  EXPECT_TRUE(Sent("getnext", "1.3.6.1.4.1.2"));
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.2.6.167"));
}

using snmp_device_hp = VendorWalk;

// The print server also grants the printers' factory community, which the status gets use.
TEST_F(snmp_device_hp, LaserJetBehindAPrintServer) {
  WalkFixture("hp_laserjet", false, "rocommunity pelgrink default\n");
  int printGets = 0;
  for (const auto& r : requests.requests) {
    const bool printGet =
        r.kind == "get" && (r.caption == "HP-Print Status" || r.caption == "HP-Print IP-config");
    EXPECT_EQ(r.community, printGet ? "pelgrink" : "public") << r.Line();
    printGets += printGet;
  }
  EXPECT_EQ(printGets, 9);
}

// On the wire: the status and IP gets go out with the printers' community, the rest with the
// caller's.
TEST_F(snmp_device_hp, LaserJetGetsCarryThePrintersCommunityOnTheWire) {
  if (!snmptest::HaveProgram("dumpcap") || !snmptest::HaveProgram("tshark")) {
    GTEST_SKIP() << "tshark not installed";
  }
  std::string error;
  snmptest::FixturePeer agent("hp_laserjet", &error, "rocommunity pelgrink default\n");
  ASSERT_TRUE(agent.ok()) << error;
  testsupport::TempDir dir;
  snmptest::LoopbackCapture capture(dir.path(), agent.peer().port());
  if (!capture.started()) GTEST_SKIP() << "cannot capture on lo: " << capture.log();
  snmpbrowser::SnmpSettings s = saved_;
  s.agentPort = agent.peer().port();
  snmpbrowser::SetSnmpSettings(s);
  std::string host = kHost;
  std::string community = "public";
  snmpbrowser::Knowledge().WalkVendorSections(host, community);
  const std::vector<std::string> sent = capture.RequestCommunities();
  auto has = [&](const std::string& line) {
    return std::find(sent.begin(), sent.end(), line) != sent.end();
  };
  EXPECT_TRUE(has("1.3.6.1.4.1.11.2.4.3.1.2.0|pelgrink"));
  EXPECT_TRUE(has("1.3.6.1.4.1.11.2.3.9.1.1.7.0|pelgrink"));
  EXPECT_TRUE(has("1.3.6.1.4.1.11.2.4.3.5.12.0|pelgrink"));
  EXPECT_TRUE(has("1.3.6.1.4.1.11.2.3.9.1.1.2.0|public"));  // the status walk
  EXPECT_FALSE(has("1.3.6.1.4.1.11.2.4.3.1.2.0|public"));
}

TEST_F(snmp_device_hp, ProCurveSwitch) {
  WalkFixture("hp_procurve_agent");
}

TEST_F(snmp_device_hp, NetWareServer) {
  WalkFixture("netware_server");
}

using snmp_device_printers = VendorWalk;

TEST_F(snmp_device_printers, CanonProductModelAndSerial) {
  WalkFixture("canon_printer");
}

TEST_F(snmp_device_printers, RicohProductVersionAndSerial) {
  WalkFixture("ricoh_printer");
}

TEST_F(snmp_device_printers, LexmarkPageCount) {
  WalkFixture("lexmark_printer");
}

TEST_F(snmp_device_printers, DellPrinterPageCount) {
  WalkFixture("dell_printer");
}

// Only the debug walk reaches the enterprise; its objects get the caption of octet 148.
TEST_F(snmp_device_printers, MinoltaDebugWalk) {
  WalkFixture("minolta_printer", true);
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.2590."));
  const snmptest::TreeNode* n = Node("1.3.6.1.4.1.148.30.1.1.2.1.0");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->text, "Minolta: magicolor 2300(1.3.6.1.4.1.148.30.1.1.2.1.0)");
}

// Debugging shows the object a row does not name, with its identifier.
TEST_F(snmp_device_printers, OtherCanonObjectOnlyInDebug) {
  WalkFixture("canon_printer", true);
  const snmptest::TreeNode* n = Node("1.3.6.1.4.1.140.66.1.1.1.2.0");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->text, "3(1.3.6.1.4.1.140.66.1.1.1.2.0)");
}

using snmp_device_vmware = VendorWalk;

TEST_F(snmp_device_vmware, EsxHostMachinesAndResources) {
  WalkFixture("vmware_esx");
  EXPECT_TRUE(Sent("walk", "1.3.6.1.4.1.6876.4."));
  // These rows write no member: only the system group's and the community are filled.
  const std::set<std::string> systemGroup = {"Datamaskinnavn", "MIBDescription", "MIBContact",
                                             "MIBLocation", "SNMPCommunity"};
  const snmpbrowser::Record& r = State().HostRecord;
  for (int i = 0; i < snmpbrowser::kRecordVariantCount; ++i) {
    const std::string name = snmpbrowser::RecordMemberName(i);
    if (systemGroup.count(name)) continue;
    EXPECT_EQ(snmpbrowser::RecordVariantMember(r, i)->text(), "") << name;
  }
}

}  // namespace
