// Ping, wake-on-LAN and the monitors of the current unit: loopback, a namespace of the test's
// own for a silent host and a subnet broadcast, browser objects that answer per host.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "common/ui/Prompt.h"
#include "manager/nettools/WakeOnLan.h"
#include "platform/icmp/Icmp.h"
#include "platform/net/Sockets.h"
#include "tests/manager/commands/CommandFixture.h"
#include "tests/manager/commands/FakeBrowsers.h"
#include "tests/platform/sysinfo/NetNamespace.h"

namespace cmdtest {
namespace {

class NetworkCommandsTest : public CommandTest {
 public:
  void SetUp() override {
    CommandTest::SetUp();
    main_.RegisterStubs();
    // Each request makes a new browser, but they all refer to answers_, so a test can change the
    // answers between two commands and read the questions of both.
    env_.snmpBrowser = [this] { return std::make_unique<FakeSnmp>(answers_); };
    env_.wmiBrowser = [this] { return std::make_unique<FakeWmi>(answers_); };
  }
  BrowserAnswers answers_;
};

TEST_F(NetworkCommandsTest, PingOfALoopbackUnitTellsTheTime) {
  // Opening an ICMP socket may need rights the test run lacks; trying it first turns that into a
  // skip.
  icmp::EchoHandle probe;
  if (!probe.valid()) GTEST_SKIP() << "no ICMP socket allowed";
  // The length 8 keeps the NUL and the four letters after it; without it the string would end at
  // "PC7". The message below shows the name only up to the NUL.
  SetField("PC7", "Datamaskinnavn", jet::Value(std::string("PC7\0junk", 8)));
  RunId(904, IdOf(std::string("PC7\0junk", 8)) + "@dbID");
  const auto& q = LastQuestion();
  EXPECT_TRUE(std::regex_match(q.text, std::regex("PC7: Success\\. Time: [0-9]+ms"))) << q.text;
  EXPECT_EQ(q.style, ui::kVbOkOnly | ui::kVbInformation);
  EXPECT_EQ(q.title, "Zenvolta Lumitax Manager");
}

class NetworkNamespaceTest : public NetworkCommandsTest {
 public:
  void SetUp() override {
    NetworkCommandsTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ns_ = std::make_unique<testsupport::ScopedNetNamespace>("cmd");
    if (!ns_->ok()) GTEST_SKIP() << "network namespaces not permitted";
    ASSERT_TRUE(ns_->AddDummy("lan0", "02:00:00:00:00:02", "10.79.0.1/24"));
    ASSERT_TRUE(ns_->Enter());
  }
  void TearDown() override {
    // The namespace is given up before the base class cleans up. ns_ is still null if SetUp
    // skipped for want of root, and resetting it then does nothing.
    ns_.reset();
    NetworkCommandsTest::TearDown();
  }
  std::unique_ptr<testsupport::ScopedNetNamespace> ns_;
};

TEST_F(NetworkNamespaceTest, ASilentHostTimesOut) {
  SetField("PC9", "IPAdr", jet::Value("10.79.0.9"));
  RunId(904, KeyOf("PC9"));
  EXPECT_EQ(LastQuestion().text, "PC9: Request Timed Out");
  EXPECT_EQ(LastQuestion().style, ui::kVbOkOnly | ui::kVbExclamation);
}

TEST_F(NetworkNamespaceTest, WakeOnLanGoesToTheSubnetBroadcastOnPortNine) {
  SetField("PC9", "IPAdr", jet::Value("10.79.0.5"));
  SetField("PC9", "MAC", jet::Value("00-1a-2b-3c-4d-5e"));
  const int rx = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(rx, 0);
  // IP_PKTINFO has the kernel hand over the destination address with the packet. The bytes alone
  // would not show whether it went to the broadcast address or to one host.
  int on = 1;
  ::setsockopt(rx, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(nettools::kWakeOnLanPort);
  // The address left at zero is INADDR_ANY; a socket bound to one host's address would not receive
  // the broadcast. The bind comes before the command because a datagram to a port nobody listens
  // on is lost.
  ASSERT_EQ(::bind(rx, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);

  RunId(905, KeyOf("PC9"));  // IPMask is empty: 255.255.255.0
  // Stops the test here if nothing arrives; recvmsg below would otherwise block.
  ASSERT_TRUE(net::WaitReadable(rx, 1000));
  char buf[256];
  char control[128];
  iovec iov{buf, sizeof buf};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(rx, &msg, 0);
  // A magic packet is 6 bytes of 0xFF and then the MAC 16 times: 6 + 16 * 6 = 102.
  EXPECT_EQ(n, 102);
  std::string to;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      to = net::InetNtoa(info.ipi_addr.s_addr);
    }
  }
  EXPECT_EQ(to, "10.79.0.255");
  EXPECT_EQ(LastQuestion().text, Res(903) + "PC9");
  EXPECT_EQ(LastQuestion().style, ui::kVbOkOnly | ui::kVbInformation);

  // A MAC without twelve hexadecimal digits: nothing on the wire, no 903.
  SetField("PC9", "MAC", jet::Value("00-1a-2b"));
  RunId(905, KeyOf("PC9"));
  EXPECT_FALSE(net::WaitReadable(rx, 200));
  EXPECT_EQ(LastQuestion().text, Res(906) + " PC9");
  EXPECT_EQ(LastQuestion().style, ui::kVbOkOnly | ui::kVbExclamation);
  ::close(rx);
}

TEST_F(NetworkCommandsTest, ARouterGetsTheCpuMonitorAndAnotherOneResetsIt) {
  SetField("PC8", "OS", jet::Value("Cisco Internetwork Operating System Software cisco IOS (tm)"));
  // "cisco IOS" and "CISCO IOS" both lead to the router monitor, so the case of the OS text does
  // not matter.
  SetField("PC9", "OS", jet::Value("CISCO IOS 12.4"));
  answers_.snmp["127.0.0.2"] = "7";
  answers_.snmp["127.0.0.3"] = "9";
  RunId(1446, KeyOf("PC8"));
  EXPECT_EQ(main_.ChildFormName(Holder::kMiddle), "frmCiscoCPUMon");
  EXPECT_FALSE(main_.splitterVisible.at(Splitter::kUnits));
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.UnitIP 127.0.0.2"));
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.Caption PC8"));
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.UnitCommunity s3cret-community"));
  EXPECT_EQ(log_.Count("frmCiscoCPUMon.StartCPUMon"), 1);
  EXPECT_EQ(answers_.asked.at(0), "snmp 1.3.6.1.4.1.9.3.6.1.0 127.0.0.2 s3cret-community");
  EXPECT_EQ(main_.locks, 0);
  EXPECT_EQ(main_.pointer, commands::kPointerDefault);

  log_.lines.clear();
  // frmCiscoCPUMon is still hosted from PC8, so the command resets and refills it for PC9 without
  // another Attach.
  RunId(1446, KeyOf("PC9"));
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.ResetCounters"));
  EXPECT_FALSE(log_.Has("Attach"));
  EXPECT_TRUE(log_.Has("frmCiscoCPUMon.UnitIP 127.0.0.3"));
  EXPECT_EQ(log_.Count("frmCiscoCPUMon.StartCPUMon"), 1);

  // No answer: the message, and the panes stay.
  answers_.snmp.clear();
  log_.lines.clear();
  main_.splitterVisible[Splitter::kUnits] = true;
  RunId(1446, KeyOf("PC8"));
  EXPECT_EQ(LastQuestion().text, Res(902) + " PC8");
  EXPECT_EQ(LastQuestion().style, ui::kVbOkOnly | ui::kVbCritical);
  EXPECT_TRUE(main_.splitterVisible.at(Splitter::kUnits));
  // The window is not even locked for a router that stays silent, so its layout is not touched
  // before an answer is there.
  EXPECT_FALSE(log_.Has("Lock"));
  EXPECT_EQ(main_.pointer, commands::kPointerDefault);
  EXPECT_EQ(ErrLog().find("s3cret"), std::string::npos);
}

TEST_F(NetworkCommandsTest, APcGetsThePerformanceMonitorInItsCounterLanguage) {
  SetField("PC7", "MemoryTotal", jet::Value(static_cast<std::int32_t>(4096)));
  answers_.wmi["127.0.0.1"] = "1044";
  answers_.wmi["127.0.0.3"] = "1053";
  RunId(1446, KeyOf("PC7"));
  EXPECT_EQ(answers_.asked.at(0), "wmi 127.0.0.1 [] [] Win32_OperatingSystem OSLanguage");
  EXPECT_EQ(main_.ChildFormName(Holder::kMiddle), "frmpdh");
  EXPECT_TRUE(log_.Has("HolderWidth middle 9000"));
  EXPECT_TRUE(log_.Has("frmpdh.UnitMemoryTotal 4096"));
  EXPECT_TRUE(log_.Has("frmpdh.UnitName PC7"));
  EXPECT_TRUE(log_.Has("frmpdh.CounterLanguage NO"));
  EXPECT_EQ(log_.Count("frmpdh.StartPerfMon"), 1);
  EXPECT_FALSE(main_.splitterVisible.at(Splitter::kUnits));

  // Swedish keeps the language; the loaded monitor is reset, not hosted again.
  log_.lines.clear();
  RunId(1446, KeyOf("PC9"));
  EXPECT_TRUE(log_.Has("frmpdh.ResetCounters"));
  EXPECT_FALSE(log_.Has("CounterLanguage"));
  EXPECT_FALSE(log_.Has("UnitMemoryTotal"));  // Null
  EXPECT_EQ(main_.Stub("frmpdh")->language, "NO");

  // An unreachable PC, and no browser object at all.
  RunId(1446, KeyOf("PC8"));
  // PC8 has no entry in answers_.wmi, so the fake returns an empty value, which the command treats
  // like a host that cannot be reached.
  EXPECT_EQ(LastQuestion().text, Res(902) + " PC8");
  // An empty std::function throws when it is called, yet the command has to end with the same
  // message as for a silent host.
  env_.wmiBrowser = nullptr;
  RunId(1446, KeyOf("PC7"));
  EXPECT_EQ(LastQuestion().text, Res(902) + " PC7");
}

}  // namespace
}  // namespace cmdtest
