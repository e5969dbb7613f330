/*
 * Translates between Variants and the little-endian bytes of a record. RecordWriter appends
 * members without a limit, so its user checks Overflow() before taking Finish(). RecordReader
 * steps one position through the record and must be asked for members in the order they were
 * written. ValueSize, EncodedSize, PutVariant and GetVariant describe the same layout and have to
 * change together, or size counts and reads drift away from what is written.
 */
#include "common/dat/RandomRecord.h"

#include <cstring>

#include "base/text/Cp1252.h"
#include "common/text/VbDate.h"

namespace dat {
namespace {

// The fixed bytes after the type code. GetVariant uses it both to check the remaining length and
// to step over the value.
std::size_t ValueSize(VarType t) {
  switch (t) {
    case VarType::kEmpty:
    case VarType::kNull:
      return 0;
    case VarType::kByte:
      return 1;
    case VarType::kInteger:
    case VarType::kBoolean:
      return 2;
    case VarType::kLong:
    case VarType::kSingle:
      return 4;
    case VarType::kDouble:
    case VarType::kCurrency:
    case VarType::kDate:
      return 8;
    case VarType::kString:
      return 2;  // the count; the bytes follow
  }
  return 0;
}

// Guards the cast to VarType in GetVariant; a new type needs its code here as well as a case in
// the switches.
bool KnownType(std::uint16_t code) {
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 17:
      return true;
    default:
      return false;
  }
}

// Takes the lowest bytes of v first: 0x0102 in 2 bytes gives 02 01. Sign-extended negative numbers
// are cut correctly, so -2 in 2 bytes gives FE FF.
void AppendLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Does no bounds check; callers make sure with Need() that the bytes exist. The cast through
// unsigned char keeps bytes from 0x80 up from being sign-extended into the higher bits.
std::uint64_t ReadLe(std::string_view s, std::size_t pos, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |=
        static_cast<std::uint64_t>(static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]))
        << (8 * i);
  return v;
}

}  // namespace

std::size_t EncodedSize(const Variant& v) {
  std::size_t n = 2 + ValueSize(v.type());
  // Counts converted bytes, not UTF-8 bytes: "Ås" is 3 bytes in UTF-8 but 2 in Windows-1252, so it
  // takes 2 + 2 + 2 = 6.
  if (v.IsText()) n += text::Utf8ToCp1252(v.text()).size();
  return n;
}

void RecordWriter::PutRaw16(std::uint16_t v) {
  AppendLe(bytes_, v, 2);
}

void RecordWriter::PutInteger(std::int16_t v) {
  PutRaw16(static_cast<std::uint16_t>(v));
}

void RecordWriter::PutVariant(const Variant& v) {
  PutRaw16(static_cast<std::uint16_t>(v.type()));
  switch (v.type()) {
    case VarType::kEmpty:
    case VarType::kNull:
      break;
    case VarType::kInteger:
    case VarType::kBoolean:
      AppendLe(bytes_, static_cast<std::uint64_t>(v.integer()), 2);
      break;
    case VarType::kLong:
      AppendLe(bytes_, static_cast<std::uint64_t>(v.integer()), 4);
      break;
    case VarType::kByte:
      AppendLe(bytes_, static_cast<std::uint64_t>(v.integer()), 1);
      break;
    case VarType::kCurrency:
      AppendLe(bytes_, static_cast<std::uint64_t>(v.integer()), 8);
      break;
    case VarType::kSingle: {
      float f = static_cast<float>(v.real());
      std::uint32_t u;
      // Copies the bit pattern; a cast to an integer would convert the number instead.
      std::memcpy(&u, &f, 4);
      AppendLe(bytes_, u, 4);
      break;
    }
    case VarType::kDouble:
    case VarType::kDate: {
      double d = v.real();
      std::uint64_t u;
      std::memcpy(&u, &d, 8);
      AppendLe(bytes_, u, 8);
      break;
    }
    case VarType::kString: {
      std::string b = text::Utf8ToCp1252(v.text());
      if (b.size() > 0xFFFF) {
        // Cannot be counted in 16 bits; it would not fit any record either.
        bytes_.append(length_ + 1, '\0');
        // bytes_ is now longer than length_, so Overflow() stays true whatever follows.
        return;
      }
      PutRaw16(static_cast<std::uint16_t>(b.size()));
      bytes_ += b;
      break;
    }
  }
}

