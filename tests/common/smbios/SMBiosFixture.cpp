/*
 * Turns structures, read from a description or added one by one, into SMBIOS table bytes.
 * Table::Parse splits a line into a type, field tokens and quoted strings and appends the result
 * to structures_, which Add fills directly too. Nothing is serialised until Bytes() runs: it
 * numbers the handles in order and writes the structures through AppendStructure. StoredText() and
 * Dump() both start from those bytes, one writing them as hexadecimal behind the version, the
 * other placing them behind an entry point computed from them.
 */
#include "tests/common/smbios/SMBiosFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace smbiosfixture {
namespace {

// Accepts both letter cases; an empty or non-hexadecimal text gives false. On a bad digit, value
// may already hold the digits before it, so it counts only after true.
bool ParseHex(std::string_view digits, std::uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return false;
    }
    value = value * 16 + static_cast<std::uint64_t>(d);
  }
  return true;
}

// Lowest byte first: 1234h with bytes = 2 appends 34h, then 12h.
void PutLe(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One field token; false when it is not one of the forms.
bool ParseField(std::string_view t, std::vector<std::uint8_t>& out) {
  std::uint64_t v;
  // The token's length picks the form, so "d1" is the byte D1h and not a short double word.
  if (t.size() == 2 && ParseHex(t, v)) {
    out.push_back(static_cast<std::uint8_t>(v));
    return true;
  }
  if (t.size() == 5 && t[0] == 'w' && ParseHex(t.substr(1), v)) {
    PutLe(out, v, 2);
    return true;
  }
  if (t.size() == 9 && t[0] == 'd' && ParseHex(t.substr(1), v)) {
    PutLe(out, v, 4);
    return true;
  }
  // One prefix letter plus 32 digits. The bytes keep their written order, without the swap of w
  // and d. A bad pair can leave some of them in out, which Parse drops together with its
  // unfinished Structure.
  if (t.size() == 33 && t[0] == 'u') {
    for (std::size_t i = 1; i < t.size(); i += 2) {
      if (!ParseHex(t.substr(i, 2), v)) return false;
      out.push_back(static_cast<std::uint8_t>(v));
    }
    return true;
  }
  return false;
}

// The quoted strings after "|".
bool ParseStrings(std::string_view s, std::vector<std::string>& out) {
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    // Also the way out for a line without strings: an empty view is accepted and out stays empty.
    if (i == s.size()) return true;
    if (s[i] != '"') return false;
    std::string str;
    for (++i;; ++i) {
      if (i >= s.size()) return false;
      if (s[i] == '"') break;
      if (s[i] == '\\' && i + 1 < s.size()) {
        std::uint64_t v;
        // The 3 added here and the loop's own ++i pass the four characters of \x80. Without two
        // hexadecimal digits after it, the x stands for itself like any other escaped character,
        // which is also how \" puts a quote into a string.
        if (s[i + 1] == 'x' && i + 3 < s.size() && ParseHex(s.substr(i + 2, 2), v)) {
          str.push_back(static_cast<char>(v));
          i += 3;
        } else {
          str.push_back(s[++i]);
        }
        continue;
      }
      str.push_back(s[i]);
    }
    ++i;
    out.push_back(std::move(str));
  }
}

// The views point into s, so the text behind it must outlive them.
std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

void AppendStructure(std::string& out, const Structure& s, std::uint16_t handle) {
  out.push_back(static_cast<char>(s.type));
  // The length counts the 4-byte header and the fields but not the strings: three field bytes give
  // 7.
  out.push_back(static_cast<char>(4 + s.fields.size()));
  out.push_back(static_cast<char>(handle & 0xFF));
  out.push_back(static_cast<char>(handle >> 8));
  out.append(s.fields.begin(), s.fields.end());
  for (const std::string& str : s.strings) {
    out += str;
    out.push_back('\0');
  }
  // The string list closes with a zero after the last terminator. Without strings there is no
  // terminator, so a second zero is needed to keep the double zero that ends a structure.
  if (s.strings.empty()) out.push_back('\0');
  out.push_back('\0');
}

}  // namespace

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // Goes through an unsigned byte, as a negative char would shift to an index outside kDigits.
    auto b = static_cast<std::uint8_t>(c);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

