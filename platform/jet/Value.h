#pragma once
// One field value as the engine hands it out: Null (distinct from the empty text), a Boolean,
// a Long, a Double, a date, a text (UTF-8) or a byte array.

#include <cstdint>
#include <string>
#include <variant>

namespace jet {

// A date as the engine keeps it: days since 30 December 1899, the time as the fraction.
struct Date {
  double serial = 0;
  bool operator==(const Date& o) const { return serial == o.serial; }
};

class Value {
 public:
  enum class Kind { kNull, kBoolean, kLong, kDouble, kDate, kText, kBinary };

  Value() = default;  // Null
  static Value Null() { return Value(); }
  static Value Boolean(bool b) { return Value(Data(b)); }
  static Value Long(std::int32_t v) { return Value(Data(v)); }
  static Value Double(double v) { return Value(Data(v)); }
  static Value FromDate(Date d) { return Value(Data(d)); }
  static Value Text(std::string s) { return Value(Data(std::move(s))); }
  static Value Binary(std::basic_string<std::uint8_t> b) { return Value(Data(std::move(b))); }
  // Convenience for literals in calls: Value("abc"), Value(7).
  Value(const char* s) : data_(std::string(s)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::int32_t v) : data_(v) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const { return kind() == Kind::kNull; }

  bool AsBoolean() const { return std::get<bool>(data_); }
  std::int32_t AsLong() const { return std::get<std::int32_t>(data_); }
  double AsDouble() const { return std::get<double>(data_); }
  Date AsDate() const { return std::get<Date>(data_); }
  const std::string& AsText() const { return std::get<std::string>(data_); }
  const std::basic_string<std::uint8_t>& AsBinary() const {
    return std::get<std::basic_string<std::uint8_t>>(data_);
  }

  // The value as text the way the engine converts it: Null gives the empty text, True "True",
  // numbers in their shortest decimal form, dates as "m/d/yyyy h:nn:ss".
  std::string ToText() const;
  // The value as a number; Null and texts that are not numbers give false.
  bool ToDouble(double* out) const;

  // Holds the text (or bytes) afterwards; the storage of a text held before is reused.
  void AssignText(const char* p, std::size_t n) {
    if (auto* t = std::get_if<std::string>(&data_)) {
      t->assign(p, n);
    } else {
      data_.emplace<std::string>(p, n);
    }
  }
  void AssignBinary(const std::uint8_t* p, std::size_t n) {
    if (auto* b = std::get_if<std::basic_string<std::uint8_t>>(&data_)) {
      b->assign(p, n);
    } else {
      data_.emplace<std::basic_string<std::uint8_t>>(p, n);
    }
  }

  // Exchanges the two values; two texts trade their storage without visiting the variant.
  void Swap(Value& o) noexcept {
    auto* a = std::get_if<std::string>(&data_);
    auto* b = std::get_if<std::string>(&o.data_);
    if (a != nullptr && b != nullptr) {
      a->swap(*b);
    } else {
      data_.swap(o.data_);
    }
  }

  bool operator==(const Value& o) const { return data_ == o.data_; }
  bool operator!=(const Value& o) const { return !(data_ == o.data_); }

 private:
  using Data = std::variant<std::monostate, bool, std::int32_t, double, Date, std::string,
                            std::basic_string<std::uint8_t>>;
  explicit Value(Data d) : data_(std::move(d)) {}
  Data data_;
};

// Calendar conversion of the engine's date serial numbers.
Date MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
void SplitDate(Date d, int* year, int* month, int* day, int* hour, int* minute, int* second);
// The text a date is stored as in the file ("yyyy-mm-dd hh:nn:ss"), and back.
std::string DateToStorage(Date d);
bool DateFromStorage(const std::string& text, Date* out);
// A date written in the forms the engine accepts in literals and conversions: "m/d/yyyy",
// "yyyy-mm-dd", "d.m.yyyy", each optionally followed by a time "h:nn[:ss] [AM|PM]".
bool ParseDateText(const std::string& text, Date* out);

}  // namespace jet
