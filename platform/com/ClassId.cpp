/*
 * Converts class identifiers between braced text and 16 bytes, both directions through one
 * position table, so a text that was read comes back the same apart from letter case.
 */
#include "platform/com/ClassId.h"

namespace com {
namespace {

// Byte i of the binary form comes from the text's hex pair at kPairAt[i].
constexpr int kPairAt[16] = {7, 5, 3, 1, 12, 10, 17, 15, 20, 22, 25, 27, 29, 31, 33, 35};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The bytes are gathered aside, so id keeps its old value when the text is refused. In
// "{12345678-...", kPairAt[0] = 7 picks "78", which makes byte 0 0x78 and shows the reversed first
// group.
bool ClassIdFromText(std::string_view text, ClassId* id) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (std::size_t i : {9u, 14u, 19u, 24u}) {
    if (text[i] != '-') return false;
  }
  ClassId out{};
  for (int i = 0; i < 16; ++i) {
    int hi = Hex(text[kPairAt[i]]);
    int lo = Hex(text[kPairAt[i] + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  *id = out;
  return true;
}

std::string ClassIdToText(const ClassId& id) {
  static const char* digits = "0123456789ABCDEF";
  std::string t = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  for (int i = 0; i < 16; ++i) {
    t[kPairAt[i]] = digits[id[i] >> 4];
    t[kPairAt[i] + 1] = digits[id[i] & 15];
  }
  return t;
}

}  // namespace com
