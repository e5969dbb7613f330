#pragma once
// A property value as the WMI scripting interface hands it out: unset (a member nobody set),
// null (a property without a value), a Boolean, a signed or unsigned whole number, a real, a
// text or an array of values. 64-bit counts and date-times travel as text, as WMI gives them.

#include <cstdint>
#include <string>
#include <vector>

namespace wmi {

// The CIM types of the properties the providers deliver.
enum class CimType : std::uint16_t {
  kSint16 = 2,
  kSint32 = 3,
  kReal64 = 5,
  kString = 8,
  kBoolean = 11,
  kUint8 = 17,
  kUint16 = 18,
  kUint32 = 19,
  kSint64 = 20,
  kUint64 = 21,
  kDatetime = 101,
  kReference = 102,
};

class Value {
 public:
  enum class Kind { kEmpty, kNull, kBoolean, kInteger, kReal, kText, kArray };

  Value() = default;  // unset
  Value(std::string text) : kind_(Kind::kText), text_(std::move(text)) {}
  Value(const char* text) : Value(std::string(text)) {}
  static Value Null();
  static Value Boolean(bool b);
  static Value Integer(std::int64_t v);
  static Value Real(double v);
  // A 64-bit count: its decimal text.
  static Value Uint64(std::uint64_t v);
  static Value Array(std::vector<Value> items);

  Kind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == Kind::kEmpty; }
  bool IsNull() const { return kind_ == Kind::kNull; }
  bool IsArray() const { return kind_ == Kind::kArray; }
  bool IsText() const { return kind_ == Kind::kText; }
  bool boolean() const { return int_ != 0; }
  std::int64_t integer() const { return int_; }
  double real() const { return real_; }
  const std::string& text() const { return text_; }
  const std::vector<Value>& items() const { return items_; }

  // The value as text the way it is joined to a text: "" for unset and null, "True"/"False",
  // whole numbers in decimal, reals in their shortest form with "." (callers that show them
  // format them themselves), arrays with their elements joined by "|".
  std::string ToText() const;
  // The value as a number: Booleans as -1 and 0, texts read as decimal from their start
  // (none: 0); false for unset, null and arrays.
  bool ToNumber(double* out) const;

  bool operator==(const Value& o) const;

 private:
  Kind kind_ = Kind::kEmpty;
  std::int64_t int_ = 0;
  double real_ = 0;
  std::string text_;
  std::vector<Value> items_;
};

}  // namespace wmi
