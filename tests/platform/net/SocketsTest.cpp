/*
 * Tests the socket layer with real sockets on loopback, comparing results and error numbers with
 * their Winsock counterparts. The datagram tests bind a receiver to port 0, ask GetSockName which
 * port it got and send to it from a second socket. LastError is read right after the call that
 * failed, before another call can change it.
 */
#include "platform/net/Sockets.h"

#include <gtest/gtest.h>

namespace {

TEST(Sockets, AddressTextsRoundTrip) {
  // The broadcast address has the same 32 bits as the error value, so the result alone cannot tell
  // the two apart.
  EXPECT_EQ(net::InetAddr("255.255.255.255"), net::kInaddrNone);
  EXPECT_EQ(net::InetAddr("not an address"), net::kInaddrNone);
  EXPECT_EQ(net::InetNtoa(net::InetAddr("10.1.2.3")), "10.1.2.3");
  std::uint32_t a = 0;
  EXPECT_TRUE(net::GetHostByName("localhost", &a));
  EXPECT_EQ(net::InetNtoa(a).rfind("127.", 0), 0u);
  EXPECT_FALSE(net::GetHostByName("", &a));  // fails without asking a resolver
  EXPECT_EQ(net::LastError(), net::kWsaHostNotFound);
}

TEST(Sockets, DatagramOnLoopbackWithPeekedSender) {
  const std::uint32_t lo = net::InetAddr("127.0.0.1");
  net::SocketHandle rx = net::Socket(net::SocketType::kDatagram);
  ASSERT_NE(rx, net::kInvalidSocket);
  ASSERT_EQ(net::Bind(rx, lo, 0), 0);
  net::SockAddrIn local;
  ASSERT_EQ(net::GetSockName(rx, &local), 0);

  net::SocketHandle tx = net::Socket(net::SocketType::kDatagram);
  // SockAddrIn holds the port in network order while SendTo takes it in host order, hence the
  // conversion.
  ASSERT_EQ(net::SendTo(tx, "hello", 5, lo, net::NetToHost16(local.port)), 5);
  ASSERT_TRUE(net::WaitReadable(rx, 2000));

  net::SockAddrIn from;
  // Peeking with no buffer yields the sender and leaves the datagram queued, so the Recv below
  // still gets all 5 bytes.
  EXPECT_EQ(net::RecvFrom(rx, nullptr, 0, net::kMsgPeek, &from), 0);
  EXPECT_EQ(from.addr, lo);
  char buf[16];
  EXPECT_EQ(net::Recv(rx, buf, sizeof buf, 0), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");

  // The queue is empty by now; a blocking Recv would wait here forever.
  ASSERT_EQ(net::SetNonBlocking(rx, true), 0);
  EXPECT_EQ(net::Recv(rx, buf, sizeof buf, 0), net::kSocketError);
  EXPECT_EQ(net::LastError(), net::kWsaEWouldBlock);
  net::CloseSocket(tx);
  net::CloseSocket(rx);
}

TEST(Sockets, ConnectionRefusedHasTheWindowsNumber) {
  net::SocketHandle s = net::Socket(net::SocketType::kStream);
  ASSERT_NE(s, net::kInvalidSocket);
  // Port 1 on loopback has no listener in the test environment.
  EXPECT_EQ(net::Connect(s, net::InetAddr("127.0.0.1"), 1), net::kSocketError);
  EXPECT_EQ(net::LastError(), net::kWsaEConnRefused);
  net::CloseSocket(s);
}

}  // namespace

namespace {

TEST(Sockets, DatagramLongerThanTheBufferFailsWithMessageSize) {
  const std::uint32_t lo = net::InetAddr("127.0.0.1");
  net::SocketHandle rx = net::Socket(net::SocketType::kDatagram);
  ASSERT_EQ(net::Bind(rx, lo, 0), 0);
  net::SockAddrIn local;
  ASSERT_EQ(net::GetSockName(rx, &local), 0);
  net::SocketHandle tx = net::Socket(net::SocketType::kDatagram);
  const std::string big(3000, 'b');
  ASSERT_EQ(net::SendTo(tx, big.data(), big.size(), lo, net::NetToHost16(local.port)), 3000);
  ASSERT_EQ(net::SendTo(tx, "ok", 2, lo, net::NetToHost16(local.port)), 2);
  ASSERT_TRUE(net::WaitReadable(rx, 2000));

  char buf[2048];
  net::SockAddrIn from;
  // 3000 bytes do not fit into 2048: the call fails, yet it still fills in the sender.
  EXPECT_EQ(net::RecvFrom(rx, buf, sizeof buf, 0, &from), net::kSocketError);
  EXPECT_EQ(net::LastError(), net::kWsaEMsgSize);
  EXPECT_EQ(from.addr, lo);
  // The long datagram is gone; the next one reads whole.
  ASSERT_TRUE(net::WaitReadable(rx, 2000));
  EXPECT_EQ(net::Recv(rx, buf, sizeof buf, 0), 2);
  net::CloseSocket(tx);
  net::CloseSocket(rx);
}

}  // namespace
