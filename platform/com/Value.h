#pragma once
// The value that late-bound calls pass and return: empty, a flag, a 16- or 32-bit integer, a
// single or double, a text or an object, with the conversion rules of the programs' runtime
// (a failed conversion gives error 13, a value out of range error 6). Errors carry the number,
// source and text that callers test; nothing throws.

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

namespace com {

class Dispatch;

// A run-time error as callers see it: 0 is success.
struct [[nodiscard]] Error {
  long Number = 0;
  std::string Source;
  std::string Description;
  explicit operator bool() const { return Number != 0; }
};

// Error numbers the programs test, and their standard texts.
constexpr long kErrInvalidCall = 5;
constexpr long kErrOverflow = 6;
constexpr long kErrSubscript = 9;
constexpr long kErrTypeMismatch = 13;
constexpr long kErrCantPerform = 17;
constexpr long kErrObjectNotSet = 91;
constexpr long kErrInvalidProperty = 380;
constexpr long kErrNoMember = 438;
constexpr long kErrWrongArguments = 450;
std::string ErrorText(long number);
Error MakeError(long number, std::string source, std::string description = {});

class Value {
 public:
  enum class Type { kEmpty, kBool, kInteger, kLong, kSingle, kDouble, kString, kObject };

  Value() = default;
  Value(bool v) : v_(v) {}
  Value(std::int16_t v) : v_(v) {}
  Value(std::int32_t v) : v_(v) {}
  // A Long when it fits, else a Double, as the runtime widens an overflowing Long.
  Value(long v) {
    if (v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max()) {
      v_ = static_cast<std::int32_t>(v);
    } else {
      v_ = static_cast<double>(v);
    }
  }
  Value(float v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Dispatch* v) : v_(v) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool IsEmpty() const { return type() == Type::kEmpty; }
  bool IsObject() const { return type() == Type::kObject; }

  // Conversions with the runtime's rules: numbers round half to even into integers; "True"
  // is -1; texts convert when they read as a number. Error 13 or 6 into *error, else 0.
  bool ToBool(long* error = nullptr) const;
  std::int16_t ToInteger(long* error = nullptr) const;
  std::int32_t ToLong(long* error = nullptr) const;
  double ToDouble(long* error = nullptr) const;
  std::string ToString(long* error = nullptr) const;
  // Null when the value holds no object.
  Dispatch* ToObject() const;

  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  std::variant<std::monostate, bool, std::int16_t, std::int32_t, float, double, std::string,
               Dispatch*>
      v_;
};

}  // namespace com
