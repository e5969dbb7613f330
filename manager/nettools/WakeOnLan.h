#pragma once
// Wake-on-LAN: the magic packet for a unit's MAC address as one UDP datagram to port 9 (or the
// port a test sets) of the broadcast address of the unit's network.

#include <array>
#include <cstdint>
#include <string>

namespace nettools {

inline constexpr std::uint16_t kWakeOnLanPort = 9;
inline constexpr std::size_t kMagicPacketSize = 102;

// The outcome of a send: sent, or the failure's number and text. A MAC text without exactly 12
// hexadecimal digits sends nothing (number 0, its own text).
struct WakeResult {
  bool sent = false;
  int number = 0;
  std::string text;
};

WakeResult WakeUnit(const std::string& address, const std::string& mask, const std::string& mac);
WakeResult SendMagicPacket(const std::string& address, const std::string& mask,
                           const std::string& normalizedMac);

// The 12 upper-case hexadecimal digits of the text (every other character dropped), or "".
std::string NormalizeMac(const std::string& text);
// Four decimal parts 0 to 255 (only digits and "." counted), without leading zeros; "" else.
std::string NormalizeIPv4(const std::string& text);
// Address OR inverted mask, or "255.255.255.255" when either is not an address.
std::string BroadcastAddress(const std::string& address, const std::string& mask);
// The six bytes of a normalized MAC; missing pairs read as 0.
void HexByteValue(const std::string& normalizedMac, std::array<std::uint8_t, 6>& bytes);
// FF six times, then the MAC bytes sixteen times.
std::string MagicPacket(const std::array<std::uint8_t, 6>& bytes);

// The destination port of the packets; tests move it to a port of their own.
void SetWakeOnLanPort(std::uint16_t port);
std::uint16_t WakeOnLanPort();

}  // namespace nettools
