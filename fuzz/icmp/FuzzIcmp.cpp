// Any datagram that the network hands the echo socket, raw (with its IP header) and as the
// datagram kind, decoded into the reply record. Nothing may be read outside the datagram, and
// what is decoded must hold together.
#include <cstddef>
#include <cstdint>

#include "platform/icmp/Icmp.h"

namespace {

bool KnownStatus(std::int32_t s) {
  return s == icmp::kIpSuccess ||
         (s >= icmp::kIpDestNetUnreachable && s <= icmp::kIpBadDestination) ||
         s == icmp::kIpGeneralFailure;
}

void Check(const std::uint8_t* data, std::size_t size, bool raw) {
  const std::uint32_t from = 0x0100007f;
  const icmp::Received r = icmp::DecodeDatagram(data, size, raw, from);
  if (r.echo && r.error) __builtin_trap();
  if (r.from != from) __builtin_trap();
  if (r.echo && r.dataSize + 8u > size) __builtin_trap();
  // Only the raw kind sees errors in the datagrams themselves.
  if (r.error && (!raw || r.status == icmp::kIpSuccess || !KnownStatus(r.status))) __builtin_trap();
  if (!r.echo && !r.error) return;
  const icmp::EchoReply reply = icmp::ReplyOf(r, 7);
  if (reply.Address != from || !KnownStatus(reply.Status)) __builtin_trap();
  if (r.echo && (reply.Status != icmp::kIpSuccess || reply.DataSize != r.dataSize ||
                 reply.RoundTripTime != 7))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(data, size, true);
  Check(data, size, false);
  return 0;
}
