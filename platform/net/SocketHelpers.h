#pragma once
// The small socket procedures the programs share on top of Sockets.h: host texts to
// addresses and back, one whole-datagram send with a bounded retry, one datagram read.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/Sockets.h"

namespace net {

// "255.255.255.255" gives the broadcast address without a lookup; any other text is read as
// a dotted address, else resolved as a name (first address). kInaddrNone when it does not
// resolve.
std::uint32_t HostToAddress(const std::string& host);

// Dotted text of an address; "255.255.255.255" when there is none.
std::string AddressToText(std::uint32_t addr);

// The connected peer as "address:port"; empty when the socket has no peer.
std::string PeerAddressText(SocketHandle s);

// How often a send that would block is tried again, and how long apart. The default gives
// up after about three seconds.
struct SendRetry {
  int retries = 6;
  int intervalMs = 500;
};

// Sends the whole buffer in one call; the platform's result (octets sent, or kSocketError).
// A send that would block is tried again after pause(intervalMs) (default: sleep), at most
// retry.retries times; any other failure returns at once.
int SendData(SocketHandle s, std::string_view data, const SendRetry& retry = {},
             const std::function<void(int)>& pause = {});

// Datagrams longer than this are not read.
constexpr std::size_t kMaxDatagram = 2048;

// One datagram, or the empty text when nothing could be read or it was longer than
// kMaxDatagram (it is then discarded). With sender given, writes the sender's dotted address.
std::string ReceiveData(SocketHandle s, std::string* sender = nullptr);

}  // namespace net
