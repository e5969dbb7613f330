/*
 * Builds tagged values, turns them into en-US text and compares them. The factories set a kind and
 * fill one number field: whole-number kinds, Currency and Boolean use the integer, floating kinds
 * and dates the real. ToText and equality pick the field to read from the kind alone, so the two
 * must agree.
 */
#include "common/dat/Variant.h"

#include <cmath>
#include <cstdio>

#include "common/text/VbDate.h"

namespace dat {
namespace {

// Up to `digits` significant digits, without trailing zeros, as the platform prints numbers.
std::string NumberText(double v, int digits) {
  // Also catches negative zero, which the format below would print as "-0".
  if (v == 0) return "0";
  char buf[64];
  // With 7 digits 1234567 prints in full, but 12345678 becomes 1.234568E+07.
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  return buf;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::kNull;
  return v;
}
Variant Variant::OfInteger(VarType type, std::int64_t x) {
  Variant v;
  v.type_ = type;
  v.int_ = x;
  return v;
}
Variant Variant::OfReal(VarType type, double x) {
  Variant v;
  v.type_ = type;
  v.real_ = x;
  return v;
}
Variant Variant::Integer(std::int16_t x) { return OfInteger(VarType::kInteger, x); }
Variant Variant::Long(std::int32_t x) { return OfInteger(VarType::kLong, x); }
Variant Variant::Single(float x) { return OfReal(VarType::kSingle, x); }
Variant Variant::Double(double x) { return OfReal(VarType::kDouble, x); }
Variant Variant::Currency(std::int64_t x) { return OfInteger(VarType::kCurrency, x); }
Variant Variant::Date(double serial) { return OfReal(VarType::kDate, serial); }
Variant Variant::Boolean(bool x) { return OfInteger(VarType::kBoolean, x ? -1 : 0); }
Variant Variant::Byte(std::uint8_t x) { return OfInteger(VarType::kByte, x); }

bool Variant::ToText(std::string* out) const {
  switch (type_) {
    case VarType::kEmpty:
      *out = "";
      return true;
    case VarType::kNull:
      // Leaves *out untouched.
      return false;
    case VarType::kInteger:
    case VarType::kLong:
    case VarType::kByte:
      *out = std::to_string(int_);
      return true;
    case VarType::kBoolean:
      *out = int_ ? "True" : "False";
      return true;
    case VarType::kSingle:
      *out = NumberText(real_, 7);
      return true;
    case VarType::kDouble:
      *out = NumberText(real_, 15);
      return true;
    case VarType::kCurrency: {
      char buf[64];
      // A stored 12500 gives "1.2500", then "1.25"; 50000 gives "5.0000", "5." and finally "5".
      std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(int_) / 10000.0);
      std::string s = buf;
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
      *out = s;
      return true;
    }
    case VarType::kDate:
      *out = GeneralDateText(real_);
      return true;
    case VarType::kString:
      *out = text_;
      return true;
  }
  return false;
}

bool Variant::operator==(const Variant& o) const {
  // Kinds are never converted, so Integer 1 and Long 1 differ.
  if (type_ != o.type_) return false;
  switch (type_) {
    case VarType::kString:
      return text_ == o.text_;
    case VarType::kSingle:
    case VarType::kDouble:
    case VarType::kDate:
      // NaN counts as equal to NaN here, so a value holding one still equals its own copy.
      return real_ == o.real_ || (std::isnan(real_) && std::isnan(o.real_));
    default:
      // Empty and Null keep the default 0, so two Nulls are equal.
      return int_ == o.int_;
  }
}

std::string GeneralDateText(double serial) {
  return text::FormatDate(serial, text::DateForm::kGeneralDate, text::Locale::kEnUs);
}

}  // namespace dat
