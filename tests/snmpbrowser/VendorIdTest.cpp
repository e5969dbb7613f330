// Vendor, image, category, unit type and system of sysObjectID values, on value texts and
// through real agents.
#include <gtest/gtest.h>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/device/SnmpDeviceKnowledge.h"
#include "snmpbrowser/device/VendorIdentification.h"
#include "tests/snmpbrowser/DeviceFixture.h"

namespace {

using snmpbrowser::State;

// A sysObjectID value in octet form and what IdentifyVendor makes of it: the vendor it returns,
// the image it leaves in its argument, and the category, unit type and system found in State()
// afterwards. An empty text means that the field is still empty after the call, so a row also
// checks what a rule must leave alone.
struct VendorCase {
  const char* value;
  const char* vendor;
  const char* image;
  const char* category;
  const char* unitType;
  const char* os;
};

// One value per rule, in value form (enterprise 232 is "129.104", 128 is "129.0").
// clang-format off
const VendorCase kVendorCases[] = {
  {"1.3.6.1.4.1.11.2.3.7.5.1", "HP", "hp", "All", "", ""},
  {"1.3.6.1.4.1.11.2.3.10.1.2", "Sun Sparc", "sun", "ALL", "Server", ""},
  {"1.3.6.1.4.1.11.2.3.7.11.63", "HP Hub/Switch", "hp", "HP-Network", "Network", ""},
  {"1.3.6.1.4.1.11.2.3.7.8.5", "HP Hub/Switch", "hp", "HP-Network", "Network", ""},
  {"1.3.6.1.4.1.11.2.3.9.1.12", "HP Jet-Direct Print Server", "hp", "HP-PRINT", "Printer", ""},
  {"1.3.6.1.4.1.11.2.3.9.2.1", "HP Plotter", "hp", "HP-PRINT", "Printer", ""},
  {"1.3.6.1.4.1.114.1.3.2", "3Com", "default", "ALL", "Network", ""},
  {"1.3.6.1.4.1.43.1.8", "3Com", "3com", "ALL", "Network", ""},
  {"1.3.6.1.4.1.23.1.6", "Netware", "netware", "Netware", "Server", "Novell Netware"},
  {"1.3.6.1.4.1.129.104.9.4.10", "Compaq", "default", "ALL", "", ""},
  {"1.3.6.1.4.1.311.1.1.3.1.2", "Windows NT", "windows", "Windows NT", "", ""},
  {"1.3.6.1.4.1.311.1.1.3.2", "", "windows", "", "", ""},
  {"1.3.6.1.4.1.311.1.1.3.3", "", "windows", "", "", ""},
  {"1.3.6.1.4.1.9.1.516", "Cisco", "cisco", "Cisco", "Network", ""},
  {"1.3.6.1.4.1.42.2.1.1", "Sun Microsystems", "sun", "Sun Microsystems", "Server", "Sun"},
  {"1.3.6.1.4.1.641.1", "Lexmark", "default", "Lexmark-Print", "Printer", ""},
  {"1.3.6.1.4.1.674.100.1.649.14628.1", "Dell", "default", "Dell-Print", "Printer", ""},
  {"1.3.6.1.4.1.1602.4.7", "Canon", "canon", "Canon-Print", "Printer", ""},
  {"1.3.6.1.4.1.367.1.1", "Richo", "printer", "Richo-Print", "Printer", ""},
  {"1.3.6.1.4.1.2590.1.1.1.2.1.1", "Minolta", "printer", "Minolta-Print", "Printer", ""},
  {"1.3.6.1.4.1.480.1", "QMS", "printer", "QMS-Print", "Printer", ""},
  {"1.3.6.1.4.1.2136.2.2", "EFI", "printer", "EFI-Print", "Printer", ""},
  {"1.3.6.1.4.1.129.0.2.1.4.1.3.1", "Tektronix", "printer", "Tektronix-Print", "Printer", ""},
  {"1.3.6.1.4.1.2435.2.3.9.1", "Brother", "printer", "Brother-Print", "Printer", ""},
  {"1.3.6.1.4.1.2021.129.122.10", "Linux", "linux", "ALL", "Server", ""},
  // enterprises 129 to 255 other than 232 are neither Tektronix nor Compaq
  {"1.3.6.1.4.1.129.122.1", "", "default", "", "", ""},
  {"1.3.6.1.4.1.129.1.5", "", "default", "", "", ""},
  // the decoded enterprise number of 232 never appears in a value; it matches nothing
  {"1.3.6.1.4.1.232.9.4", "", "default", "", "", ""},
  {"1.3.6.1.4.1.8072.3.2.10", "", "default", "", "", ""},
  {"", "", "default", "", "", ""},
};
// clang-format on

TEST(snmp_vendor_id, EachRuleOnValueTexts) {
  // Rows run in one test, and the value is printed with each failed check to tell which row it
  // was.
  for (const VendorCase& c : kVendorCases) {
    // VendorCategory and HostRecord live in the shared State(), so without a reset a row that
    // expects an empty field would see the text of the row before it.
    snmpbrowser::ResetSnmpState();
    // IdentifyVendor may change this variable, so it starts from "default" for each row. A named
    // vendor does not imply an image of its own: the 641 value gives a vendor and still reads
    // "default".
    std::string image = "default";
    EXPECT_EQ(snmpdevice::IdentifyVendor(c.value, image), c.vendor) << c.value;
    EXPECT_EQ(image, c.image) << c.value;
    EXPECT_EQ(State().VendorCategory, c.category) << c.value;
    EXPECT_EQ(State().HostRecord.UnitType.text(), c.unitType) << c.value;
    EXPECT_EQ(State().HostRecord.OS.text(), c.os) << c.value;
  }
}

// A sysObjectID value and the three HostRecord fields that ClassifyBySysObjectID may fill. Empty
// texts are part of the expectation: the 311 rows ending in 3.1.1 to 3.1.3 set the unit type and
// leave both model and system empty.
struct ClassCase {
  const char* value;
  const char* unitType;
  const char* model;
  const char* os;
};

// clang-format off
const ClassCase kClassCases[] = {
  {"1.3.6.1.4.1.9.1.98", "Network", "Cisco 761", ""},
  {"1.3.6.1.4.1.9.1.126", "Network", "Cisco 771", ""},
  {"1.3.6.1.4.1.11.2.3.2.2", "Server", "HP-UX HP 9000/300", ""},
  {"1.3.6.1.4.1.11.2.3.2.3", "Server", "HP-UX HP 9000/800", ""},
  {"1.3.6.1.4.1.11.2.3.2.5", "Server", "HP-UX HP 9000/700", ""},
  {"1.3.6.1.4.1.43.10.27.4.1.2.2", "Network", "3Com Switch 3300", ""},
  {"1.3.6.1.4.1.311.1.1.3.1.1", "PC", "", ""},
  {"1.3.6.1.4.1.311.1.1.3.1.2", "Server", "", ""},
  {"1.3.6.1.4.1.311.1.1.3.1.3", "Server", "", ""},
  {"1.3.6.1.4.1.311.1.1.3.2", "PC", "", "Windows 98/Me workstation"},
  {"1.3.6.1.4.1.311.1.1.3.3", "ThinClient", "", "Microsoft Windows CE"},
  {"1.3.6.1.4.1.641.1", "Printer", "Lexmark Printer", ""},
  {"1.3.6.1.4.1.2590.1.1.1.2.1.1", "Printer", "Minolta Printer", ""},
  {"1.3.6.1.4.1.2136.2.2", "Printer", "EFI Printer", ""},
  {"1.3.6.1.4.1.129.0.2.1.4.1.3.1", "Printer", "Tektronix Printer", ""},
  {"1.3.6.1.4.1.2021.129.122.10", "Server", "", "Linux"},
  // exact only: a longer value or one with the debug suffix changes nothing
  {"1.3.6.1.4.1.9.1.981", "", "", ""},
  {"1.3.6.1.4.1.311.1.1.3.1.2(1.3.6.1.2.1.1.2.0)", "", "", ""},
};
// clang-format on

TEST(snmp_vendor_id, ExactIdentifiersClassify) {
  for (const ClassCase& c : kClassCases) {
    // The last two rows expect nothing to be set, which shows just when the fields start out
    // empty.
    snmpbrowser::ResetSnmpState();
    // The whole value has to match: 1.3.6.1.4.1.9.1.98 gives a unit type and a model, while
    // 1.3.6.1.4.1.9.1.981, which merely begins with it, gives neither.
    snmpdevice::ClassifyBySysObjectID(c.value);
    EXPECT_EQ(State().HostRecord.UnitType.text(), c.unitType) << c.value;
    EXPECT_EQ(State().HostRecord.MaskinType.text(), c.model) << c.value;
    EXPECT_EQ(State().HostRecord.OS.text(), c.os) << c.value;
  }
}

// Walks the vendor sections of a real snmpd and looks at the tree and the shared state afterwards.
// A test starts its agent first and then hands the port to Walk, which points the settings at it.
// The tree is a member, so it exists before SetUp and through the whole test.
class VendorWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without snmpd does not fail
    // when the agent is started.
    if (!snmptest::HaveProgram("snmpd")) GTEST_SKIP() << "snmpd not installed";
    saved_ = snmpbrowser::GetSnmpSettings();
    // Has to come before Walk, which reaches the vendor sections through Knowledge().
    snmpdevice::InstallDeviceKnowledge();
  }
  void TearDown() override {
    snmpbrowser::SetSnmpSettings(saved_);
    // The installed knowledge is shared by the whole process, so it is taken out again for the
    // tests that follow.
    snmpbrowser::SetDeviceKnowledge(nullptr);
  }
  void Walk(std::uint16_t port, std::string community) {
    // Built from the saved settings, so that just the port and the wait differ from them.
    snmpbrowser::SnmpSettings s = saved_;
    s.agentPort = port;
    s.defaultWait = std::chrono::milliseconds(3000);  // a loaded machine answers late
    snmpbrowser::SetSnmpSettings(s);
    std::string host = "127.0.0.1";
    snmpbrowser::Knowledge().WalkVendorSections(host, community);
  }
  snmpbrowser::SnmpSettings saved_;
  snmptest::DeviceTree tree;
};

