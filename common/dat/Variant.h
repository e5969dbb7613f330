#pragma once
// The variant value of the unit record and of the agent's information array: the OLE
// Automation kinds that a DAT file can carry. Texts are UTF-8 here and Windows-1252 on disk.

#include <cstdint>
#include <string>

namespace dat {

// The OLE Automation variant type codes, as the DAT file stores them.
enum class VarType : std::uint16_t {
  kEmpty = 0,
  kNull = 1,
  kInteger = 2,
  kLong = 3,
  kSingle = 4,
  kDouble = 5,
  kCurrency = 6,
  kDate = 7,
  kString = 8,
  kBoolean = 11,
  kByte = 17,
};

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(std::string utf8) : type_(VarType::kString), text_(std::move(utf8)) {}
  Variant(const char* utf8) : Variant(std::string(utf8)) {}

  static Variant Null();
  static Variant Integer(std::int16_t v);
  static Variant Long(std::int32_t v);
  static Variant Single(float v);
  static Variant Double(double v);
  static Variant Currency(std::int64_t tenThousandths);
  static Variant Date(double serial);  // days since 30 December 1899, time as the fraction
  static Variant Boolean(bool v);
  static Variant Byte(std::uint8_t v);

  VarType type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::kEmpty; }
  bool IsNull() const { return type_ == VarType::kNull; }
  bool IsText() const { return type_ == VarType::kString; }
  // Empty, Null and the empty text: what the identity rules count as no value.
  bool IsBlank() const { return IsEmpty() || IsNull() || (IsText() && text_.empty()); }

  const std::string& text() const { return text_; }  // kString
  std::int64_t integer() const { return int_; }      // Integer, Long, Currency, Boolean, Byte
  double real() const { return real_; }              // Single, Double, Date

  // The value as text, the way a value is turned into text when it is joined to one (en-US
  // forms); false for Null, which has no text.
  bool ToText(std::string* out) const;

  bool operator==(const Variant& o) const;

 private:
  static Variant OfInteger(VarType type, std::int64_t v);
  static Variant OfReal(VarType type, double v);
  VarType type_ = VarType::kEmpty;
  std::int64_t int_ = 0;
  double real_ = 0;
  std::string text_;
};

// The general date text of a serial in the en-US form ("12/16/2026 9:01:32 PM").
std::string GeneralDateText(double serial);

}  // namespace dat
