/*
 * Converts between date serials, calendar parts and texts, and turns a Value into text or a
 * number. Both directions of the calendar go through a day count from 1970-01-01, shifted by
 * kEpochOffset to the serial's day 0. ParseDateText checks the parts it reads before MakeDate
 * builds a serial from them; SplitDate takes a serial apart again for DateToStorage and
 * Value::ToText. The parsers report failure by returning false and leave the output untouched.
 */
#include "platform/jet/Value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace jet {
namespace {

// Days from the civil date to 1970-01-01 (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so the leap day falls at the end and January and February belong
  // to the year before. 1970-01-01 becomes year 1969 with era 4, yoe 369 and doy 306; doe is
  // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: day 0 gives doe 135080, yoe 369, doy 306 and mp 10, which is
// January, so the year goes up by one to 1970.
void CivilFromDays(long z, int* y, int* m, int* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

constexpr long kEpochOffset = 25569;  // 1970-01-01 as an engine date serial

bool ValidDate(int y, int m, int d) {
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int max = kDays[m - 1];
  // The Gregorian rule: 1900 keeps 28 days in February, 2000 has 29.
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
  return d <= max;
}

// Reads up to three numbers separated by one separator character; returns how many.
int ReadParts(const char*& p, char sep, int parts[3]) {
  int n = 0;
  while (n < 3 && std::isdigit(static_cast<unsigned char>(*p))) {
    long v = 0;
    int digits = 0;
    // Six digits at most, so the number fits an int; a seventh stays unread and makes the caller's
    // later checks fail.
    while (std::isdigit(static_cast<unsigned char>(*p)) && digits < 6) {
      v = v * 10 + (*p - '0');
      ++p;
      ++digits;
    }
    parts[n++] = static_cast<int>(v);
    // A separator is consumed only when a digit follows, so "1/2/" gives two parts and leaves p on
    // the last slash.
    if (n < 3 && *p == sep && std::isdigit(static_cast<unsigned char>(p[1]))) {
      ++p;
    } else {
      break;
    }
  }
  return n;
}

}  // namespace

// Does not check its parts; ParseDateText does so before calling.
Date MakeDate(int year, int month, int day, int hour, int minute, int second) {
  const double days = static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffset);
  const double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before the epoch the fraction counts forward from the day as well (serial -1.25 is
  // 29 December 1899, 6:00).
  return Date{days >= 0 ? days + frac : days - frac};
}

// The range test is negated so that a NaN serial fails it too and becomes day 0.
void SplitDate(Date d, int* year, int* month, int* day, int* hour, int* minute, int* second) {
  // A serial no date can hold (from a damaged page or another program) is split as day 0,
  // not converted past what a long holds.
  if (!(d.serial > -657435.0 && d.serial < 2958466.0)) d.serial = 0;
  // Truncation goes toward zero, so the fraction is the time of day for either sign: -1.25 gives
  // day -1 and 0.25, which is 21600 seconds.
  double whole = std::trunc(d.serial);
  double frac = std::fabs(d.serial - whole);
  long secs = std::lround(frac * 86400.0);
  if (secs >= 86400) {
    secs -= 86400;
    whole += d.serial >= 0 ? 1 : -1;
  }
  CivilFromDays(static_cast<long>(whole) - kEpochOffset, year, month, day);
  *hour = static_cast<int>(secs / 3600);
  *minute = static_cast<int>(secs / 60 % 60);
  *second = static_cast<int>(secs % 60);
}

std::string DateToStorage(Date d) {
  int y, m, day, h, mi, s;
  SplitDate(d, &y, &m, &day, &h, &mi, &s);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, day, h, mi, s);
  return buf;
}

bool DateFromStorage(const std::string& text, Date* out) {
  return ParseDateText(text, out);
}