std::string RecordWriter::Finish() const {
  std::string out = bytes_;
  // Pads but does not cut: an overflowing record would come back longer than length_.
  if (out.size() < length_) out.append(length_ - out.size(), '\0');
  return out;
}

bool RecordReader::Need(std::size_t n, const char* what) {
  // pos_ stays at or below the record size, so the subtraction cannot wrap, while pos_ + n could
  // for a huge n.
  if (rec_.size() - pos_ >= n) return true;
  error_ = std::string(what) + " runs past the end of the record";
  return false;
}

std::uint16_t RecordReader::Raw16() {
  auto v = static_cast<std::uint16_t>(ReadLe(rec_, pos_, 2));
  pos_ += 2;
  return v;
}

bool RecordReader::GetInteger(std::int16_t* v) {
  if (!Need(2, "16-bit integer")) return false;
  *v = static_cast<std::int16_t>(Raw16());
  return true;
}

// On failure pos_ is back at the type code and *v is unchanged.
bool RecordReader::GetVariant(Variant* v) {
  if (!Need(2, "type code")) return false;
  const std::size_t start = pos_;
  std::uint16_t code = Raw16();
  if (!KnownType(code)) {
    pos_ = start;
    error_ = "unsupported variant type " + std::to_string(code);
    return false;
  }
  auto t = static_cast<VarType>(code);
  const std::size_t n = ValueSize(t);
  if (!Need(n, "value")) {
    pos_ = start;
    return false;
  }
  switch (t) {
    case VarType::kEmpty:
      *v = Variant();
      break;
    case VarType::kNull:
      *v = Variant::Null();
      break;
    case VarType::kInteger:
      *v = Variant::Integer(static_cast<std::int16_t>(ReadLe(rec_, pos_, 2)));
      break;
    case VarType::kBoolean:
      *v = Variant::Boolean(ReadLe(rec_, pos_, 2) != 0);
      break;
    case VarType::kLong:
      *v = Variant::Long(static_cast<std::int32_t>(ReadLe(rec_, pos_, 4)));
      break;
    case VarType::kByte:
      *v = Variant::Byte(static_cast<std::uint8_t>(ReadLe(rec_, pos_, 1)));
      break;
    case VarType::kCurrency:
      *v = Variant::Currency(static_cast<std::int64_t>(ReadLe(rec_, pos_, 8)));
      break;
    case VarType::kSingle: {
      auto u = static_cast<std::uint32_t>(ReadLe(rec_, pos_, 4));
      float f;
      std::memcpy(&f, &u, 4);
      *v = Variant::Single(f);
      break;
    }
    case VarType::kDouble:
    case VarType::kDate: {
      std::uint64_t u = ReadLe(rec_, pos_, 8);
      double d;
      std::memcpy(&d, &u, 8);
      // Rejected here so that a damaged number does not get into a record as a date.
      if (t == VarType::kDate && !text::InDateRange(d)) {
        pos_ = start;
        error_ = "date value outside the years 100 to 9999";
        return false;
      }
      *v = t == VarType::kDate ? Variant::Date(d) : Variant::Double(d);
      break;
    }
    case VarType::kString: {
      const std::size_t count = ReadLe(rec_, pos_, 2);
      // Need() has already covered the 2 count bytes. With a 9-byte record and pos_ at 2, a count
      // of 5 fits exactly and 6 fails.
      if (rec_.size() - pos_ - 2 < count) {
        pos_ = start;
        error_ = "text of " + std::to_string(count) + " bytes runs past the end of the record";
        return false;
      }
      *v = Variant(text::Cp1252ToUtf8(rec_.substr(pos_ + 2, count)));
      // Steps over the text; the 2 count bytes follow with n below. A 5-byte text whose type code
      // is at 0 moves pos_ from 2 to 7, then to 9.
      pos_ += count;
      break;
    }
  }
  pos_ += n;
  return true;
}

}  // namespace dat
