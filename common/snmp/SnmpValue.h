#pragma once
// Value texts of the SNMP codec, one decoder per type of answer value. Every octet counts,
// whatever its value. Octet strings come out as UTF-8 read from Windows-1252, so that
// text::Utf8ToCp1252 gives the received octets back unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace snmp {

// BER tags of the value types the decoder names.
constexpr std::uint8_t kTagInteger = 0x02;
constexpr std::uint8_t kTagOctetString = 0x04;
constexpr std::uint8_t kTagNull = 0x05;
constexpr std::uint8_t kTagOid = 0x06;
constexpr std::uint8_t kTagSequence = 0x30;
constexpr std::uint8_t kTagIpAddress = 0x40;
constexpr std::uint8_t kTagCounter = 0x41;
constexpr std::uint8_t kTagGauge = 0x42;
constexpr std::uint8_t kTagTimeTicks = 0x43;

// The octets as one unsigned big-endian number in decimal; no octets give "0". INTEGER,
// Counter, Gauge and TimeTicks are all read this way (an INTEGER FF gives "255").
std::string DecodeUnsigned(std::string_view octets);
std::string DecodeInteger(std::string_view octets);
std::string DecodeCounter(std::string_view octets);
std::string DecodeGauge(std::string_view octets);
std::string DecodeTimeTicks(std::string_view octets);

// The octets as text, one character each, nothing escaped.
std::string DecodeOctetString(std::string_view octets);

// The decimal value of each octet, joined by "."; no octets give the empty text.
std::string DecodeIpAddress(std::string_view octets);

// The text of a value by its tag; a tag without a decoder (NULL, Opaque, Counter64, ...)
// gives the empty text.
std::string DecodeValue(std::uint8_t tag, std::string_view octets);

}  // namespace snmp
