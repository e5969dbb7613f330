/*
 * Exercises the net helpers on the loopback interface and on a Unix datagram pair. Plain tests
 * cover host texts, the peer text of a socket and the size limit on receiving. FullPipe fills a
 * pair until a send would block, and its two tests then call SendData from that state: one leaves
 * the receiver full, the other drains it from inside the pause callback.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/net/SocketHelpers.h"

namespace {

TEST(SocketHelpers, HostTexts) {
  EXPECT_EQ(net::HostToAddress("255.255.255.255"), net::kInaddrNone);
  EXPECT_EQ(net::HostToAddress("127.0.0.9"), net::InetAddr("127.0.0.9"));
  // Accepts whatever 127.x address localhost resolves to: rfind with position 0 gives 0 just for a
  // text that starts with "127.".
  EXPECT_EQ(net::AddressToText(net::HostToAddress("localhost")).rfind("127.", 0), 0u);
  EXPECT_EQ(net::HostToAddress("no-such-host.invalid"), net::kInaddrNone);
  EXPECT_EQ(net::AddressToText(net::InetAddr("10.0.0.1")), "10.0.0.1");
}

TEST(SocketHelpers, PeerAddressTextOfAConnectedSocket) {
  net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
  EXPECT_EQ(net::PeerAddressText(s), "");
  // Connecting a datagram socket sends nothing and merely records the peer, so no listener is
  // needed on this port.
  ASSERT_EQ(net::Connect(s, net::InetAddr("127.0.0.1"), 16161), 0);
  EXPECT_EQ(net::PeerAddressText(s), "127.0.0.1:16161");
  net::CloseSocket(s);
}

// A datagram pair whose receiver is full: every send would block until it is drained.
class FullPipe : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, fds_), 0);
    net::SetNonBlocking(fds_[0], true);
    net::SetNonBlocking(fds_[1], true);
    // Stops at the first send that fails, which leaves its error for the check below. The bound
    // ends the loop should the sends keep succeeding.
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

TEST_F(FullPipe, SendThatWouldBlockGivesUpAfterItsRetries) {
  int pauses = 0;
  // With {3, 1} the callback runs three times with 1 ms before SendData gives up.
  int sent = net::SendData(fds_[0], "request", {3, 1}, [&](int ms) {
    EXPECT_EQ(ms, 1);
    ++pauses;
  });
  EXPECT_EQ(sent, net::kSocketError);
  EXPECT_EQ(net::LastError(), net::kWsaEWouldBlock);
  EXPECT_EQ(pauses, 3);
}

TEST_F(FullPipe, SendGoesOutOnceTheReceiverDrains) {
  int pauses = 0;
  int sent = net::SendData(fds_[0], "request", {3, 1}, [&](int) {
    ++pauses;
    char buf[16];
    // The receiving end is non-blocking, so recv fails once the queue is empty and the loop ends.
    while (recv(fds_[1], buf, sizeof buf, 0) > 0) {
    }
  });
  EXPECT_EQ(sent, 7);
  EXPECT_EQ(pauses, 1);
}

TEST(SocketHelpers, ReceiveDataSkipsDatagramsOver2048Octets) {
  const std::uint32_t lo = net::InetAddr("127.0.0.1");
  net::SocketHandle rx = net::Socket(net::SocketType::kDatagram);
  ASSERT_EQ(net::Bind(rx, lo, 0), 0);
  net::SockAddrIn local;
  net::GetSockName(rx, &local);
  net::SocketHandle tx = net::Socket(net::SocketType::kDatagram);
  std::string big(2049, 'b');
  std::string full(2048, 'f');
  net::SendTo(tx, big.data(), big.size(), lo, net::NetToHost16(local.port));
  net::SendTo(tx, full.data(), full.size(), lo, net::NetToHost16(local.port));
  ASSERT_TRUE(net::WaitReadable(rx, 2000));
  std::string sender = "unset";
  // The 2049-octet datagram is taken off the queue but gives no text and leaves sender alone. The
  // 2048-octet one behind it is then delivered whole.
  EXPECT_EQ(net::ReceiveData(rx, &sender), "");
  EXPECT_EQ(sender, "unset");
  ASSERT_TRUE(net::WaitReadable(rx, 2000));
  EXPECT_EQ(net::ReceiveData(rx, &sender), full);
  EXPECT_EQ(sender, "127.0.0.1");
  net::CloseSocket(tx);
  net::CloseSocket(rx);
}

}  // namespace
