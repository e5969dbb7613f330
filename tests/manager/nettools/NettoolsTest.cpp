// Echo requests and wake-on-LAN packets: over loopback, and inside a network namespace of the
// test's own where a silent address and a host that ignores echoes can be made (root only).

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "manager/nettools/ClassPingBase.h"
#include "manager/nettools/WakeOnLan.h"
#include "manager/nettools/m_ICMP.h"
#include "platform/icmp/Icmp.h"
#include "platform/net/Sockets.h"
#include "tests/platform/sysinfo/IcmpCounters.h"
#include "tests/platform/sysinfo/NetNamespace.h"

namespace {

using nettools::EchoReply;

bool CanPing() {
  icmp::EchoHandle h;
  return h.valid();
}

TEST(IcmpStatusText, TableTextsAndUnknownOnes) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "Success"},
      {11001, "Buffer Too Small"},
      {11003, "Destination Host Unreachable"},
      {11010, "Request Timed Out"},
      {11013, "TimeToLive Expired Transit"},
      {11018, "Bad Destination"},
      {11032, "Negotiating IPSEC"},
      {11050, "General Failure"},
      {11019, "Unknown Response"},
      {-1, "Unknown Response"},
      {1, "Unknown Response"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(nettools::IcmpStatusText(status), text);
}

TEST(IcmpStatus, ErrorMessagesMapToThePlatformsCodes) {
  const struct {
    int type, code;
    std::int32_t status;
  } cases[] = {{3, 0, 11002},  {3, 1, 11003},  {3, 2, 11004},  {3, 3, 11005},  {3, 4, 11009},
               {3, 13, 11003}, {11, 0, 11013}, {11, 1, 11014}, {12, 0, 11015}, {4, 0, 11016}};
  for (const auto& c : cases) EXPECT_EQ(icmp::StatusOfIcmpError(c.type, c.code), c.status);
}

TEST(PingAddress, TextsThatAreNoDottedAddressSendNothing) {
  for (const char* text : {"255.255.255.255", "0.0.0.0", "", "localhost", "127.1", "1.2.3.4.5",
                           "127.0.0.1; reboot", "0x7f.0.0.1"}) {
    EchoReply reply;
    reply.RoundTripTime = 77;
    EXPECT_EQ(nettools::PingAddress(text, reply), -1) << text;
    EXPECT_EQ(reply.Status, -1) << text;
    EXPECT_EQ(reply.RoundTripTime, 0u) << text;
  }
  EXPECT_EQ(nettools::PingHost("255.255.255.255").Status, -1);
}

TEST(PingAddress, LoopbackAnswers) {
  if (!CanPing()) GTEST_SKIP() << "no ICMP socket allowed (ping_group_range, no CAP_NET_RAW)";
  EchoReply reply;
  ASSERT_EQ(nettools::PingAddress("127.0.0.1", reply), 0);
  EXPECT_EQ(reply.Status, 0);
  EXPECT_EQ(reply.Address, net::InetAddr("127.0.0.1"));
  EXPECT_EQ(reply.DataSize, 5);
  EXPECT_LT(reply.RoundTripTime, 1000u);
  // The same record again: overwritten by the new reply.
  reply.Address = 0;
  EXPECT_EQ(nettools::PingAddress("127.0.0.1", reply), 0);
  EXPECT_EQ(reply.Address, net::InetAddr("127.0.0.1"));
  const EchoReply host = nettools::PingHost("127.0.0.1");
  EXPECT_EQ(host.Status, 0);
  EXPECT_EQ(nettools::IcmpStatusText(host.Status), "Success");
}

class SilentNamespace : public ::testing::Test {
 public:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ns_ = std::make_unique<testsupport::ScopedNetNamespace>("icmp");
    if (!ns_->ok()) GTEST_SKIP() << "network namespaces not permitted";
    ASSERT_TRUE(ns_->AddDummy("silent0", "02:00:00:00:00:01", "10.77.0.1/24"));
    ASSERT_TRUE(ns_->Enter());
  }
  void TearDown() override { ns_.reset(); }
  std::unique_ptr<testsupport::ScopedNetNamespace> ns_;
};

TEST_F(SilentNamespace, AnAddressThatNeverAnswersTimesOutAfterASecond) {
  EchoReply reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(nettools::PingAddress("10.77.0.9", reply), icmp::kIpReqTimedOut);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::milliseconds(3000));
  EXPECT_EQ(nettools::IcmpStatusText(reply.Status), "Request Timed Out");
}

