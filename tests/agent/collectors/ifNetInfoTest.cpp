/*
 * Checks how the agent finds the computer's address, mask and MAC text in the interface tables.
 * Tests fill a FakeTables with interface rows and address rows joined by index, run the lookup,
 * and read the results from strings or from the state, where slot 11 holds the address, 37 the
 * mask, 6 the MAC and 8 the host name. Row order matters in the walk tests, since the first row
 * that serves is taken. The last test reads the platform's own tables.
 */
#include "agent/collectors/ifNetInfo.h"

#include <arpa/inet.h>

#include "agent/collectors/TcpIpAddress.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/platform/sysinfo/NetNamespace.h"

namespace {

using collectortest::CollectorTest;

// Tables given by the test.
class FakeTables : public agent::NetTables {
 public:
  long GetIpAddrTable(std::vector<sysinfo::IpAddrRow>* rows) const override {
    *rows = addrs;
    return 0;
  }
  long GetIfTable(std::vector<sysinfo::IfRow>* rows) const override {
    *rows = ifs;
    return 0;
  }
  std::string DefaultRouteInterface() const override { return defaultRoute; }

  // Adds one interface and, when address is not null, an address row that points to it by index. A
  // non-null address needs a non-null mask, as inet_addr reads both; it yields network byte order.
  void Add(std::uint32_t index, std::uint32_t type, const std::string& mac, const char* name,
           const char* address, const char* mask) {
    ifs.push_back({index, type, mac, name});
    if (address) addrs.push_back({inet_addr(address), index, inet_addr(mask)});
  }
  std::vector<sysinfo::IpAddrRow> addrs;
  std::vector<sysinfo::IfRow> ifs;
  std::string defaultRoute;
};

// The length is given because a string built from a bare literal ends at the first zero byte:
// kEth0 would be empty and kZeroTail four bytes long.
const std::string kEth0("\x00\x0C\x29\x3A\xBC\x01", 6);
const std::string kEth1("\x08\x00\x27\x11\x22\x33", 6);
const std::string kZeroTail("\x02\x00\x4C\x4F\x00\x00", 6);
const std::string kLoopback(6, '\0');

class NetInfo : public CollectorTest {
 protected:
  void Walk(const std::string& address, std::string* mask, std::string* mac) {
    agent::GetIPMaskAndMac(state, tables, address, *mask, *mac);
  }
  FakeTables tables;
};

TEST_F(NetInfo, MacTextsOfInterfaces) {
  tables.Add(2, sysinfo::kIfTypeEthernet, kEth0, "eth0", nullptr, nullptr);
  tables.Add(3, sysinfo::kIfTypeEthernet, kEth1, "eth1", nullptr, nullptr);
  tables.Add(4, sysinfo::kIfTypeEthernet, kZeroTail, "eth2", nullptr, nullptr);
  tables.Add(5, sysinfo::kIfTypeTunnel, "", "tun0", nullptr, nullptr);
  tables.Add(6, sysinfo::kIfTypeIeee80211, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
             "wlan0", nullptr, nullptr);
  tables.Add(1, sysinfo::kIfTypeSoftwareLoopback, kLoopback, "lo", nullptr, nullptr);
  // The text and usable are separate results. Index 4 gives a full text but is not usable, as its
  // last two bytes are zero, while the tunnel without a MAC and the eight-byte address give an
  // empty text and stay usable. Index 9 has no row.
  struct Case {
    std::uint32_t index;
    const char* mac;
    bool usable;
  } cases[] = {{2, "00:0C:29:3A:BC:01", true},
               {3, "08:00:27:11:22:33", true},
               {4, "02:00:4C:4F:00:00", false},
               {5, "", true},
               {6, "", true},
               {1, "", false},
               {9, "", false}};
  for (const auto& c : cases) {
    // Both outputs start with a value the case does not expect, so a call that leaves one
    // unwritten fails.
    std::string mac = "old";
    bool usable = !c.usable;
    agent::GetInterfaceMac(tables, c.index, mac, usable);
    EXPECT_EQ(mac, c.mac) << c.index;
    EXPECT_EQ(usable, c.usable) << c.index;
  }
}

TEST_F(NetInfo, GivenAddressTakesItsInterface) {
  tables.Add(1, sysinfo::kIfTypeSoftwareLoopback, kLoopback, "lo", "127.0.0.1", "255.0.0.0");
  tables.Add(2, sysinfo::kIfTypeEthernet, kEth0, "eth0", "10.0.0.5", "255.255.255.0");
  tables.Add(3, sysinfo::kIfTypeEthernet, kEth1, "eth1", "192.168.1.20", "255.255.0.0");
  std::string mask, mac;
  Walk("192.168.1.20", &mask, &mac);
  EXPECT_EQ(mask, "255.255.0.0");
  EXPECT_EQ(mac, "08:00:27:11:22:33");
  EXPECT_TRUE(state.Info[11].IsEmpty());
}

TEST_F(NetInfo, LoopbackAddressRestartsWithTheFirstUsableInterface) {
  // The usable row stands ahead of the loopback row, so going on downwards from the match would
  // find nothing; the walk has to begin again at the top.
  tables.Add(2, sysinfo::kIfTypeEthernet, kEth0, "eth0", "10.0.0.5", "255.255.255.0");
  tables.Add(1, sysinfo::kIfTypeSoftwareLoopback, kLoopback, "lo", "127.0.0.1", "255.0.0.0");
  std::string mask, mac;
  Walk("127.0.0.1", &mask, &mac);
  EXPECT_EQ(mask, "255.255.255.0");
  EXPECT_EQ(mac, "00:0C:29:3A:BC:01");
}

TEST_F(NetInfo, ZeroTailedMacStillGivesTheMaskWhenNoAddressIsGiven) {
  // With no address given, the first row supplies the mask although its MAC ends in zeros. The MAC
  // variable is left as it was, and the later eth0 row fills in neither value.
  tables.Add(4, sysinfo::kIfTypeEthernet, kZeroTail, "eth2", "10.1.0.1", "255.255.252.0");
  tables.Add(2, sysinfo::kIfTypeEthernet, kEth0, "eth0", "10.2.0.5", "255.255.255.0");
  std::string mask, mac = "kept";
  Walk("", &mask, &mac);
  EXPECT_EQ(mask, "255.255.252.0");
  EXPECT_EQ(mac, "kept");
}

TEST_F(NetInfo, UnresolvedNameChoosesTheConnectedAddress) {
  tables.Add(2, sysinfo::kIfTypeEthernet, kEth0, "eth0", "0.0.0.0", "0.0.0.0");
  tables.Add(3, sysinfo::kIfTypeEthernet, kEth1, "eth1", "192.168.1.20", "255.255.255.0");
  std::string mask, mac;
  Walk("255.255.255.255", &mask, &mac);
  EXPECT_EQ(Slot(11), "192.168.1.20");
  EXPECT_EQ(mask, "255.255.255.0");
  EXPECT_EQ(mac, "08:00:27:11:22:33");
}

// An unusable first row (the loopback sorts before 192.168.x.x) is passed over, so the PC's
// address is still found instead of staying "255.255.255.255".
TEST_F(NetInfo, UnresolvedNamePassesOverUnusableRows) {
  tables.Add(1, sysinfo::kIfTypeSoftwareLoopback, kLoopback, "lo", "127.0.0.1", "255.0.0.0");
  // Here the zero-tailed MAC rules out the whole row, mask included, unlike in the walk without an
  // address above.
  tables.Add(4, sysinfo::kIfTypeEthernet, kZeroTail, "eth2", "172.16.0.1", "255.255.0.0");
  tables.Add(3, sysinfo::kIfTypeEthernet, kEth1, "eth1", "192.168.1.20", "255.255.255.0");
  std::string mask, mac;
  Walk("255.255.255.255", &mask, &mac);
  EXPECT_EQ(Slot(11), "192.168.1.20");
  EXPECT_EQ(mask, "255.255.255.0");
  EXPECT_EQ(mac, "08:00:27:11:22:33");
}

TEST_F(NetInfo, NothingFoundChangesNothing) {
  std::string mask = "m", mac = "a";
  Walk("10.0.0.5", &mask, &mac);  // no table
  // The same /24 network but another host: rows match on the whole address, not on the network.
  tables.Add(2, sysinfo::kIfTypeEthernet, kEth0, "eth0", "10.0.0.6", "255.255.255.0");
  Walk("10.0.0.5", &mask, &mac);  // in no row
  EXPECT_EQ(mask, "m");
  EXPECT_EQ(mac, "a");
}

// The host name resolves to the loopback, as /etc/hosts has it on many systems: the address
// is the one of the default route's interface, not 127.0.1.1.
TEST_F(NetInfo, LoopbackHostNameTakesTheDefaultRouteInterface) {
  tables.Add(1, sysinfo::kIfTypeSoftwareLoopback, kLoopback, "lo", "127.0.0.1", "255.0.0.0");
  tables.Add(3, sysinfo::kIfTypeEthernet, kEth1, "docker0", "172.17.0.1", "255.255.0.0");
  tables.Add(2, sysinfo::kIfTypeEthernet, kEth0, "eth0", "192.168.5.9", "255.255.255.0");
  tables.defaultRoute = "eth0";
  agent::TcpIpAddressStep(state, tables, "pc-07", "127.0.1.1");
  EXPECT_EQ(Slot(8), "pc-07");
  EXPECT_EQ(Slot(11), "192.168.5.9");
  EXPECT_EQ(Slot(37), "255.255.255.0");
  EXPECT_EQ(Slot(6), "00:0C:29:3A:BC:01");

  // Without a default route the interface walk chooses, as for a name that did not resolve.
  agent::AgentState s;
  tables.defaultRoute.clear();
  agent::TcpIpAddressStep(s, tables, "pc-07", "127.0.1.1");
  std::string address;
  s.Info[11].ToText(&address);
  EXPECT_EQ(address, "172.17.0.1");
}

TEST_F(NetInfo, ResolvedAddressKeepsTheMacOfTheMacStepWhenNoneIsFound) {
  tables.Add(5, sysinfo::kIfTypeTunnel, "", "tun0", "10.8.0.2", "255.255.255.252");
  // The tunnel has no MAC to offer, so the step fills in address and mask and leaves the earlier
  // value of slot 6 alone.
  state.Info[6] = dat::Variant("AA:BB:CC:DD:EE:FF");
  agent::TcpIpAddressStep(state, tables, "vpn-pc", "10.8.0.2");
  EXPECT_EQ(Slot(11), "10.8.0.2");
  EXPECT_EQ(Slot(37), "255.255.255.252");
  EXPECT_EQ(Slot(6), "AA:BB:CC:DD:EE:FF");
  EXPECT_EQ(agent::DefaultRouteAddress(tables), "");
}

// The real tables and route of a namespace with one dummy link that carries the default
// route: the step reports that link's MAC, address and mask.
TEST_F(NetInfo, NamespaceWithADummyLink) {
  testsupport::ScopedNetNamespace ns("tcpip");
  if (!ns.ok()) GTEST_SKIP() << "network namespaces need root";
  ASSERT_TRUE(ns.AddDummy("lt0", "02:11:22:33:44:55", "10.77.0.5/24"));
  ASSERT_TRUE(ns.Ip("route add default dev lt0"));
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", nullptr);
  ASSERT_TRUE(ns.Enter());
  // The loopback address passed in forces the lookup by default route. The call has to stand
  // between Enter and Leave, since the tables wanted are those of the namespace.
  agent::TcpIpAddressStep(state, agent::PlatformNetTables(), "localhost", "127.0.0.1");
  ns.Leave();
  EXPECT_EQ(Slot(11), "10.77.0.5");
  EXPECT_EQ(Slot(37), "255.255.255.0");
  EXPECT_EQ(Slot(6), "02:11:22:33:44:55");
}

}  // namespace
