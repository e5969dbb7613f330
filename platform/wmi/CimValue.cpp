/*
 * Builds values of one kind each and turns them into text or numbers. Each factory fills the kind
 * and at most one storage field, leaving the others at their defaults; the conversions switch on
 * the kind, and equality relies on those defaults.
 */
#include "platform/wmi/CimValue.h"

#include <charconv>
#include <cstdlib>

namespace wmi {

Value Value::Null() {
  Value v;
  v.kind_ = Kind::kNull;
  return v;
}

Value Value::Boolean(bool b) {
  Value v;
  v.kind_ = Kind::kBoolean;
  v.int_ = b ? 1 : 0;
  return v;
}

Value Value::Integer(std::int64_t i) {
  Value v;
  v.kind_ = Kind::kInteger;
  v.int_ = i;
  return v;
}

Value Value::Real(double r) {
  Value v;
  v.kind_ = Kind::kReal;
  v.real_ = r;
  return v;
}

// Gives a value of kind text, since the signed integer field ends at 9223372036854775807; ToNumber
// later parses the digits.
Value Value::Uint64(std::uint64_t u) {
  return Value(std::to_string(u));
}

Value Value::Array(std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::kArray;
  v.items_ = std::move(items);
  return v;
}

std::string Value::ToText() const {
  switch (kind_) {
    case Kind::kEmpty:
    case Kind::kNull:
      return {};
    case Kind::kBoolean:
      return int_ ? "True" : "False";
    case Kind::kInteger:
      return std::to_string(int_);
    case Kind::kReal: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, real_);
      return std::string(buf, r.ptr);
    }
    case Kind::kText:
      return text_;
    // Recursion flattens nested arrays: {1, {2, 3}} gives "1|2|3".
    case Kind::kArray: {
      std::string out;
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += '|';
        out += items_[i].ToText();
      }
      return out;
    }
  }
  return {};
}

bool Value::ToNumber(double* out) const {
  switch (kind_) {
    case Kind::kBoolean:
      *out = int_ ? -1 : 0;
      return true;
    case Kind::kInteger:
      *out = static_cast<double>(int_);
      return true;
    case Kind::kReal:
      *out = real_;
      return true;
    // "12 MB" gives 12; "abc" gives 0 and still counts as a success.
    case Kind::kText: {
      const char* s = text_.c_str();
      char* end = nullptr;
      double d = std::strtod(s, &end);
      *out = end == s ? 0 : d;
      return true;
    }
    default:
      return false;
  }
}

// Kind takes part, so Boolean(true) differs from Integer(1), and null from unset.
bool Value::operator==(const Value& o) const {
  return kind_ == o.kind_ && int_ == o.int_ && real_ == o.real_ && text_ == o.text_ &&
         items_ == o.items_;
}

}  // namespace wmi