TEST_F(SilentNamespace, AnUnreachableRouteGivesItsStatusAtOnce) {
  ASSERT_TRUE(ns_->Ip("route add unreachable 10.78.0.0/24"));
  EchoReply reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(nettools::PingAddress("10.78.0.5", reply), icmp::kIpDestHostUnreachable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(SilentNamespace, AHostThatIgnoresEchoesTimesOut) {
  ASSERT_EQ(std::system(("ip netns exec " + ns_->name() +
                         " sysctl -qw net.ipv4.icmp_echo_ignore_all=1 >/dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_EQ(nettools::PingHost("127.0.0.1").Status, icmp::kIpReqTimedOut);
}

TEST_F(SilentNamespace, TheDatagramSocketIsUsedWhereThePingGroupRangeAllowsIt) {
  ASSERT_EQ(std::system(("ip netns exec " + ns_->name() +
                         " sysctl -qw net.ipv4.ping_group_range='0 2147483647' >/dev/null 2>&1")
                            .c_str()),
            0);
  icmp::EchoHandle handle;
  EXPECT_EQ(handle.kind(), icmp::SocketKind::kDatagram);
  EchoReply reply;
  EXPECT_EQ(handle.SendEcho(net::InetAddr("127.0.0.1"), "hello", 1000, &reply), 1);
  EXPECT_EQ(reply.Status, 0);
  EXPECT_EQ(reply.DataSize, 5);
  EXPECT_EQ(handle.SendEcho(net::InetAddr("10.77.0.9"), "hello", 300, &reply), 0);
  EXPECT_EQ(reply.Status, icmp::kIpReqTimedOut);
}

TEST(WakeOnLan, MacTextsNormalize) {
  for (const char* text :
       {"00-1a-2b-3c-4d-5e", "00:1A:2B:3C:4D:5E", "001a.2b3c.4d5e", " 00 1a 2b 3c 4d 5e "}) {
    EXPECT_EQ(nettools::NormalizeMac(text), "001A2B3C4D5E") << text;
  }
  for (const char* text : {"00:1A:2B:3C:4D:5", "00:1A:2B:3C:4D:5E:F", "", "zz:zz"}) {
    EXPECT_EQ(nettools::NormalizeMac(text), "") << text;
  }
}

TEST(WakeOnLan, BroadcastAddresses) {
  const struct {
    const char *address, *mask, *broadcast;
  } cases[] = {
      {"192.168.1.20", "255.255.255.0", "192.168.1.255"},
      {"10.1.2.3", "255.255.0.0", "10.1.255.255"},
      {"010.001.002.003", "255.255.255.0", "10.1.2.255"},
      {"10.1.2.3", "", "255.255.255.255"},
      {"10.1.2.3", "255.255.255", "255.255.255.255"},
      {"10.1.2.300", "255.255.255.0", "255.255.255.255"},
      {"", "255.255.255.0", "255.255.255.255"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nettools::BroadcastAddress(c.address, c.mask), c.broadcast) << c.address;
  }
  EXPECT_EQ(nettools::NormalizeIPv4("010.001.002.003"), "10.1.2.3");
  EXPECT_EQ(nettools::NormalizeIPv4("1..2.3"), "");
}

TEST(WakeOnLan, MagicPacketLayout) {
  std::array<std::uint8_t, 6> bytes{};
  nettools::HexByteValue("001A2B3C4D5E", bytes);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
  const std::string packet = nettools::MagicPacket(bytes);
  ASSERT_EQ(packet.size(), nettools::kMagicPacketSize);
  EXPECT_EQ(packet.substr(0, 6), std::string(6, '\xFF'));
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(packet.substr(6 + 6 * r, 6), std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6)) << r;
  }
  nettools::HexByteValue("", bytes);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{}));
}

// A UDP receiver on a port of the test's own; what it got within a short wait.
class Receiver {
 public:
  Receiver() {
    s_ = net::Socket(net::SocketType::kDatagram);
    EXPECT_EQ(net::Bind(s_, net::kInaddrAny, 0), 0);
    net::SockAddrIn a;
    EXPECT_EQ(net::GetSockName(s_, &a), 0);
    port_ = net::NetToHost16(a.port);
  }
  ~Receiver() { net::CloseSocket(s_); }
  std::uint16_t port() const { return port_; }
  std::string Take(int waitMs = 500) {
    if (!net::WaitReadable(s_, waitMs)) return {};
    std::string buf(2048, '\0');
    const int n = net::Recv(s_, buf.data(), buf.size(), 0);
    return n < 0 ? std::string() : buf.substr(0, static_cast<std::size_t>(n));
  }

 private:
  net::SocketHandle s_;
  std::uint16_t port_ = 0;
};

TEST(WakeOnLan, ThePacketReachesTheSubnetBroadcastOnceAndABadMacSendsNothing) {
  Receiver rx;
  nettools::SetWakeOnLanPort(rx.port());
  const nettools::WakeResult sent =
      nettools::WakeUnit("127.0.0.1", "255.255.255.0", "00-1a-2b-3c-4d-5e");
  EXPECT_TRUE(sent.sent) << sent.number << " " << sent.text;
  const std::string got = rx.Take();
  ASSERT_EQ(got.size(), 102u);
  EXPECT_EQ(got.substr(6, 6), std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6));
  EXPECT_EQ(rx.Take(100), "");  // one datagram

  const nettools::WakeResult bad = nettools::WakeUnit("127.0.0.1", "255.255.255.0", "00:1A:2B");
  EXPECT_FALSE(bad.sent);
  EXPECT_EQ(bad.number, 0);
  EXPECT_EQ(rx.Take(200), "");
  nettools::SetWakeOnLanPort(nettools::kWakeOnLanPort);
}

}  // namespace

