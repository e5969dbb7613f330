/*
 * Converts date values to and from calendar parts and text. Calendar dates pass through a day
 * count from 1970-01-01, shifted by kEpoch; Combine joins day and time into one double and Split
 * takes them apart again, rounded to seconds. Formatting works on the parts Split yields, while
 * parsing cuts the text into tokens, takes out words and time, and hands the remaining numbers to
 * the same validation that DateFromParts uses. The name tables serve both directions, so a changed
 * name alters what is written and what is read.
 */
#include "common/text/VbDate.h"

#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#include "base/text/Cp1252.h"

namespace text {
namespace {

// Sunday comes first, so the index is Weekday() - 1.
constexpr const char* kEnDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};
constexpr const char* kNoDays[7] = {"søndag",  "mandag", "tirsdag", "onsdag",
                                    "torsdag", "fredag", "lørdag"};
constexpr const char* kEnMonths[12] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
constexpr const char* kNoMonths[12] = {"januar",    "februar", "mars",     "april",
                                       "mai",       "juni",    "juli",     "august",
                                       "september", "oktober", "november", "desember"};

// Days from 1970-01-01 of a proleptic Gregorian date (the usual era-based count).
constexpr long long DaysFromCivil(long long y, int m, int d) {
  // January and February count towards the year before, which puts the leap day at the end of a
  // year that starts in March.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // From March on, month lengths repeat in groups of five months with 153 days. For 1 May the
  // month index is 2, and (153 * 2 + 2) / 5 = 61 is March's 31 days plus April's 30.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 Gregorian years, and 719468 the days from 0000-03-01 to
  // 1970-01-01.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras.
void CivilFromDays(long long z, int* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The corrections take leap days out before dividing by 365. On an era's last day, 146096, they
  // give 146096 - 100 + 4 - 1 = 145999, so the year stays 399 instead of becoming 400.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Constant-initialised: dates made at static initialisation in other files need it.
constexpr long long kEpoch = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// The fraction moves the value away from zero on both sides. On negative days a later time
// therefore gives a smaller double, and comparing two such values does not order them by time.
VbDate Combine(long long dayNumber, double timeFraction) {
  auto whole = static_cast<double>(dayNumber);
  return dayNumber >= 0 ? whole + timeFraction : whole - timeFraction;
}

// The calendar day number and the second of the day of a date value.
void Split(VbDate date, long long* dayNumber, long* second) {
  // A value no date can hold is split as day 0, not converted past what the integers hold.
  if (!InDateRange(date)) date = 0;
  // trunc cuts towards zero, so -1.25 splits into day -1 and 0.25, which is 21600 seconds.
  double whole = std::trunc(date);
  double frac = std::fabs(date - whole);
  long long days = static_cast<long long>(whole);
  long secs = std::lround(frac * 86400.0);
  // Rounding can reach a full day: 1.999999 gives 86400 seconds and becomes day 2 at midnight.
  // This keeps the second within 0 to 86399.
  if (secs >= 86400) {
    secs -= 86400;
    ++days;
  }
  *dayNumber = days;
  *second = secs;
}

std::string Two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string ShortDate(const DateParts& p, Locale locale) {
  if (locale == Locale::kNbNo)
    return Two(p.day) + "." + Two(p.month) + "." + std::to_string(p.year);
  return std::to_string(p.month) + "/" + std::to_string(p.day) + "/" + std::to_string(p.year);
}

// weekday runs from 1 to 7 and is used by the English form alone.
std::string LongDate(const DateParts& p, int weekday, Locale locale) {
  if (locale == Locale::kNbNo) {
    return std::to_string(p.day) + ". " + kNoMonths[p.month - 1] + " " + std::to_string(p.year);
  }
  return std::string(kEnDays[weekday - 1]) + ", " + kEnMonths[p.month - 1] + " " +
         std::to_string(p.day) + ", " + std::to_string(p.year);
}

std::string Time(const DateParts& p, bool seconds, Locale locale) {
  std::string tail = ":" + Two(p.minute) + (seconds ? ":" + Two(p.second) : "");
  if (locale == Locale::kNbNo) return Two(p.hour) + tail;
  // Hours 0 and 12 are both written as 12, told apart by AM and PM; 13 becomes 1.
  int h = p.hour % 12;
  if (h == 0) h = 12;
  return std::to_string(h) + tail + (p.hour < 12 ? " AM" : " PM");
}

// --- parsing -----------------------------------------------------------------------------

struct Token {
  enum Kind { kNumber, kWord, kSep } kind = kNumber;
  long long value = 0;  // number
  // Leading zeros count as well, so "99" expands to 1999 while "0099" stays year 99, which
  // ValidDate refuses.
  int digits = 0;       // number
  std::u32string word;  // lower-case word
  char32_t sep = 0;
};

// Covers the accented Latin letters that names such as "lørdag" need, leaving out the
// multiplication and division signs at D7 and F7.
bool IsLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c <= 0x24F);
}

// Blanks end a number or word but leave no token. One unknown character fails the whole text, and
// out may then already hold the tokens before it.
bool Tokenize(std::string_view text, std::vector<Token>* out) {
  std::u32string u = Utf8ToU32(text);
  std::size_t i = 0;
  while (i < u.size()) {
    char32_t c = u[i];
    if (c == U' ' || c == U'\t' || c == 0xA0) {
      ++i;
    } else if (c >= U'0' && c <= U'9') {
      Token t;
      t.kind = Token::kNumber;
      while (i < u.size() && u[i] >= U'0' && u[i] <= U'9') {
        // Accumulation stops at nine digits, so a value fits an int and the later casts lose
        // nothing. Counting goes on, to refuse the longer number below.
        if (t.digits < 9) t.value = t.value * 10 + (u[i] - U'0');
        ++t.digits;
        ++i;
      }
      if (t.digits > 9) return false;
      out->push_back(t);
    } else if (IsLetter(c)) {
      Token t;
      t.kind = Token::kWord;
      while (i < u.size() && IsLetter(u[i])) t.word.push_back(LowerChar(u[i++]));
      out->push_back(t);
    } else if (c == U'/' || c == U'-' || c == U'.' || c == U':' || c == U',') {
      Token t;
      t.kind = Token::kSep;
      t.sep = c;
      out->push_back(t);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// Accepts the full name or exactly its first prefix letters: with 3, "jan" and "january" match but
// "janu" does not. A prefix of 0 would allow the full name alone.
bool WordIs(const std::u32string& w, const char* name, std::size_t prefix) {
  std::u32string full = Utf8ToU32(name);
  for (char32_t& c : full) c = LowerChar(c);
  if (w == full) return true;
  return prefix > 0 && w.size() == prefix && full.compare(0, prefix, w) == 0;
}

// Returns 1 to 12, or 0 when the word is no month in either language.
int MonthOf(const std::u32string& w) {
  for (int m = 0; m < 12; ++m) {
    if (WordIs(w, kEnMonths[m], 3) || WordIs(w, kNoMonths[m], 3)) return m + 1;
  }
  if (w == U"sept") return 9;
  return 0;
}

bool IsWeekday(const std::u32string& w) {
  for (int d = 0; d < 7; ++d) {
    if (WordIs(w, kEnDays[d], 3) || WordIs(w, kNoDays[d], 3)) return true;
  }
  return false;
}

// With one or two digits, 29 gives 2029 and 30 gives 1930; longer numbers are taken as they stand.
int ExpandYear(const Token& t) {
  if (t.digits <= 2) return static_cast<int>(t.value < 30 ? 2000 + t.value : 1900 + t.value);
  return static_cast<int>(t.value);
}

// The month is tested before DaysInMonth is called, because that function indexes its table with
// the month unchecked.
bool ValidDate(int y, int m, int d) {
  return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

}  // namespace

bool DateFromParts(const DateParts& p, VbDate* out) {
  if (!ValidDate(p.year, p.month, p.day)) return false;
  if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59) {
    return false;
  }
  // kEpoch is -25569, so 31 December 2008, 14244 days after 1970-01-01, becomes 39813.
  long long dn = DaysFromCivil(p.year, p.month, p.day) - kEpoch;
  *out = Combine(dn, (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0);
  return true;
}

// An out-of-range value comes back as 1899-12-30 at midnight, since Split reads it as 0.
DateParts PartsFromDate(VbDate date) {
  long long dn = 0;
  long secs = 0;
  Split(date, &dn, &secs);
  DateParts p;
  CivilFromDays(dn + kEpoch, &p.year, &p.month, &p.day);
  p.hour = static_cast<int>(secs / 3600);
  p.minute = static_cast<int>(secs / 60 % 60);
  p.second = static_cast<int>(secs % 60);
  return p;
}

VbDate DateSerial(int year, int month, int day) {
  // Months outside 1..12 roll into neighbouring years, days outside the month into
  // neighbouring months, as the runtime's DateSerial does.
  long long m0 = static_cast<long long>(year) * 12 + (month - 1);
  // Rounds down for negative month counts too, which keeps m within 1 to 12. Year 2009 with month
  // 0 gives m0 = 24107, hence y = 2008 and m = 12.
  long long y = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
  int m = static_cast<int>(m0 - y * 12) + 1;
  long long dn = DaysFromCivil(y, m, 1) + (day - 1) - kEpoch;
  return static_cast<double>(dn);
}

VbDate TimeSerial(int hour, int minute, int second) {
  return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

VbDate Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // A leap second is cut to 59, because DateFromParts would refuse 60 and leave d at 0.
  DateParts p{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
              tm.tm_hour,        tm.tm_min,     tm.tm_sec > 59 ? 59 : tm.tm_sec};
  VbDate d = 0;
  DateFromParts(p, &d);
  return d;
}

// 25569 is the date value of 1970-01-01.
VbDate DateFromUnixSeconds(long long seconds) {
  return seconds / 86400.0 + 25569.0;
}

int Weekday(VbDate date) {
  long long dn = 0;
  long secs = 0;
  Split(date, &dn, &secs);
  // Day 0, 1899-12-30, was a Saturday.
  long long w = (dn + 6) % 7;
  // The remainder of a negative number is negative in C++: day -8 gives -2, corrected to 5, so the
  // result is 6, Friday.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

bool InDateRange(VbDate date) {
  // Before 1899 the fraction counts forward from the day, so 1 January 100 runs from -657434
  // down towards -657435; the last second of 31 December 9999 lies just below 2958466.
  return date > -657435.0 && date < 2958466.0;
}

std::string FormatDate(VbDate date, DateForm form, Locale locale) {
  if (!InDateRange(date)) date = 0;  // as Split reads it
  DateParts p = PartsFromDate(date);
  switch (form) {
    case DateForm::kShortDate:
      return ShortDate(p, locale);
    case DateForm::kLongDate:
      return LongDate(p, Weekday(date), locale);
    case DateForm::kShortTime:
      return Time(p, false, locale);
    case DateForm::kLongTime:
      return Time(p, true, locale);
    case DateForm::kGeneralDate:
      break;
  }
  long long dn = 0;
  long secs = 0;
  Split(date, &dn, &secs);
  // Both tests count. 0.999999 rounds up to day 1 and -1.999999 up to day 0, and each is written
  // as a date, not as a bare time.
  if (std::trunc(date) == 0 && dn == 0) return Time(p, true, locale);
  if (secs == 0) return ShortDate(p, locale);
  return ShortDate(p, locale) + " " + Time(p, true, locale);
}

// Walks the pattern once by code point; each branch writes its piece and moves i past what it
// used. Literals and markers are tried before date letters, so that the letters inside them are
// not read as fields.
std::string FormatDatePattern(VbDate date, std::string_view pattern, Locale locale) {
  const DateParts p = PartsFromDate(date);
  const std::u32string pat = Utf8ToU32(pattern);
  const char* const* days = locale == Locale::kNbNo ? kNoDays : kEnDays;
  const char* const* months = locale == Locale::kNbNo ? kNoMonths : kEnMonths;

  // A 12-hour clock when the pattern holds an AM/PM marker.
  bool twelve = false;
  for (const char* marker : {"AM/PM", "am/pm", "A/P", "a/p"}) {
    if (pattern.find(marker) != std::string_view::npos) twelve = true;
  }
  auto starts = [&](std::size_t i, const char* s) {
    std::u32string w = Utf8ToU32(s);
    return pat.compare(i, w.size(), w) == 0;
  };
  // Length of the run of one letter from i, ignoring case, so "Dd" counts as two.
  auto run = [&](std::size_t i) {
    std::size_t j = i;
    char32_t c = LowerChar(pat[i]);
    while (j < pat.size() && LowerChar(pat[j]) == c) ++j;
    return j - i;
  };
  // Whether the next date letter after position i is an "s" (then "m" means minutes).
  auto secondsFollow = [&](std::size_t i) {
    // Separators are passed over, and the first date letter found decides: after the "mm" of
    // "mm:ss" it is "s", after the "m" of "m/d" it is "d".
    for (std::size_t j = i; j < pat.size(); ++j) {
      char32_t c = LowerChar(pat[j]);
      if (c == U's') return true;
      if (c == U'd' || c == U'm' || c == U'y' || c == U'h' || c == U'n') return false;
    }
    return false;
  };

  std::string out;
  bool afterHour = false;
  std::size_t i = 0;
  while (i < pat.size()) {
    char32_t c = pat[i];
    char32_t lc = LowerChar(c);
    // A backslash at the very end has nothing to escape and is copied like other characters.
    if (c == U'\\' && i + 1 < pat.size()) {
      AppendUtf8(out, pat[i + 1]);
      i += 2;
      continue;
    }
    if (c == U'"') {
      std::size_t j = pat.find(U'"', i + 1);
      // An unclosed quote takes the rest of the pattern; i then lands past the end and the loop
      // stops.
      if (j == std::u32string::npos) j = pat.size();
      out += U32ToUtf8(pat.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    // If the marker were not taken whole, its "M" would be read as a month or minute field.
    if (starts(i, "AM/PM") || starts(i, "am/pm")) {
      std::string m = p.hour < 12 ? "AM" : "PM";
      out += c == U'a' ? (p.hour < 12 ? "am" : "pm") : m;
      i += 5;
      continue;
    }
    if (starts(i, "A/P") || starts(i, "a/p")) {
      out += c == U'a' ? (p.hour < 12 ? "a" : "p") : (p.hour < 12 ? "A" : "P");
      i += 3;
      continue;
    }
    std::size_t n =
        (lc == U'd' || lc == U'm' || lc == U'y' || lc == U'h' || lc == U'n' || lc == U's') ? run(i)
                                                                                           : 0;
    // The three-letter form is cut by code points rather than bytes, so "lørdag" gives "lør" with
    // its two-byte letter intact.
    if (lc == U'd') {
      if (n == 1)
        out += std::to_string(p.day);
      else if (n == 2)
        out += Two(p.day);
      else if (n == 3)
        out += U32ToUtf8(Utf8ToU32(days[Weekday(date) - 1]).substr(0, 3));
      else
        out += days[Weekday(date) - 1];
      afterHour = false;
    } else if (lc == U'm' && (afterHour || secondsFollow(i + n))) {
      // Separators leave afterHour set, so the "mm" in "hh:mm" is minutes. Writing them clears it:
      // in "h:m m" the second "m" is the month.
      out += n == 1 ? std::to_string(p.minute) : Two(p.minute);
      afterHour = false;
    } else if (lc == U'm') {
      if (n == 1)
        out += std::to_string(p.month);
      else if (n == 2)
        out += Two(p.month);
      else if (n == 3)
        out += U32ToUtf8(Utf8ToU32(months[p.month - 1]).substr(0, 3));
      else
        out += months[p.month - 1];
      afterHour = false;
    } else if (lc == U'y') {
      if (n == 1) {
        // A single "y" is the day of the year counted from 1, so 31 December 2008 gives 366.
        long long dn = DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1);
        out += std::to_string(dn + 1);
      } else if (n < 4) {
        out += Two(p.year % 100);
      } else {
        out += std::to_string(p.year);
      }
      afterHour = false;
    } else if (lc == U'h') {
      int h = p.hour;
      if (twelve) {
        h %= 12;
        if (h == 0) h = 12;
      }
      out += n == 1 ? std::to_string(h) : Two(h);
      afterHour = true;
    } else if (lc == U'n') {
      out += n == 1 ? std::to_string(p.minute) : Two(p.minute);
      afterHour = false;
    } else if (lc == U's') {
      out += n == 1 ? std::to_string(p.second) : Two(p.second);
      afterHour = false;
    } else {
      AppendUtf8(out, c);
      // n is 0 for characters that are not date letters; without this the loop would never
      // advance.
      n = 1;
    }
    i += n;
  }
  return out;
}

// Takes the text apart in stages: words first, then the time, then the date numbers, whose count
// and size decide their roles. Separators other than ":" do not influence the reading.
bool ParseDate(std::string_view text, Locale locale, VbDate* out) {
  std::vector<Token> tokens;
  if (!Tokenize(text, &tokens) || tokens.empty()) return false;

  // Words: AM/PM, month names, weekday names; anything else is not a date.
  std::optional<bool> pm;
  int monthName = 0;
  std::vector<Token> rest;
  for (const Token& t : tokens) {
    if (t.kind != Token::kWord) {
      rest.push_back(t);
    } else if (t.word == U"am" || t.word == U"pm") {
      // A second AM/PM marker makes the text invalid, as a second month name does.
      if (pm) return false;
      pm = t.word == U"pm";
    } else if (int m = MonthOf(t.word); m != 0) {
      if (monthName != 0) return false;
      monthName = m;
    } else if (!IsWeekday(t.word)) {
      return false;
    }
  }

  // The time: number ":" number [":" number], or a lone hour right before AM/PM.
  int hour = -1, minute = 0, second = 0;
  std::vector<Token> date;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const Token& t = rest[i];
    bool colon = i + 2 < rest.size() && rest[i + 1].kind == Token::kSep && rest[i + 1].sep == U':';
    // One time is accepted. In "1:30 2:45" the 2 goes to the date tokens, and the colon after it
    // then fails the text.
    if (t.kind == Token::kNumber && colon && hour < 0) {
      if (rest[i + 2].kind != Token::kNumber) return false;
      hour = static_cast<int>(t.value);
      minute = static_cast<int>(rest[i + 2].value);
      i += 2;
      if (i + 2 < rest.size() && rest[i + 1].kind == Token::kSep && rest[i + 1].sep == U':') {
        if (rest[i + 2].kind != Token::kNumber) return false;
        second = static_cast<int>(rest[i + 2].value);
        i += 2;
      }
      continue;
    }
    if (t.kind == Token::kSep && t.sep == U':') return false;
    date.push_back(t);
  }

  std::vector<Token> nums;
  for (const Token& t : date) {
    if (t.kind == Token::kNumber) nums.push_back(t);
  }
  // A full date has three numbers, or two beside a month name. Another count means that one of
  // them is the hour, as in "12/31/2008 2 PM" with its four.
  if (hour < 0 && pm && !nums.empty() && nums.size() != 3 - (monthName ? 1 : 0)) {
    // "2 PM": the last number is the hour.
    hour = static_cast<int>(nums.back().value);
    nums.pop_back();
  }
  if (pm) {
    // Also catches a marker without an hour, where hour is still -1, and times such as "14:00 PM".
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 2 PM becomes 14.
    hour = (hour % 12) + (*pm ? 12 : 0);
  }

  DateParts p;
  if (nums.empty() && monthName == 0) {
    // With a time alone, p keeps its defaults, 1899-12-30, which is day 0. A weekday name alone
    // has no hour and fails.
    if (hour < 0) return false;
  } else if (monthName != 0) {
    if (nums.size() != 2) return false;
    const Token* yearTok = &nums[1];
    const Token* dayTok = &nums[0];
    // The day is expected first, but "2008 December 31" has the year there, recognised by its
    // three or more digits or a value above 31.
    if (nums[0].digits >= 3 || nums[0].value > 31) std::swap(yearTok, dayTok);
    p.year = ExpandYear(*yearTok);
    p.month = monthName;
    p.day = static_cast<int>(dayTok->value);
    if (!ValidDate(p.year, p.month, p.day)) return false;
  } else {
    if (nums.size() != 3) return false;
    auto v = [&](int k) { return static_cast<int>(nums[k].value); };
    // A leading number of three or more digits is the year, and month and day follow in that order
    // under either locale.
    if (nums[0].digits >= 3) {
      p.year = ExpandYear(nums[0]);
      p.month = v(1);
      p.day = v(2);
    } else {
      int y = ExpandYear(nums[2]);
      bool monthFirst = locale == Locale::kEnUs;
      int m = monthFirst ? v(0) : v(1);
      int d = monthFirst ? v(1) : v(0);
      // Under en-US "31/12/2008" has no month 31 and is read as 31 December, while "3/4/2008" is
      // valid as it stands and remains March 4. The swapped pair may be invalid too, hence the
      // check below.
      if (!ValidDate(y, m, d)) std::swap(m, d);
      p.year = y;
      p.month = m;
      p.day = d;
    }
    if (!ValidDate(p.year, p.month, p.day)) return false;
  }
  if (hour >= 0) {
    p.hour = hour;
    p.minute = minute;
    p.second = second;
  }
  // Hour, minute and second ranges are first checked here, so "25:00" fails at this point with
  // *out unchanged.
  return DateFromParts(p, out);
}

}  // namespace text
