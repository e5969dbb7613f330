/*
 * Turns the socket layer's failures into plain values, an empty text or kInaddrNone, except in
 * SendData, which hands the raw result back once its retries are used up.
 */
#include "platform/net/SocketHelpers.h"

#include <chrono>
#include <thread>

namespace net {

std::uint32_t HostToAddress(const std::string& host) {
  if (host == "255.255.255.255") return kInaddrNone;
  std::uint32_t addr = InetAddr(host);
  if (addr != kInaddrNone) return addr;
  if (GetHostByName(host, &addr)) return addr;
  return kInaddrNone;
}

std::string AddressToText(std::uint32_t addr) {
  std::string text = InetNtoa(addr);
  return text.empty() ? "255.255.255.255" : text;
}

std::string PeerAddressText(SocketHandle s) {
  SockAddrIn peer;
  if (GetPeerName(s, &peer) != 0) return {};
  return AddressToText(peer.addr) + ":" + std::to_string(NetToHost16(peer.port));
}

int SendData(SocketHandle s, std::string_view data, const SendRetry& retry,
             const std::function<void(int)>& pause) {
  for (int attempt = 0;; ++attempt) {
    int sent = Send(s, data.data(), data.size());
    // LastError is read only after a failed send, because a successful one leaves the old code in
    // place. With retries = 6, attempts 0 to 6 make seven sends with six pauses between them.
    if (sent != kSocketError || LastError() != kWsaEWouldBlock || attempt >= retry.retries) {
      return sent;
    }
    if (pause) {
      pause(retry.intervalMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(retry.intervalMs));
    }
  }
}

std::string ReceiveData(SocketHandle s, std::string* sender) {
  // The spare octet tells a full datagram from a longer one: 2048 octets pass, 2049 are rejected
  // below, and anything longer already fails in RecvFrom.
  char buf[kMaxDatagram + 1];
  SockAddrIn from;
  int n = RecvFrom(s, buf, sizeof buf, 0, &from);
  if (n <= 0 || static_cast<std::size_t>(n) > kMaxDatagram) return {};
  if (sender) *sender = AddressToText(from.addr);
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace net