// Adds to what the table already holds. Structures from lines before a bad one stay in
// structures_; the bad line itself adds none.
bool Table::Parse(std::string_view description, std::string* error) {
  std::istringstream in{std::string(description)};
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l(line);
    if (auto hash = l.find('#'); hash != std::string_view::npos) {
      // A "#" inside the strings is part of them.
      auto bar = l.find('|');
      if (bar == std::string_view::npos || hash < bar) l = l.substr(0, hash);
    }
    auto tokens = Tokens(l);
    if (tokens.empty()) continue;
    auto fail = [&] {
      if (error) *error = line;
      return false;
    };
    if (tokens[0] == "version" && tokens.size() == 2) {
      auto v = tokens[1];
      auto dot = v.find('.');
      if (dot == std::string_view::npos) return fail();
      major_ = std::stoi(std::string(v.substr(0, dot)));
      minor_ = std::stoi(std::string(v.substr(dot + 1)));
      continue;
    }
    if (tokens[0] == "noend" && tokens.size() == 1) {
      end_ = false;
      continue;
    }
    auto colon = l.find(':');
    std::uint64_t type;
    if (colon == std::string_view::npos) return fail();
    auto typeText = Tokens(l.substr(0, colon));
    if (typeText.size() != 1 || !ParseHex(typeText[0], type) || type > 255) return fail();
    Structure s;
    s.type = static_cast<std::uint8_t>(type);
    std::string_view rest = l.substr(colon + 1);
    std::string_view strings;
    if (auto bar = rest.find('|'); bar != std::string_view::npos) {
      strings = rest.substr(bar + 1);
      rest = rest.substr(0, bar);
    }
    for (auto t : Tokens(rest)) {
      if (!ParseField(t, s.fields)) return fail();
    }
    if (!ParseStrings(strings, s.strings)) return fail();
    // The length is stored in one byte, so at most 251 field bytes fit beside the 4-byte header.
    if (s.fields.size() + 4 > 255) return fail();
    structures_.push_back(std::move(s));
  }
  return true;
}

Table& Table::Add(std::uint8_t type, std::vector<std::uint8_t> fields,
                  std::vector<std::string> strings) {
  structures_.push_back(Structure{type, std::move(fields), std::move(strings)});
  return *this;
}

Table& Table::Version(int major, int minor) {
  major_ = major;
  minor_ = minor;
  return *this;
}

std::string Table::Bytes() const {
  std::string out;
  std::uint16_t handle = 0;
  // Handles are the positions counted from 0; the end-of-table structure takes the next one.
  for (const Structure& s : structures_) AppendStructure(out, s, handle++);
  if (end_) AppendStructure(out, Structure{127, {}, {}}, handle);
  return out;
}

std::string Table::StoredText() const {
  return "_SM_" + std::to_string(major_) + std::to_string(minor_) + "|" + Hex(Bytes());
}

std::string Table::Dump() const {
  const std::string table = Bytes();
  // The entry point stores the table length in a 16-bit word.
  if (table.size() > 0xFFFF) throw std::length_error("table too long for a 2.x entry point");
  // The largest structure, strings included, for the entry point.
  std::size_t largest = 0;
  std::size_t count = 0;
  for (std::size_t p = 0; p + 4 <= table.size(); ++count) {
    // Starts behind the formatted area, so that zero bytes among the fields are not taken for the
    // double zero that ends the structure.
    std::size_t q = p + static_cast<std::uint8_t>(table[p + 1]);
    while (q + 1 < table.size() && !(table[q] == '\0' && table[q + 1] == '\0')) ++q;
    q += 2;
    largest = std::max(largest, q - p);
    p = q;
  }
  std::string e(0x20, '\0');
  auto put = [&e](std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) e[at + i] = static_cast<char>(v >> (8 * i));
  };
  e.replace(0x00, 4, "_SM_");
  e[0x05] = 0x1F;
  e[0x06] = static_cast<char>(major_);
  e[0x07] = static_cast<char>(minor_);
  put(0x08, largest, 2);
  e.replace(0x10, 5, "_DMI_");
  put(0x16, table.size(), 2);
  // The table address is its offset in the dump, directly after the 20h-byte entry point.
  put(0x18, 0x20, 4);
  put(0x1C, count, 2);
  // Major and minor share one byte, four bits each: 2.3 gives 23h.
  e[0x1E] = static_cast<char>((major_ << 4) | (minor_ & 0xF));
  // Sets the byte at `at` so that the range sums to 0 modulo 256. That byte lies inside the range
  // and must still be zero while the sum is taken.
  auto checksum = [&e](std::size_t from, std::size_t len, std::size_t at) {
    unsigned sum = 0;
    for (std::size_t i = from; i < from + len; ++i) sum += static_cast<std::uint8_t>(e[i]);
    e[at] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
  };
  checksum(0x10, 0x0F, 0x15);  // the intermediate area first: the whole sum covers it
  checksum(0x00, 0x1F, 0x04);
  return e + table;
}

Table LoadFixture(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::stringstream ss;
  ss << in.rdbuf();
  Table t;
  std::string bad;
  if (!t.Parse(ss.str(), &bad)) throw std::runtime_error(file.string() + ": bad line: " + bad);
  return t;
}

}  // namespace smbiosfixture
