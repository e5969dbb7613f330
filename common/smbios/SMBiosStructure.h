#pragma once
// Bounds-checked reading of one structure of the table text, shared by the decoders. The
// stored text comes from any PC's DAT file, so no read goes past the structure's formatted
// area or the end of the text.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace smbios::detail {

// The value of hexadecimal digits (either case) read from the left until the first other
// character; 0 when there is none.
unsigned HexValue(std::string_view digits);

// How a structure reads its digit pairs: Leading as HexValue does ("1Z" gives 1), Whole
// only when both characters are digits ("1Z" gives 0).
enum class Pairs { Leading, Whole };

struct Code {
  unsigned value;
  const char* text;
};

// The text of value in a list of codes, or nullptr (also when there is no value).
template <std::size_t N>
const char* Find(const Code (&codes)[N], std::optional<unsigned> value) {
  if (!value) return nullptr;
  for (const Code& c : codes) {
    if (c.value == *value) return c.text;
  }
  return nullptr;
}

// Sets member to the list of the set bits of value: the texts of the first bits replace the
// member's text, the later ones are appended behind a comma, and a leading comma goes.
// No bit set (or no value) leaves the member as it is.
void ApplyBitList(std::string& member, std::optional<unsigned> value, std::size_t firstCount,
                  std::initializer_list<const char*> texts);

// Splits a structure's strings into entries of digit pairs, as SplitSMBiosStrings does
// (each entry is one stretch of the text); at most limit entries.
void SplitStrings(std::string_view strings, std::vector<std::string_view>& entries,
                  std::size_t limit);

class Structure {
 public:
  // pos: 0-based index of the type byte's first digit in table.
  Structure(const std::string& table, std::size_t pos, Pairs pairs = Pairs::Leading);

  unsigned Length() const { return length_; }
  // The byte or little-endian word at offset; nothing when it lies outside the formatted
  // area (the header bytes 0 and 1 excepted) or outside the text.
  std::optional<unsigned> Byte(unsigned offset) const;
  std::optional<unsigned> Word(unsigned offset) const;
  // The digits of count bytes at offset exactly as they stand in the table.
  std::optional<std::string_view> Digits(unsigned offset, unsigned count) const;
  // The value of a byte whose code is compared as text: only upper-case digit pairs match.
  std::optional<unsigned> UpperCode(unsigned offset) const;

  // Where the next structure starts: after the pair-aligned "0000" that ends the strings,
  // or the end of the text when there is none.
  std::size_t Next() const { return next_; }
  // Appends string number n (1-based) decoded from Windows-1252; 0 or a missing string
  // appends nothing.
  void AppendString(std::string& field, std::optional<unsigned> n);

 private:
  bool Inside(unsigned offset, unsigned count) const;
  unsigned Value(std::string_view pair) const;

  const std::string& table_;
  std::size_t pos_;
  Pairs pairs_;
  unsigned length_ = 0;
  std::size_t stringsBegin_ = 0;
  std::size_t stringsEnd_ = 0;
  std::size_t next_ = 0;
  bool split_ = false;
  std::vector<std::string_view> strings_;  // entry n - 1: string n as its digit pairs
};

}  // namespace smbios::detail
