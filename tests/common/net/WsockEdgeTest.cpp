/*
 * Exercises the socket helpers at their limits: address texts that do not resolve, a socket
 * without a peer, a receiver that is full, and datagrams around 2048 octets. The UDP tests run
 * over loopback, while FullPipe uses a local socket pair so that the sender can be made to block
 * on demand.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>
#include <string>

#include "common/net/wsockbas.h"

namespace {

TEST(WsockEdge, HostTexts) {
  // This address has all bits set, the same value that reports failure, so the result alone cannot
  // tell the two apart.
  EXPECT_EQ(wsock::HostToAddress("255.255.255.255"), net::kInaddrNone);
  EXPECT_EQ(wsock::HostToAddress("127.0.0.9"), net::InetAddr("127.0.0.9"));
  EXPECT_EQ(wsock::AddressToText(wsock::HostToAddress("localhost")).rfind("127.", 0), 0u);
  EXPECT_EQ(wsock::HostToAddress("no-such-host.invalid"), net::kInaddrNone);
  EXPECT_EQ(wsock::AddressToText(net::InetAddr("10.0.0.1")), "10.0.0.1");
}

TEST(WsockEdge, PeerAddressTextOfAConnectedSocket) {
  net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
  EXPECT_EQ(wsock::PeerAddressText(s), "");
  // Connecting a datagram socket only fixes its peer and sends nothing, so no listener is needed
  // on the port.
  ASSERT_EQ(net::Connect(s, net::InetAddr("127.0.0.1"), 16161), 0);
  EXPECT_EQ(wsock::PeerAddressText(s), "127.0.0.1:16161");
  net::CloseSocket(s);
}

// A datagram pair whose receiver is full: every send would block until it is drained.
class FullPipe : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, fds_), 0);
    EXPECT_EQ(net::SetNonBlocking(fds_[0], true), 0);
    // The drain reads until recv fails; on a blocking socket it would hang once the queue is
    // empty.
    EXPECT_EQ(net::SetNonBlocking(fds_[1], true), 0);
    // Ends at the first send that fails; the bound keeps it finite.
    for (int i = 0; i < 100000 && net::Send(fds_[0], "x", 1) == 1; ++i) {
    }
    ASSERT_EQ(net::LastError(), net::kWsaEWouldBlock);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(FullPipe, SendThatWouldBlockGivesUpAfterItsAttempts) {
  // Four attempts with 1 ms between them keep the test short, as nobody drains the receiver here.
  int sent = wsock::SendData(fds_[0], "request", {4, 1});
  EXPECT_EQ(sent, net::kSocketError);
  EXPECT_EQ(net::LastError(), net::kWsaEWouldBlock);
}

TEST_F(FullPipe, SendGoesOutOnceTheReceiverDrains) {
  // The drain runs from the event loop, which the send lets run between its attempts.
  QTimer::singleShot(0, [this] {
    char buf[16];
    while (recv(fds_[1], buf, sizeof buf, 0) > 0) {
    }
  });
  // The pipe is still full when the call starts, so the 7 octets of "request" can only go out on
  // an attempt after the drain.
  EXPECT_EQ(wsock::SendData(fds_[0], "request", {4, 1}), 7);
}

TEST(WsockEdge, ReceiveDataSkipsDatagramsOver2048Octets) {
  const std::uint32_t lo = net::InetAddr("127.0.0.1");
  net::SocketHandle rx = net::Socket(net::SocketType::kDatagram);
  ASSERT_EQ(net::Bind(rx, lo, 0), 0);
  net::SockAddrIn local;
  EXPECT_EQ(net::GetSockName(rx, &local), 0);
  net::SocketHandle tx = net::Socket(net::SocketType::kDatagram);
  std::string big(2049, 'b');
  std::string full(2048, 'f');
  // Port 0 in Bind let the system choose; GetSockName reports the port in network order, while
  // SendTo takes host order.
  EXPECT_GT(net::SendTo(tx, big.data(), big.size(), lo, net::NetToHost16(local.port)), 0);
  EXPECT_GT(net::SendTo(tx, full.data(), full.size(), lo, net::NetToHost16(local.port)), 0);
  ASSERT_TRUE(net::WaitReadable(rx, 2000));
  std::string sender;
  // The 2049 octets are consumed as well as dropped: the next read returns the datagram behind
  // them.
  EXPECT_EQ(wsock::ReceiveData(rx, true, &sender), "");
  ASSERT_TRUE(net::WaitReadable(rx, 2000));
  EXPECT_EQ(wsock::ReceiveData(rx, true, &sender), full);
  EXPECT_EQ(sender, "127.0.0.1");
  net::CloseSocket(tx);
  net::CloseSocket(rx);
}

}  // namespace
