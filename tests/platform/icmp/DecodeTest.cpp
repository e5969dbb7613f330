// Datagrams as the kernel handed them to the echo sockets in a pair of network namespaces (one
// routing for the other): answers on both socket kinds and three errors quoting a request of
// ours. Each decodes to the record the echo calls complete with; cut short anywhere before the
// bytes it needs, it is neither answer nor error.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/icmp/Icmp.h"

namespace {

std::string Bytes(const char* hex) {
  std::string out;
  for (const char* p = hex; p[0] && p[1]; p += 2)
    out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
  return out;
}

std::uint32_t Address(int a, int b, int c, int d) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                  static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
  std::uint32_t out = 0;
  std::memcpy(&out, bytes, 4);
  return out;
}

icmp::Received Decode(const std::string& d, bool raw, std::size_t size) {
  return icmp::DecodeDatagram(reinterpret_cast<const unsigned char*>(d.data()), size, raw,
                              Address(10, 71, 0, 2));
}

TEST(IcmpDecode, KernelDatagramsAndTheirTruncations) {
  const struct {
    const char* name;
    const char* hex;
    bool raw;
    bool echo, error;
    std::uint16_t id, seq;
    std::int32_t status;
    std::uint32_t target;
    std::size_t needed;  // the bytes without which it is neither answer nor error
  } cases[] = {
      {"echo reply, raw",
       "4500003c077a000040015eb70a4700020a47000100000e4a471100016162636465666768696a6b6c"
       "6d6e6f7071727374757677616263646566676869",
       true, true, false, 0x4711, 1, icmp::kIpSuccess, 0, 28},
      {"echo reply, datagram kind",
       "000085b5cfa500016162636465666768696a6b6c6d6e6f7071727374757677616263646566676869", false,
       true, false, 0xcfa5, 1, icmp::kIpSuccess, 0, 8},
      {"time to live exceeded",
       "45c00058077d000040015dd80a4700020a4700010b00f4ff000000004500003c6b1a40000101f317"
       "0a4700010a47070108000647471100046162636465666768696a6b6c6d6e6f707172737475767761"
       "6263646566676869",
       true, false, true, 0x4711, 4, icmp::kIpTtlExpiredTransit, Address(10, 71, 7, 1), 56},
      {"administratively prohibited",
       "45c00058077c000040015dd90a4700020a470001030dfcf2000000004500003cc219400040015c18"
       "0a4700010a47080108000648471100036162636465666768696a6b6c6d6e6f707172737475767761"
       "6263646566676869",
       true, false, true, 0x4711, 3, icmp::kIpDestHostUnreachable, Address(10, 71, 8, 1), 56},
      {"host unreachable",
       "45c00058077b000040015dda0a4700020a4700010301fcfe000000004500003cb33b4000400169f6"
       "0a4700010a47090108000649471100026162636465666768696a6b6c6d6e6f707172737475767761"
       "6263646566676869",
       true, false, true, 0x4711, 2, icmp::kIpDestHostUnreachable, Address(10, 71, 9, 1), 56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string d = Bytes(c.hex);
    const icmp::Received r = Decode(d, c.raw, d.size());
    EXPECT_EQ(r.echo, c.echo);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.seq, c.seq);
    EXPECT_EQ(r.from, Address(10, 71, 0, 2));
    EXPECT_EQ(r.target, c.target);
    const icmp::EchoReply reply = icmp::ReplyOf(r, 3);
    EXPECT_EQ(reply.Address, Address(10, 71, 0, 2));
    EXPECT_EQ(reply.Status, c.status);
    if (c.echo) {
      EXPECT_EQ(r.dataSize, 32);
      EXPECT_EQ(reply.DataSize, 32);
      EXPECT_EQ(reply.RoundTripTime, 3u);
    } else {
      EXPECT_EQ(reply.DataSize, 0);
      // The datagram kind's errors come from the error queue, never from a datagram.
      const icmp::Received dgram = Decode(d, false, d.size());
      EXPECT_FALSE(dgram.echo || dgram.error);
    }
    for (std::size_t n = 0; n < d.size(); ++n) {
      const icmp::Received cut = Decode(d, c.raw, n);
      if (n < c.needed) {
        EXPECT_FALSE(cut.echo || cut.error) << n;
      } else {
        EXPECT_EQ(cut.echo, c.echo) << n;
        EXPECT_EQ(cut.seq, c.seq) << n;
      }
    }
  }
}

}  // namespace
