#include "common/net/wsockbas.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>

namespace {

const std::uint32_t kLo = net::InetAddr("127.0.0.1");

struct Udp {
  net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
  std::uint16_t port = 0;
  Udp() {
    EXPECT_EQ(net::Bind(s, kLo, 0), 0);
    net::SockAddrIn a;
    EXPECT_EQ(net::GetSockName(s, &a), 0);
    port = net::NetToHost16(a.port);
  }
  ~Udp() { net::CloseSocket(s); }
};

TEST(Wsockbas, StartsOnceAndAgainAfterTheEnd) {
  std::string d1, d2 = "kept";
  wsock::EndWinsock();
  EXPECT_TRUE(wsock::StartWinsock(d1));
  EXPECT_FALSE(d1.empty());
  EXPECT_TRUE(wsock::StartWinsock(d2));
  EXPECT_EQ(d2, "kept");  // already started: left as it is
  wsock::EndWinsock();
  EXPECT_FALSE(wsock::WinsockStarted());
  EXPECT_TRUE(wsock::StartWinsock(d2));
  EXPECT_TRUE(wsock::WinsockStarted());
}

TEST(Wsockbas, AddressesAndNames) {
  std::uint32_t a = 0;
  EXPECT_EQ(wsock::HostToAddress("255.255.255.255"), wsock::kAllBits);
  EXPECT_EQ(wsock::HostToAddress("10.1.2.3"), net::InetAddr("10.1.2.3"));
  // A name that cannot resolve (the empty one needs no resolver to fail).
  EXPECT_EQ(wsock::HostToAddress(""), wsock::kAllBits);
  EXPECT_FALSE(wsock::ResolveHost("", &a));
  EXPECT_TRUE(wsock::ResolveHost("255.255.255.255", &a));
  EXPECT_TRUE(wsock::ResolveHost("localhost", &a));
  EXPECT_EQ(wsock::AddressToText(a).rfind("127.", 0), 0u);
  EXPECT_EQ(wsock::AddressToText(wsock::kAllBits), "255.255.255.255");
  EXPECT_EQ(wsock::HostToIPText("10.0.0.25"), "10.0.0.25");
  EXPECT_FALSE(wsock::LocalHostName().empty());
  net::SockAddrIn sa;
  sa.addr = kLo;
  sa.port = net::HostToNet16(50000);
  EXPECT_EQ(wsock::SockAddrText(sa), "127.0.0.1:50000");
}

TEST(Wsockbas, SendAndReceiveDatagrams) {
  Udp rx, tx;
  EXPECT_EQ(net::Connect(tx.s, kLo, rx.port), 0);
  EXPECT_EQ(wsock::PeerAddressText(tx.s), "127.0.0.1:" + std::to_string(rx.port));
  EXPECT_EQ(wsock::PeerAddressText(rx.s), "");
  EXPECT_EQ(net::SetNonBlocking(rx.s, true), 0);
  std::string sender = "unset";
  EXPECT_EQ(wsock::ReceiveData(rx.s, false, &sender), "");
  EXPECT_EQ(sender, "unset");

  EXPECT_EQ(wsock::SendText(tx.s, ""), 0);
  EXPECT_EQ(wsock::SendText(tx.s, "Bjørn €"), 7);
  ASSERT_TRUE(net::WaitReadable(rx.s, 2000));
  EXPECT_EQ(wsock::ReceiveData(rx.s, true, &sender), "Bj\xF8rn \x80");
  EXPECT_EQ(sender, "127.0.0.1");

  const std::string raw("\x00\xFF\x80\x01", 4);
  EXPECT_EQ(wsock::SendData(tx.s, raw), 4);
  ASSERT_TRUE(net::WaitReadable(rx.s, 2000));
  EXPECT_EQ(wsock::ReceiveData(rx.s, false, nullptr), raw);

  // Longer than the receive buffer: not received at all.
  EXPECT_EQ(wsock::SendData(tx.s, std::string(2049, 'x')), 2049);
  ASSERT_TRUE(net::WaitReadable(rx.s, 2000));
  EXPECT_EQ(wsock::ReceiveData(rx.s, false, nullptr), "");
  EXPECT_EQ(wsock::SendData(tx.s, std::string(2048, 'y')), 2048);
  ASSERT_TRUE(net::WaitReadable(rx.s, 2000));
  EXPECT_EQ(wsock::ReceiveData(rx.s, false, nullptr).size(), 2048u);
}

// A stream whose peer reads nothing, filled until a send would block.
struct FullPipe {
  int fds[2];
  FullPipe() {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    int small = 4096;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    char junk[1024] = {};
    while (::send(fds[0], junk, sizeof junk, MSG_DONTWAIT) > 0) {
    }
  }
  void Drain() {
    char buf[65536];
    while (::recv(fds[1], buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
  }
  ~FullPipe() {
    close(fds[0]);
    close(fds[1]);
  }
};

TEST(Wsockbas, SendRetriesWhileWouldBlockAndLetsEventsRun) {
  {
    FullPipe pipe;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(wsock::SendData(pipe.fds[0], "abc", {3, 40}), -1);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(80));  // two waits between three attempts
    EXPECT_GT(ticks, 0);
  }
  {
    // The reader catches up during the wait: a later attempt goes out.
    FullPipe pipe;
    QTimer::singleShot(10, [&] { pipe.Drain(); });
    EXPECT_EQ(wsock::SendData(pipe.fds[0], "abc", {20, 25}), 3);
  }
  // A failure other than would-block ends at once.
  EXPECT_EQ(wsock::SendData(-1, "abc"), -1);
  EXPECT_EQ(net::LastError(), net::kWsaENotSock);
}

// Unless a caller asks for less, a full socket buffer gets 1800 attempts with a wait of 500 ms
// between two of them (about 15 minutes) before the send fails.
TEST(Wsockbas, DefaultSendRetryWaitsAboutFifteenMinutes) {
  const wsock::SendRetry retry;
  EXPECT_EQ(retry.attempts, 1800);
  EXPECT_EQ(retry.waitMs, 500);
}

TEST(Wsockbas, ReadNotificationsComeThroughTheEventLoop) {
  Udp rx, tx;
  std::vector<std::string> got;
  auto notifier = wsock::SelectReadNotify(
      rx.s, [&] { got.push_back(wsock::ReceiveData(rx.s, false, nullptr)); });
  EXPECT_GT(net::SendTo(tx.s, "one", 3, kLo, rx.port), 0);
  EXPECT_GT(net::SendTo(tx.s, "two", 3, kLo, rx.port), 0);
  for (int i = 0; i < 200 && got.size() < 2; ++i) wsock::WaitLettingEventsRun(5);
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
  // Non-blocking now: a read without data gives nothing at once.
  EXPECT_EQ(wsock::ReceiveData(rx.s, false, nullptr), "");
}

}  // namespace
