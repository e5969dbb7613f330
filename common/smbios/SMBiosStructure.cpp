/*
 * Reads single structures out of a table kept as hexadecimal text, two digits to a byte. The
 * Structure constructor takes the length byte, finds where the strings begin and end and fixes the
 * start of the next structure; the readers then check their range with Inside before they touch
 * the text. Strings are split once, at the first AppendString, into views of the caller's table,
 * so that table must outlive the Structure and stay unchanged. The free functions at the end split
 * strings into a fixed array and turn values into bit text.
 */
#include "common/smbios/SMBiosStructure.h"

#include <algorithm>

#include "common/smbios/m_SMBiosBios.h"
#include "base/text/Cp1252.h"

namespace smbios {
namespace detail {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsUpperDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

unsigned HexValue(std::string_view digits) {
  unsigned v = 0;
  for (char c : digits) {
    int d = DigitValue(c);
    if (d < 0) break;
    // The value wraps when the digits exceed the width of unsigned; a digit pair never comes near
    // that.
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

void ApplyBitList(std::string& member, std::optional<unsigned> value, std::size_t firstCount,
                  std::initializer_list<const char*> texts) {
  if (!value) return;
  std::size_t bit = 0;
  bool any = false;
  for (const char* t : texts) {
    if (*value & (1u << bit)) {
      if (bit < firstCount) {
        // Assignment drops what was collected so far, so among the first texts the highest set bit
        // wins. With a first count of 2, value 3 gives the second text alone and value 5 gives the
        // first and third joined by a comma.
        member = t;
      } else {
        member += ',';
        member += t;
      }
      any = true;
    }
    ++bit;
  }
  if (any && !member.empty() && member[0] == ',') member.erase(0, 1);
}

Structure::Structure(const std::string& table, std::size_t pos, Pairs pairs)
    : table_(table), pos_(pos), pairs_(pairs) {
  // This works while length_ is still 0 because Inside lets the two header bytes through. It has
  // to come before the string start, which is computed from the length.
  if (auto len = Byte(1)) length_ = *len;
  // The strings begin after the formatted area and end at the first "0000" on a pair
  // boundary: a string ending in a byte such as 50h followed by the terminator holds an
  // unaligned "0000" one digit earlier.
  const std::size_t size = table_.size();
  stringsBegin_ = std::min(pos_ + 2 * static_cast<std::size_t>(length_), size);
  std::size_t q = stringsBegin_;
  for (; q + 4 <= size; q += 2) {
    if (table_[q] == '0' && table_[q + 1] == '0' && table_[q + 2] == '0' && table_[q + 3] == '0')
      break;
  }
  if (q + 4 <= size) {
    // The next start is at least four digits beyond pos_ even for a length byte of 0, so a walk
    // from structure to structure cannot stand still here.
    stringsEnd_ = q;
    next_ = q + 4;
  } else {
    // No end marker: the strings run to the end of the text and the walk ends there.
    stringsEnd_ = size;
    next_ = size;
  }
}

bool Structure::Inside(unsigned offset, unsigned count) const {
  const std::size_t end = pos_ + 2 * (static_cast<std::size_t>(offset) + count);
  // Offsets count bytes and the text counts digits, hence the factor 2. This test comes first
  // because the length byte may claim more than the text holds.
  if (end > table_.size()) return false;
  return offset + count <= 2 || offset + count <= length_;
}

unsigned Structure::Value(std::string_view pair) const {
  if (pairs_ == Pairs::Whole && (pair.size() != 2 || DigitValue(pair[0]) < 0 ||
                                 DigitValue(pair[1]) < 0))
    return 0;
  return HexValue(pair);
}

std::optional<unsigned> Structure::Byte(unsigned offset) const {
  if (!Inside(offset, 1)) return std::nullopt;
  return Value(std::string_view(table_).substr(pos_ + 2 * offset, 2));
}

std::optional<unsigned> Structure::Word(unsigned offset) const {
  if (!Inside(offset, 2)) return std::nullopt;
  std::string_view t(table_);
  // Each pair is converted on its own, so in Whole mode "1Z01" gives 0 + 256 = 256.
  return Value(t.substr(pos_ + 2 * offset, 2)) + 256 * Value(t.substr(pos_ + 2 * offset + 2, 2));
}

std::optional<std::string_view> Structure::Digits(unsigned offset, unsigned count) const {
  if (!Inside(offset, count)) return std::nullopt;
  return std::string_view(table_).substr(pos_ + 2 * offset, 2 * count);
}

std::optional<unsigned> Structure::UpperCode(unsigned offset) const {
  auto d = Digits(offset, 1);
  if (!d || !IsUpperDigit((*d)[0]) || !IsUpperDigit((*d)[1])) return std::nullopt;
  return HexValue(*d);
}

void SplitStrings(std::string_view strings, std::vector<std::string_view>& entries,
                  std::size_t limit) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < strings.size(); i += 2) {
    if (strings.substr(i, 2) == "00") {
      entries.push_back(strings.substr(begin, i - begin));
      i += 2;  // the pair after a terminator is taken without testing it
      begin = std::min(i, strings.size());
      // Returning here skips the final push below, which keeps a list that started empty from
      // exceeding the limit.
      if (entries.size() >= limit) return;  // too many strings: keep what was split
    }
  }
  // The rest is added even when it is empty: "4100" yields "41" and an empty entry.
  entries.push_back(strings.substr(begin));
}

void Structure::AppendString(std::string& field, std::optional<unsigned> n) {
  if (!n || *n < 1) return;
  if (!split_) {
    SplitStrings(std::string_view(table_).substr(stringsBegin_, stringsEnd_ - stringsBegin_),
                 strings_, 256);
    split_ = true;
  }
  if (*n > strings_.size()) return;
  const std::string_view pairs = strings_[*n - 1];
  if (pairs.empty()) return;
  std::string bytes;
  bytes.reserve(pairs.size() / 2 + 1);
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    bytes.push_back(static_cast<char>(Value(pairs.substr(i, 2))));
  }
  field += text::Cp1252ToUtf8(bytes);
}

}  // namespace detail