using snmp_vendor_id_walk = VendorWalk;

TEST_F(snmp_vendor_id_walk, ProCurveIsAnHpNetworkDevice) {
  std::string error;
  snmptest::FixturePeer agent("hp_procurve", &error);
  // Walking without an agent would merely run into timeouts, so the test stops here and prints why
  // the agent did not start.
  ASSERT_TRUE(agent.ok()) << error;
  Walk(agent.peer().port(), "public");
  EXPECT_EQ(tree.vendorText, "HP Hub/Switch");
  EXPECT_EQ(State().VendorCategory, "HP-Network");
  EXPECT_EQ(State().HostRecord.UnitType.text(), "Network");
  EXPECT_EQ(tree.Find("127.0.0.1")->image, "hp");
  // The node of the host keeps its address and gains the device description in brackets.
  EXPECT_EQ(tree.Find("127.0.0.1")->text, "127.0.0.1 (ProCurve Switch 2810-24G)");
}

TEST_F(snmp_vendor_id_walk, SunBladeRunsSun) {
  std::string error;
  snmptest::FixturePeer agent("sun_blade", &error);
  ASSERT_TRUE(agent.ok()) << error;
  Walk(agent.peer().port(), "public");
  EXPECT_EQ(tree.vendorText, "Sun Microsystems");
  EXPECT_EQ(State().HostRecord.OS.text(), "Sun");
  EXPECT_EQ(State().HostRecord.UnitType.text(), "Server");
  EXPECT_EQ(State().HostRecord.MIBDescription.text(), "Sun SNMP Agent, Sun-Blade-100");
}

