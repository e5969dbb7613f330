/*
 * Converts object identifiers between dotted text and their BER octets. The encoder splits the
 * text at its dots, writes 2B for the leading 1.3 and then either base-128 numbers or ready-made
 * octets, depending on the mode. Of the two decoders, one prints each octet as its own number and
 * the other joins continuation octets back into larger numbers.
 */
#include "common/snmp/SnmpOid.h"

#include <cstdint>
#include <vector>
#include "base/text/Ascii.h"

namespace snmp {
namespace {

// A piece of decimal digits no larger than limit.
bool ParsePiece(std::string_view piece, std::uint64_t limit, std::uint64_t* value) {
  if (piece.empty()) return false;
  std::uint64_t v = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps v within the limit before the next multiplication, so a long
    // run of digits cannot wrap around.
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

void AppendBase128(std::string& out, std::uint64_t x) {
  // Ten groups of 7 bits are enough for 64 bits. The groups are collected low first and written
  // high first, all but the last with the top bit set: 311 becomes 82 37.
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>(x & 0x7F);
    x >>= 7;
  } while (x != 0);
  while (n > 1) out.push_back(static_cast<char>(digits[--n] | 0x80));
  out.push_back(digits[0]);
}

std::string_view TrimSpaces(std::string_view s) {
  return text::TrimSet(s, " ");
}

}  // namespace

bool EncodeOid(std::string_view oid, OidMode mode, std::string* octets, std::string* octetText) {
  std::vector<std::string_view> pieces;
  std::string_view rest = TrimSpaces(oid);
  while (true) {
    std::size_t dot = rest.find('.');
    pieces.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  // One trailing dot is tolerated; an empty piece further in fails in ParsePiece.
  if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();

  const std::uint64_t limit = mode == OidMode::kNumeric ? 0xFFFFFFFFull : 0xFFull;
  // 2B is 1 * 40 + 3, the single octet BER uses for 1.3, so the loop starts at the third piece.
  std::string out(1, '\x2B');
  for (std::size_t i = 2; i < pieces.size(); ++i) {
    std::uint64_t x = 0;
    if (!ParsePiece(pieces[i], limit, &x)) return false;
    if (mode == OidMode::kNumeric) {
      AppendBase128(out, x);
    } else {
      out.push_back(static_cast<char>(x));
    }
  }
  if (octetText) *octetText = OctetDottedName(out);
  *octets = std::move(out);
  return true;
}

std::string OctetDottedName(std::string_view octets) {
  std::string text = "1.3";
  for (std::size_t i = 1; i < octets.size(); ++i) {
    text.push_back('.');
    text += std::to_string(static_cast<unsigned char>(octets[i]));
  }
  return text;
}

std::string DecodeOidValue(std::string_view octets) {
  if (octets.empty()) return {};
  std::vector<std::int64_t> list = {1, 3};
  for (std::size_t i = 1; i < octets.size(); ++i)
    list.push_back(static_cast<unsigned char>(octets[i]));

  std::string text;
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::int64_t x = list[i];
    std::int64_t sub = x;
    if (x < 130) {
      // 128 and 129 are numbers of their own.
    } else if (i + 1 < n && list[i + 1] < 192) {
      // 130 followed by 55 gives 2 * 128 + 55 = 311.
      sub = (x - 128) * 128 + list[i + 1];
      i += 1;
    } else if (i + 4 < n && list[i + 1] > 129 && list[i + 3] > 129) {
      // Five octets make one number: 143 255 255 255 127 gives 4294967295, which needs the 64-bit
      // type.
      sub = (x - 128);
      for (std::size_t k = 1; k <= 3; ++k) sub = sub * 128 + (list[i + k] - 128);
      sub = sub * 128 + list[i + 4];
      i += 4;
    }
    // No rule fits (a lead without the octets it needs): the number stands alone.
    if (!text.empty()) text.push_back('.');
    text += std::to_string(sub);
  }
  return text;
}

}  // namespace snmp