bool ParseDateText(const std::string& text, Date* out) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  // The defaults are day 0 of the serial, so a time alone gives just a fraction: "6:00" becomes
  // 0.25.
  int y = 1899, m = 12, d = 30;
  bool haveDate = false;
  int parts[3] = {0, 0, 0};
  const char* start = p;
  int n = 0;
  if (std::isdigit(static_cast<unsigned char>(*p))) {
    // Each separator is tried from the same start, and only three parts make a date. "10:30" gives
    // one part each time, so p goes back to the start and the text is read as a time.
    for (char sep : {'/', '-', '.'}) {
      p = start;
      n = ReadParts(p, sep, parts);
      if (n == 3) {
        if (sep == '/') {
          m = parts[0], d = parts[1], y = parts[2];
        } else if (sep == '-') {
          y = parts[0], m = parts[1], d = parts[2];
        } else {
          d = parts[0], m = parts[1], y = parts[2];
        }
        // Two-digit years below 30 belong to 2000 and the rest to 1900: 29 is 2029, 30 is 1930.
        if (y < 30) {
          y += 2000;
        } else if (y < 100) {
          y += 1900;
        }
        if (!ValidDate(y, m, d)) return false;
        haveDate = true;
        break;
      }
    }
    if (!haveDate) p = start;
  }
  while (*p == ' ' || (haveDate && *p == 'T')) ++p;
  int h = 0, mi = 0, s = 0;
  bool haveTime = false;
  if (std::isdigit(static_cast<unsigned char>(*p))) {
    int t[3] = {0, 0, 0};
    const char* q = p;
    int tn = ReadParts(q, ':', t);
    // A lone number is no time; hours and minutes are required, and missing seconds stay 0.
    if (tn < 2) return false;
    h = t[0], mi = t[1], s = t[2];
    p = q;
    while (*p == ' ') ++p;
    if ((p[0] == 'A' || p[0] == 'a' || p[0] == 'P' || p[0] == 'p') &&
        (p[1] == 'M' || p[1] == 'm')) {
      if (h < 1 || h > 12) return false;
      if (p[0] == 'P' || p[0] == 'p') {
        // The remainder maps 12 to 0 first, so 12 PM is 12 and 1 PM is 13; in the other branch 12
        // AM becomes 0.
        h = h % 12 + 12;
      } else {
        h = h % 12;
      }
      p += 2;
    }
    if (h > 23 || mi > 59 || s > 59) return false;
    haveTime = true;
  }
  while (*p == ' ') ++p;
  // Leftover characters or a text with neither date nor time fail here, before *out is written.
  if (*p != '\0' || (!haveDate && !haveTime)) return false;
  *out = MakeDate(y, m, d, h, mi, s);
  return true;
}

std::string Value::ToText() const {
  switch (kind()) {
    case Kind::kNull:
      return {};
    case Kind::kBoolean:
      return AsBoolean() ? "True" : "False";
    case Kind::kLong:
      return std::to_string(AsLong());
    case Kind::kDouble: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.15g", AsDouble());
      return buf;
    }
    case Kind::kDate: {
      int y, m, d, h, mi, s;
      SplitDate(AsDate(), &y, &m, &d, &h, &mi, &s);
      char buf[48];
      // A time of midnight is left out: serial 2 gives "1/1/1900", serial 2.5 gives "1/1/1900
      // 12:00:00 PM".
      if (h == 0 && mi == 0 && s == 0) {
        std::snprintf(buf, sizeof buf, "%d/%d/%04d", m, d, y);
      } else {
        std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", m, d, y,
                      h % 12 == 0 ? 12 : h % 12, mi, s, h < 12 ? "AM" : "PM");
      }
      return buf;
    }
    case Kind::kText:
      return AsText();
    case Kind::kBinary: {
      const auto& b = AsBinary();
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

bool Value::ToDouble(double* out) const {
  switch (kind()) {
    case Kind::kBoolean:
      *out = AsBoolean() ? -1 : 0;
      return true;
    case Kind::kLong:
      *out = AsLong();
      return true;
    case Kind::kDouble:
      *out = AsDouble();
      return true;
    case Kind::kDate:
      *out = AsDate().serial;
      return true;
    case Kind::kText: {
      const std::string& s = AsText();
      const char* b = s.c_str();
      while (*b == ' ') ++b;
      // A blank text is not a number, rather than zero.
      if (*b == '\0') return false;
      char* end = nullptr;
      double v = std::strtod(b, &end);
      while (*end == ' ') ++end;
      // Overflow such as "1e999" comes back from strtod as infinity and is refused.
      if (*end != '\0' || std::isnan(v) || std::isinf(v)) return false;
      // strtod takes hexadecimal and "inf"; the engine takes decimal numbers only.
      for (const char* q = b; q < end; ++q) {
        if (*q == 'x' || *q == 'X' || *q == 'n' || *q == 'N') return false;
      }
      *out = v;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace jet