namespace {

struct PingEvents {
  std::vector<std::tuple<std::string, int, int>> success, fail;
  void Attach(nettools::ClassPingBase& p) {
    p.PingSuccess = [this](const std::string& a, std::int32_t v, std::int32_t s) {
      success.emplace_back(a, v, s);
    };
    p.PingFail = [this](const std::string& a, std::int32_t v, std::int32_t s) {
      fail.emplace_back(a, v, s);
    };
  }
};

class classpingbase : public SilentNamespace {};

TEST_F(classpingbase, ListPingReportsEverySlot) {
  nettools::ClassPingBase ping;
  PingEvents ev;
  ev.Attach(ping);
  EXPECT_EQ(ping.NumParalellActions(), 500);
  ping.PingHostList({"127.0.0.1", "127.0.0.2", "127.0.0.3", ""}, 500, 5000);
  ASSERT_EQ(ev.success.size(), 3u);
  EXPECT_TRUE(ev.fail.empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::get<2>(ev.success[i]), i);
  EXPECT_FALSE(ping.ListPingRunning());

  // No address: no event.
  PingEvents none;
  none.Attach(ping);
  ping.PingHostList({""}, 500, 5000);
  ping.PingHostList({}, 500, 5000);
  EXPECT_TRUE(none.success.empty() && none.fail.empty());
}

TEST_F(classpingbase, SilentRejectedAndBudget) {
  nettools::ClassPingBase ping;
  PingEvents ev;
  ev.Attach(ping);
  const long before = testsupport::EchoRequestsSent();
  ping.PingHostList({"10.77.0.9", "10.77.0.300", "255.255.255.255", "127.0.0.1", ""}, 200, 5000);
  EXPECT_EQ(testsupport::EchoRequestsSent() - before, 2) << "rejected addresses send nothing";
  ASSERT_EQ(ev.success.size(), 1u);
  ASSERT_EQ(ev.fail.size(), 3u);
  for (const auto& f : ev.fail) EXPECT_EQ(std::get<1>(f), -1);

  // A budget smaller than the time-out: every address not answered fails at the end.
  PingEvents short_;
  short_.Attach(ping);
  ping.PingHostList({"10.77.0.9", "10.77.0.10", ""}, 2000, 50);
  EXPECT_EQ(short_.fail.size(), 2u);
}

TEST_F(classpingbase, TheWindowBoundsWhatIsInFlight) {
  nettools::ClassPingBase ping;
  ping.SetNumParalellActions(2);
  PingEvents ev;
  ev.Attach(ping);
  const long before = testsupport::EchoRequestsSent();
  long most = 0;
  // Completed slots are told as they come; what was sent less what was told is in flight.
  ping.DoEvents = [&] {
    const long inFlight = testsupport::EchoRequestsSent() - before -
                          static_cast<long>(ev.fail.size() + ev.success.size());
    most = std::max(most, inFlight);
  };
  ping.PingHostList({"10.77.0.9", "10.77.0.10", "10.77.0.11", "10.77.0.12", "10.77.0.13", ""}, 100,
                    5000);
  EXPECT_EQ(testsupport::EchoRequestsSent() - before, 5);
  EXPECT_LE(most, 2);
  EXPECT_GE(most, 1);
  EXPECT_EQ(ev.fail.size(), 5u);
}

TEST_F(classpingbase, ANestedListPingReturns) {
  nettools::ClassPingBase ping;
  int nested = 0;
  ping.PingSuccess = [&](const std::string&, std::int32_t, std::int32_t) {
    EXPECT_TRUE(ping.ListPingRunning());
    ping.PingHostList({"127.0.0.1", ""}, 500, 5000);
    ++nested;
  };
  ping.PingHostList({"127.0.0.1", "127.0.0.2", ""}, 500, 5000);
  EXPECT_EQ(nested, 2) << "the nested calls returned without events of their own";
}

TEST_F(classpingbase, SinglePing) {
  nettools::ClassPingBase ping;
  EXPECT_GE(ping.PingHostSingle("127.0.0.1"), 0);
  EXPECT_EQ(ping.PingHostSingle("10.77.0.300"), -1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ping.PingHostSingle("10.77.0.9"), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

}  // namespace
