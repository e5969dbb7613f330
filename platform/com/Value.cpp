#include "platform/com/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/text/VbStrings.h"

namespace com {

std::string ErrorText(long number) {
  switch (number) {
    case kErrInvalidCall:
      return "Invalid procedure call or argument";
    case kErrOverflow:
      return "Overflow";
    case kErrSubscript:
      return "Subscript out of range";
    case kErrTypeMismatch:
      return "Type mismatch";
    case kErrCantPerform:
      return "Can't perform requested operation";
    case kErrObjectNotSet:
      return "Object variable or With block variable not set";
    case kErrInvalidProperty:
      return "Invalid property value";
    case kErrNoMember:
      return "Object doesn't support this property or method";
    case kErrWrongArguments:
      return "Wrong number of arguments or invalid property assignment";
    default:
      return "Application-defined or object-defined error";
  }
}

// An omitted description is filled from the number, so 13 alone gives "Type mismatch"; a number
// without its own entry gets the generic text.
Error MakeError(long number, std::string source, std::string description) {
  Error e;
  e.Number = number;
  e.Source = std::move(source);
  e.Description = description.empty() ? ErrorText(number) : std::move(description);
  return e;
}

namespace {

void Set(long* error, long value) {
  if (error) *error = value;
}

bool ParseNumber(const std::string& s, double* out) {
  const std::string t = text::Trim(s);
  if (t.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole trimmed text must be used up: " 12 " passes, but "12abc" stops at the "a" and fails.
  if (end == t.c_str() || *end != '\0') return false;
  *out = v;
  return true;
}

}  // namespace

double Value::ToDouble(long* error) const {
  Set(error, 0);
  switch (type()) {
    case Type::kEmpty:
      return 0;
    case Type::kBool:
      return std::get<bool>(v_) ? -1 : 0;
    case Type::kInteger:
      return std::get<std::int16_t>(v_);
    case Type::kLong:
      return std::get<std::int32_t>(v_);
    case Type::kSingle:
      return std::get<float>(v_);
    case Type::kDouble:
      return std::get<double>(v_);
    case Type::kString: {
      const std::string& s = std::get<std::string>(v_);
      const std::string u = text::UCase(text::Trim(s));
      // The two words are tried before the number parse, ignoring case and outer spaces, so " true
      // " gives -1.
      if (u == "TRUE") return -1;
      if (u == "FALSE") return 0;
      double v = 0;
      if (ParseNumber(s, &v)) return v;
      Set(error, kErrTypeMismatch);
      return 0;
    }
    case Type::kObject:
      Set(error, kErrTypeMismatch);
      return 0;
  }
  return 0;
}

std::int32_t Value::ToLong(long* error) const {
  long e = 0;
  const double v = std::nearbyint(ToDouble(&e));  // half to even, as the runtime rounds
  if (e) {
    Set(error, e);
    return 0;
  }
  // The range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 rounds to
  // 2147483648 and overflows.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    Set(error, kErrOverflow);
    return 0;
  }
  Set(error, 0);
  return static_cast<std::int32_t>(v);
}

std::int16_t Value::ToInteger(long* error) const {
  long e = 0;
  const double v = std::nearbyint(ToDouble(&e));
  if (e) {
    Set(error, e);
    return 0;
  }
  // Again tested after rounding: -32768.5 goes to the even -32768 and fits, but 32767.5 becomes
  // 32768 and gives error 6.
  if (v < -32768 || v > 32767) {
    Set(error, kErrOverflow);
    return 0;
  }
  Set(error, 0);
  return static_cast<std::int16_t>(v);
}

bool Value::ToBool(long* error) const {
  if (type() == Type::kBool) {
    Set(error, 0);
    return std::get<bool>(v_);
  }
  long e = 0;
  const double v = ToDouble(&e);
  Set(error, e);
  // The number is tested unrounded, so 0.4 is true although ToLong makes it 0.
  return !e && v != 0;
}

std::string Value::ToString(long* error) const {
  Set(error, 0);
  switch (type()) {
    case Type::kEmpty:
      return "";
    case Type::kBool:
      return std::get<bool>(v_) ? "True" : "False";
    case Type::kInteger:
      return std::to_string(std::get<std::int16_t>(v_));
    case Type::kLong:
      return std::to_string(std::get<std::int32_t>(v_));
    case Type::kSingle:
    case Type::kDouble: {
      const double d = ToDouble();
      // Whole numbers below 1e15 print without point or exponent, so 3.0 gives "3".
      if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
      char buf[32];
      // A single gets 7 significant digits because it was widened to double: 0.1 prints as "0.1",
      // not as 0.100000001490116.
      std::snprintf(buf, sizeof buf, type() == Type::kSingle ? "%.7g" : "%.15g", d);
      return buf;
    }
    case Type::kString:
      return std::get<std::string>(v_);
    case Type::kObject:
      Set(error, kErrTypeMismatch);
      return "";
  }
  return "";
}

Dispatch* Value::ToObject() const {
  return type() == Type::kObject ? std::get<Dispatch*>(v_) : nullptr;
}

}  // namespace com
