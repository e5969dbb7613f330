#pragma once
// One record of a random-access file in the platform's layout: members one after the other,
// a variant as its 2-byte type code and value, a 16-bit integer as two raw bytes, all
// little-endian, texts as a 16-bit byte count and their Windows-1252 bytes; zero filler to the
// record length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/dat/Variant.h"

namespace dat {

// The bytes a variant takes in a record (type code included).
std::size_t EncodedSize(const Variant& v);

class RecordWriter {
 public:
  explicit RecordWriter(std::size_t recordLength) : length_(recordLength) {}
  void PutVariant(const Variant& v);
  void PutInteger(std::int16_t v);
  // True when the members written so far do not fit the record.
  bool Overflow() const { return bytes_.size() > length_; }
  std::size_t Used() const { return bytes_.size(); }
  // The record padded with zero bytes to its length; only when it does not overflow.
  std::string Finish() const;

 private:
  void PutRaw16(std::uint16_t v);
  std::size_t length_;
  std::string bytes_;
};

// Reads members from one record; every read is checked against the record's end, so a damaged
// or hostile file gives an error, never a read outside the record.
class RecordReader {
 public:
  explicit RecordReader(std::string_view record) : rec_(record) {}
  bool GetVariant(Variant* v);
  bool GetInteger(std::int16_t* v);
  // What went wrong in the last failed read, and at which byte offset.
  const std::string& Error() const { return error_; }
  std::size_t Offset() const { return pos_; }

 private:
  bool Need(std::size_t n, const char* what);
  std::uint16_t Raw16();
  std::string_view rec_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace dat
