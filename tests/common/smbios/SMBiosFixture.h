#pragma once
// Builds SMBIOS structure tables for the tests from a short description and writes them in
// the two forms the decoders read: the stored text ("_SM_", version digits, "|", upper-case
// hexadecimal) and the binary dump (entry point, then the table at offset 20h).
//
// Description, one structure per line ("#" starts a comment):
//   version 2.3                    the version written into both forms
//   noend                          no end-of-table structure is appended
//   <type>: <field> ... [| "s1" "s2" ...]
// <type> is hexadecimal. Fields are the bytes from offset 04h on: "1A" a byte, "w1234" a
// little-endian word, "d12345678" a double word, "u<32 digits>" 16 bytes as written. Strings
// are quoted bytes with \xNN and \" escapes. The length byte and the handles are filled in.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace smbiosfixture {

struct Structure {
  std::uint8_t type = 0;
  std::vector<std::uint8_t> fields;  // from offset 04h
  std::vector<std::string> strings;  // raw bytes
};

class Table {
 public:
  // Parses a description; on a bad line returns false with the line in *error.
  bool Parse(std::string_view description, std::string* error = nullptr);
  Table& Add(std::uint8_t type, std::vector<std::uint8_t> fields,
             std::vector<std::string> strings = {});
  Table& Version(int major, int minor);

  // The structure table's bytes (with the end-of-table structure unless noend).
  std::string Bytes() const;
  // "_SM_" + major + minor + "|" + the table in upper-case hexadecimal.
  std::string StoredText() const;
  // The dump form: a 2.x entry point padded to 20h bytes, then the table.
  std::string Dump() const;

  int major() const { return major_; }
  int minor() const { return minor_; }
  const std::vector<Structure>& structures() const { return structures_; }

 private:
  std::vector<Structure> structures_;
  int major_ = 2;
  int minor_ = 3;
  bool end_ = true;
};

// Upper-case hexadecimal of bytes.
std::string Hex(std::string_view bytes);

// Reads a description file; throws std::runtime_error when it cannot be read or parsed.
Table LoadFixture(const std::filesystem::path& file);

}  // namespace smbiosfixture
