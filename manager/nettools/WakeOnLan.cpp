/*
 * Builds a wake-up packet from a MAC text and sends it as one UDP datagram to the broadcast
 * address worked out from a unit's address and mask. WakeUnit normalizes the MAC and hands it to
 * SendMagicPacket, which checks its length, parses the bytes, computes the target and then does
 * the socket work. The normalizing helpers answer bad input with an empty string, which their
 * callers test for. The destination port is state shared by the whole process.
 */
#include "manager/nettools/WakeOnLan.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/net/wsockbas.h"
#include "platform/net/Sockets.h"

namespace nettools {
namespace {

// Atomic, so that one thread can set the port while another sends.
std::atomic<std::uint16_t> gPort{kWakeOnLanPort};

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part.
// NormalizeIPv4 needs them to refuse a missing number.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

WakeResult Failure(int number) {
  WakeResult r;
  r.number = number;
  r.text = std::strerror(errno);
  return r;
}

}  // namespace

void SetWakeOnLanPort(std::uint16_t port) {
  gPort = port;
}
std::uint16_t WakeOnLanPort() {
  return gPort;
}

std::string NormalizeMac(const std::string& text) {
  std::string out;
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Separators drop out whatever they are: "00-1a-2B-3c-4D-5e" becomes "001A2B3C4D5E".
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F')) out += u;
  }
  return out.size() == 12 ? out : std::string();
}

std::string NormalizeIPv4(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  }
  const std::vector<std::string> parts = Split(kept, '.');
  if (parts.size() != 4) return {};
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) return {};
    unsigned long value = 0;
    for (char c : p) {
      value = value * 10 + static_cast<unsigned long>(c - '0');
      // Tested after each digit, so a long run of digits is refused before the value can overflow.
      if (value > 255) return {};
    }
    if (!out.empty()) out += '.';
    out += std::to_string(value);
  }
  return out;
}

std::string BroadcastAddress(const std::string& address, const std::string& mask) {
  const std::string a = NormalizeIPv4(address);
  const std::string m = NormalizeIPv4(mask);
  if (a.empty() || m.empty()) return "255.255.255.255";
  const std::vector<std::string> ap = Split(a, '.');
  const std::vector<std::string> mp = Split(m, '.');
  std::string out;
  for (int i = 0; i < 4; ++i) {
    // The inverted mask sets the host bits: address part 20 with mask part 240 gives 20 | 15 = 31,
    // and with mask part 0 it gives 255.
    const int v = std::stoi(ap[i]) | (std::stoi(mp[i]) ^ 255);
    if (i > 0) out += '.';
    out += std::to_string(v);
  }
  return out;
}

void HexByteValue(const std::string& normalizedMac, std::array<std::uint8_t, 6>& bytes) {
  bytes.fill(0);
  for (std::size_t i = 0; i < 6; ++i) {
    if (normalizedMac.size() < 2 * i + 2) break;
    // Expects hexadecimal digits, as NormalizeMac leaves them; std::stoi throws on a pair that
    // does not start with one.
    bytes[i] = static_cast<std::uint8_t>(std::stoi(normalizedMac.substr(2 * i, 2), nullptr, 16));
  }
}

std::string MagicPacket(const std::array<std::uint8_t, 6>& bytes) {
  std::string packet(6, '\xFF');
  for (int r = 0; r < 16; ++r) {
    for (std::uint8_t b : bytes) packet += static_cast<char>(b);
  }
  return packet;
}

WakeResult SendMagicPacket(const std::string& address, const std::string& mask,
                           const std::string& normalizedMac) {
  if (normalizedMac.size() != 12) {
    WakeResult r;
    r.text = "No MAC address";
    return r;
  }
  std::array<std::uint8_t, 6> bytes{};
  HexByteValue(normalizedMac, bytes);
  const std::string target = BroadcastAddress(address, mask);
  const std::string packet = MagicPacket(bytes);

  std::string description;
  (void)wsock::StartWinsock(description);  // a failed start shows in the socket calls below
  const net::SocketHandle s = net::Socket(net::SocketType::kDatagram);
  if (s == net::kInvalidSocket) return Failure(net::LastError());
  WakeResult result;
  // A broadcast destination needs the permission first; refused, the send below fails and says why.
  (void)net::SetBroadcast(s, true);
  // Connecting a datagram socket only fixes its destination, which is why SendData takes no
  // address.
  if (net::Connect(s, wsock::HostToAddress(target), gPort) != 0) {
    result = Failure(net::LastError());
  } else if (wsock::SendData(s, packet) != static_cast<int>(packet.size())) {
    result = Failure(net::LastError());
  } else {
    result.sent = true;
  }
  // Reached on success and failure alike; the failure's number and text were taken before the
  // close could change them.
  net::CloseSocket(s);
  return result;
}

WakeResult WakeUnit(const std::string& address, const std::string& mask, const std::string& mac) {
  return SendMagicPacket(address, mask, NormalizeMac(mac));
}

}  // namespace nettools
