/*
 * Turns the content octets of an SNMP answer value into text. DecodeValue picks the decoder by the
 * tag; the four numeric types share DecodeUnsigned, and object identifiers go to DecodeOidValue.
 * No state is kept between calls.
 */
#include "common/snmp/SnmpValue.h"

#include <algorithm>
#include <vector>

#include "common/snmp/SnmpOid.h"
#include "base/text/Cp1252.h"

namespace snmp {

std::string DecodeUnsigned(std::string_view octets) {
  while (!octets.empty() && octets.front() == 0) octets.remove_prefix(1);
  // Leading zeros are gone by now, so the size is that of the number itself: 00 and eight octets
  // FF still take this branch.
  if (octets.size() <= 8) {
    std::uint64_t v = 0;
    // The cast stops octets from 80 up being sign-extended where char is signed. 01 00 gives 1 *
    // 256 + 0 = 256.
    for (char c : octets) v = (v << 8) | static_cast<unsigned char>(c);
    return std::to_string(v);
  }
  // Longer than 64 bits: decimal digits (least significant first) times 256 plus each octet.
  std::vector<std::uint8_t> digits;
  for (char c : octets) {
    unsigned carry = static_cast<unsigned char>(c);
    for (auto& d : digits) {
      // A digit is at most 9 and the carry at most 255, so v is at most 2559 and the next carry
      // again at most 255.
      unsigned v = d * 256u + carry;
      d = static_cast<std::uint8_t>(v % 10);
      carry = v / 10;
    }
    // What is left becomes new high digits: a first octet FF finds no digits and pushes 5, 5, 2.
    while (carry != 0) {
      digits.push_back(static_cast<std::uint8_t>(carry % 10));
      carry /= 10;
    }
  }
  std::string text;
  text.reserve(digits.size());
  for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    text.push_back(static_cast<char>('0' + *it));
  return text;
}

std::string DecodeInteger(std::string_view octets) {
  return DecodeUnsigned(octets);
}
std::string DecodeCounter(std::string_view octets) {
  return DecodeUnsigned(octets);
}
std::string DecodeGauge(std::string_view octets) {
  return DecodeUnsigned(octets);
}
std::string DecodeTimeTicks(std::string_view octets) {
  return DecodeUnsigned(octets);
}

std::string DecodeOctetString(std::string_view octets) {
  return text::Cp1252ToUtf8(octets);
}

std::string DecodeIpAddress(std::string_view octets) {
  std::string text;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (i > 0) text.push_back('.');
    text += std::to_string(static_cast<unsigned char>(octets[i]));
  }
  return text;
}

std::string DecodeValue(std::uint8_t tag, std::string_view octets) {
  switch (tag) {
    case kTagInteger:
      return DecodeInteger(octets);
    case kTagOctetString:
      return DecodeOctetString(octets);
    case kTagOid:
      return DecodeOidValue(octets);
    case kTagIpAddress:
      return DecodeIpAddress(octets);
    case kTagCounter:
      return DecodeCounter(octets);
    case kTagGauge:
      return DecodeGauge(octets);
    case kTagTimeTicks:
      return DecodeTimeTicks(octets);
    default:
      return {};
  }
}

}  // namespace snmp
