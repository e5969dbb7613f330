#pragma once
// The BASIC date value and its text forms under Windows' en-US and nb-NO settings.
//
// A date value is a double: whole days since 1899-12-30, the fraction the time of day. Before
// that day the whole part is negative and the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00). Texts are UTF-8.

#include <string>
#include <string_view>

#include "common/text/Locale.h"

namespace text {

using VbDate = double;

struct DateParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Years 100 to 9999 as the runtime allows; false (and *out unchanged) for an invalid date or
// time.
bool DateFromParts(const DateParts& parts, VbDate* out);
// Whether a value lies between the first and the last moment a date can hold (years 100 to
// 9999); a NaN or an infinity does not.
bool InDateRange(VbDate date);
// The parts of a date value, the time rounded to the nearest second.
DateParts PartsFromDate(VbDate date);

VbDate DateSerial(int year, int month, int day);  // no validation beyond the day count
VbDate TimeSerial(int hour, int minute, int second);

// The present local date and time, to the second.
VbDate Now();
// Seconds since 1970 (UTC) as a date value, without a time-zone shift.
VbDate DateFromUnixSeconds(long long seconds);

// 1 (Sunday) to 7 (Saturday).
int Weekday(VbDate date);

enum class DateForm {
  kGeneralDate,  // short date and long time; the date alone at midnight, the time alone on day 0
  kShortDate,    // 12/31/2008 | 31.12.2008
  kLongDate,     // Wednesday, December 31, 2008 | 31. desember 2008
  kShortTime,    // 2:22 PM | 14:22
  kLongTime,     // 2:22:10 PM | 14:22:10
};

std::string FormatDate(VbDate date, DateForm form, Locale locale);

// A user-defined date pattern of the runtime's Format: d dd ddd dddd, m mm mmm mmmm (minutes
// after h or before s), y yy yyyy, h hh, n nn, s ss, AM/PM am/pm A/P a/p, "\" and "..."
// literals; other characters are copied.
std::string FormatDatePattern(VbDate date, std::string_view pattern, Locale locale);

// Reads a date text as the runtime's conversion does under the locale: every form FormatDate
// writes, in either locale, and the other usual ones (ISO 2008-12-31, "-" and "/" or "."
// separated dates in the locale's order, falling back to the other order when that gives no
// valid date, two-digit years 00-29 as 20xx, month names and abbreviations of both languages,
// an optional weekday name, times with or without seconds and with AM/PM). A time alone gives
// day 0. False for anything else.
bool ParseDate(std::string_view text, Locale locale, VbDate* out);

}  // namespace text
