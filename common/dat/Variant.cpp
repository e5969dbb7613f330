#include "common/dat/Variant.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace dat {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int* y, int* m, int* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long yy = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yy + (*m <= 2));
}

const long kSerialEpoch = DaysFromCivil(1899, 12, 30);

// Up to `digits` significant digits, without trailing zeros, as the platform prints numbers.
std::string NumberText(double v, int digits) {
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, v);
  return buf;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::kNull;
  return v;
}
Variant Variant::Integer(std::int16_t x) {
  Variant v;
  v.type_ = VarType::kInteger;
  v.int_ = x;
  return v;
}
Variant Variant::Long(std::int32_t x) {
  Variant v;
  v.type_ = VarType::kLong;
  v.int_ = x;
  return v;
}
Variant Variant::Single(float x) {
  Variant v;
  v.type_ = VarType::kSingle;
  v.real_ = x;
  return v;
}
Variant Variant::Double(double x) {
  Variant v;
  v.type_ = VarType::kDouble;
  v.real_ = x;
  return v;
}
Variant Variant::Currency(std::int64_t x) {
  Variant v;
  v.type_ = VarType::kCurrency;
  v.int_ = x;
  return v;
}
Variant Variant::Date(double serial) {
  Variant v;
  v.type_ = VarType::kDate;
  v.real_ = serial;
  return v;
}
Variant Variant::Boolean(bool x) {
  Variant v;
  v.type_ = VarType::kBoolean;
  v.int_ = x ? -1 : 0;
  return v;
}
Variant Variant::Byte(std::uint8_t x) {
  Variant v;
  v.type_ = VarType::kByte;
  v.int_ = x;
  return v;
}

bool Variant::ToText(std::string* out) const {
  switch (type_) {
    case VarType::kEmpty:
      *out = "";
      return true;
    case VarType::kNull:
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
  if (type_ != o.type_) return false;
  switch (type_) {
    case VarType::kString:
      return text_ == o.text_;
    case VarType::kSingle:
    case VarType::kDouble:
    case VarType::kDate:
      return real_ == o.real_ || (std::isnan(real_) && std::isnan(o.real_));
    default:
      return int_ == o.int_;
  }
}

double DateSerialFromParts(int year, int month, int day, int hour, int minute, int second) {
  const long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return static_cast<double>(days - kSerialEpoch) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

double NowAsDateSerial() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateSerialFromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                             tm.tm_sec);
}

std::string GeneralDateText(double serial) {
  if (!std::isfinite(serial)) return {};
  long days = static_cast<long>(std::trunc(serial));
  // Negative serials carry the time as a positive fraction counted from the day's start.
  long secs = std::lround(std::fabs(serial - std::trunc(serial)) * 86400.0);
  if (secs >= 86400) {
    secs = 0;
    days += serial >= 0 ? 1 : -1;
  }
  std::string out;
  char buf[64];
  if (days != 0) {
    int y, m, d;
    CivilFromDays(days + kSerialEpoch, &y, &m, &d);
    std::snprintf(buf, sizeof buf, "%d/%d/%d", m, d, y);
    out = buf;
  }
  if (secs != 0 || days == 0) {
    int h = static_cast<int>(secs / 3600), mi = static_cast<int>(secs / 60 % 60),
        s = static_cast<int>(secs % 60);
    int h12 = h % 12 == 0 ? 12 : h % 12;
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, mi, s, h < 12 ? "AM" : "PM");
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace dat