TEST_F(snmp_vendor_id_walk, AgentUnderEnterprise232IsCompaq) {
  testsupport::TempDir dir;
  snmptest::SnmpdConfig config;
  // Given in numeric form. On the wire 232 takes the two octets 129 and 104, as 1 * 128 + 104 =
  // 232, and the value text lists octets, so the vendor rule has to match 129.104.
  config.sysObjectId = ".1.3.6.1.4.1.232.9.4.10";
  snmptest::SnmpdPeer agent(dir.path(), config);
  std::string error;
  ASSERT_TRUE(agent.Start(&error)) << error;
  Walk(agent.port(), config.community);
  EXPECT_EQ(tree.vendorText, "Compaq");
  EXPECT_EQ(State().VendorCategory, "ALL");
  // The two literals join into one key: the host directly followed by the OID, with nothing in
  // between.
  const snmptest::TreeNode* id = tree.Find(
      "127.0.0.1"
      "1.3.6.1.2.1.1.2.0");
  ASSERT_NE(id, nullptr);
  // The value keeps its octet form in the tree: 129.104 where the agent was configured with 232,
  // while 9.4.10 reads the same in both forms.
  EXPECT_EQ(id->text, "sysObjectID: 1.3.6.1.4.1.129.104.9.4.10");
}

}  // namespace