void SplitSMBiosStrings(std::string_view strings, std::array<std::string, 256>& table) {
  std::vector<std::string_view> entries;
  detail::SplitStrings(strings, entries, table.size());
  // The split was limited to the size of the array, so k stays in range. Entries are appended to
  // whatever the array already holds.
  for (std::size_t k = 0; k < entries.size(); ++k) table[k] += entries[k];
}

std::string HexDigitToBits(const std::string& digit) {
  static const char* const kBits[16] = {"0000", "0001", "0010", "0011", "0100", "0101",
                                        "0110", "0111", "1000", "1001", "1010", "1011",
                                        "1100", "1101", "1110", "1111"};
  if (digit.size() != 1) return "";
  char c = digit[0];
  if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return kBits[c - '0'];
  if (c >= 'A' && c <= 'F') return kBits[c - 'A' + 10];
  return "";
}

// A pad of several characters is inserted whole and may overshoot: "1" padded to 4 with "ab"
// becomes "abab1".
std::string PadLeft(const std::string& text, int length, const std::string& pad) {
  std::string out = text;
  if (pad.empty()) return out;
  while (static_cast<int>(out.size()) < length) out.insert(0, pad);
  return out;
}

std::string ValueToBits(std::int16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // The unsigned copy makes the shift bring in zeros, so the loop ends for negative values too; -1
  // gives "FFFF" and sixteen ones.
  auto v = static_cast<std::uint16_t>(value);
  std::string hex;
  // The body runs once before the test so that 0 still yields one digit. For 5 the hex text is
  // "5", the bits are "0101" and the padding fills them up to 16.
  do {
    hex.insert(hex.begin(), kDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  std::string bits;
  for (char c : hex) bits += HexDigitToBits(std::string(1, c));
  return PadLeft(bits, 16, "0");
}

}  // namespace smbios
