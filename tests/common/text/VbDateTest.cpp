/*
 * Checks dates held as a single number, whole days from 30 December 1899 with the time of day as
 * the fraction. The tests go from parts to number and back, then from number to text and back, in
 * the US and Norwegian forms. Make and Parse below supply most of the values and fail the running
 * test when a conversion is refused. The remaining tests cover refused texts, numbers outside the
 * range and patterns written by the user.
 */
#include "common/text/VbDate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using text::DateForm;
using text::Locale;
using text::VbDate;

// A refusal is reported but does not stop the test; the result is then 0, which is itself a date,
// 30 December 1899.
VbDate Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  VbDate v = 0;
  EXPECT_TRUE(text::DateFromParts({y, mo, d, h, mi, s}, &v));
  return v;
}

VbDate Parse(const char* s, Locale locale) {
  // This start value lies below the earliest date, so a failed parse cannot pass for a result.
  VbDate v = -999999;
  EXPECT_TRUE(text::ParseDate(s, locale, &v)) << s;
  return v;
}

TEST(VbDate, SerialCountsDaysFrom18991230) {
  EXPECT_EQ(Make(1899, 12, 30), 0);
  EXPECT_EQ(Make(2008, 12, 31), 39813);
  EXPECT_EQ(Make(1900, 3, 1), 61);
  EXPECT_DOUBLE_EQ(Make(1899, 12, 29, 6), -1.25);  // the fraction counts forward
  EXPECT_DOUBLE_EQ(Make(2008, 12, 31, 12), 39813.5);
  // 25569 is the day number of 1 January 1970. The exact value holds on a machine in any time zone
  // only if the conversion stays in UTC.
  EXPECT_EQ(text::DateFromUnixSeconds(0), 25569);
  // DateSerial carries parts that are out of range: month 13 is January of the next year, and day
  // 0 of March is the last of February, the 29th in 2008. DateFromParts refuses such parts
  // instead.
  EXPECT_EQ(text::DateSerial(2008, 13, 1), Make(2009, 1, 1));
  EXPECT_EQ(text::DateSerial(2008, 3, 0), Make(2008, 2, 29));
  // Days are numbered from Sunday as 1, which makes Wednesday 4 and Friday 6.
  EXPECT_EQ(text::Weekday(Make(2008, 12, 31)), 4);  // Wednesday
  EXPECT_EQ(text::Weekday(Make(1899, 12, 29)), 6);

  // The number splits into day -1 and a time of 0.25, and 0.25 * 24 is 6 o'clock on the 29th.
  // Rounding down to -2 would give 18:00 on the 28th.
  text::DateParts p = text::PartsFromDate(-1.25);
  EXPECT_EQ(p.year, 1899);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);
  // The value is less than a millisecond short of midnight. Rounding to whole seconds gives
  // 24:00:00, which must move the date on as well as reset the hour.
  p = text::PartsFromDate(Make(2008, 12, 31) + 0.99999999);  // rounds into the next day
  EXPECT_EQ(p.year, 2009);
  EXPECT_EQ(p.hour, 0);

  VbDate v = 7;
  EXPECT_FALSE(text::DateFromParts({2008, 2, 30, 0, 0, 0}, &v));
  EXPECT_FALSE(text::DateFromParts({2008, 12, 31, 24, 0, 0}, &v));
  EXPECT_FALSE(text::DateFromParts({99, 1, 1, 0, 0, 0}, &v));
  // A refusal leaves the caller's variable as it was.
  EXPECT_EQ(v, 7);
}

TEST(VbDate, WindowsFormsOfBothLocales) {
  const VbDate t = Make(2008, 12, 31, 14, 22, 10);
  struct Case {
    DateForm form;
    const char* us;
    const char* no;
  } cases[] = {
      {DateForm::kGeneralDate, "12/31/2008 2:22:10 PM", "31.12.2008 14:22:10"},
      {DateForm::kShortDate, "12/31/2008", "31.12.2008"},
      {DateForm::kLongDate, "Wednesday, December 31, 2008", "31. desember 2008"},
      {DateForm::kShortTime, "2:22 PM", "14:22"},
      {DateForm::kLongTime, "2:22:10 PM", "14:22:10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::FormatDate(t, c.form, Locale::kEnUs), c.us);
    EXPECT_EQ(text::FormatDate(t, c.form, Locale::kNbNo), c.no);
  }
  // The general date leaves out a midnight time and the date of day 0.
  EXPECT_EQ(text::FormatDate(Make(2008, 1, 5), DateForm::kGeneralDate, Locale::kEnUs), "1/5/2008");
  EXPECT_EQ(text::FormatDate(Make(2008, 1, 5), DateForm::kGeneralDate, Locale::kNbNo),
            "05.01.2008");
  EXPECT_EQ(text::FormatDate(text::TimeSerial(0, 5, 0), DateForm::kGeneralDate, Locale::kEnUs),
            "12:05:00 AM");
  // Day 0 at midnight would lose both its date and its time by the rule above, so the time is
  // written after all.
  EXPECT_EQ(text::FormatDate(0, DateForm::kGeneralDate, Locale::kNbNo), "00:00:00");
  EXPECT_EQ(text::FormatDate(Make(2008, 1, 5, 12), DateForm::kLongTime, Locale::kEnUs),
            "12:00:00 PM");
  EXPECT_EQ(text::FormatDate(Make(2009, 6, 1), DateForm::kLongDate, Locale::kNbNo), "1. juni 2009");
}

// The dates include a leap day, a day before day 0, a midnight and both ends of the range, as
// these are where a round trip breaks first.
TEST(VbDate, EveryWrittenFormReadsBack) {
  const VbDate dates[] = {Make(2008, 12, 31, 14, 22, 10),
                          Make(2008, 1, 5, 0, 0, 1),
                          Make(2000, 2, 29, 12, 0, 0),
                          Make(1899, 12, 29, 6, 0, 0),
                          Make(100, 1, 1, 23, 59, 59),
                          Make(9999, 12, 31, 23, 59, 59),
                          Make(2024, 5, 17)};
  for (Locale locale : {Locale::kEnUs, Locale::kNbNo}) {
    for (VbDate d : dates) {
      std::string general = text::FormatDate(d, DateForm::kGeneralDate, locale);
      EXPECT_DOUBLE_EQ(Parse(general.c_str(), locale), d) << general;
      for (DateForm form : {DateForm::kShortDate, DateForm::kLongDate}) {
        std::string s = text::FormatDate(d, form, locale);
        // These forms drop the time. Truncation is needed because -1.25 is on day -1; rounding
        // down would expect day -2.
        EXPECT_DOUBLE_EQ(Parse(s.c_str(), locale), std::trunc(d)) << s;
      }
      std::string lt = text::FormatDate(d, DateForm::kLongTime, locale);
      text::DateParts p = text::PartsFromDate(d);
      // The long time drops the date, so only the time of day can come back, as a fraction on day
      // 0.
      EXPECT_DOUBLE_EQ(Parse(lt.c_str(), locale), text::TimeSerial(p.hour, p.minute, p.second))
          << lt;
    }
  }
}

// The locale decides only when both readings are possible: 1/2/2008 is 2 January in US form and 1
// February in Norwegian, but 31.12.2008 has one reading under either. Two-digit years get a
// century, 08 becoming 2008 and 30 becoming 1930. Month names are read in either case, and English
// ones under the Norwegian locale too.
TEST(VbDate, OtherCommonFormsParse) {
  const VbDate t = Make(2008, 12, 31, 14, 22, 10);
  const VbDate day = Make(2008, 12, 31);
  struct Case {
    const char* text;
    Locale locale;
    VbDate want;
  } cases[] = {
      {"31.12.2008 14:22:10", Locale::kEnUs, t},  // a Norwegian PC's text read under us
      {"12/31/2008 2:22:10 PM", Locale::kNbNo, t},
      {"2008-12-31 14:22:10", Locale::kEnUs, t},
      {"2008-12-31", Locale::kNbNo, day},
      {"31.12.08", Locale::kNbNo, day},
      {"12/31/08", Locale::kEnUs, day},
      {"12-31-2008", Locale::kEnUs, day},
      {"1/2/2008", Locale::kEnUs, Make(2008, 1, 2)},
      {"1/2/2008", Locale::kNbNo, Make(2008, 2, 1)},
      {"5.1.30", Locale::kNbNo, Make(1930, 1, 5)},
      {"31 Dec 2008", Locale::kEnUs, day},
      {"December 31, 2008 2:22:10 PM", Locale::kNbNo, t},
      {"onsdag 31. desember 2008", Locale::kNbNo, day},
      {"31. DES 2008", Locale::kNbNo, day},
      {"31.12.2008 14:22", Locale::kNbNo, Make(2008, 12, 31, 14, 22)},
      {"2 PM", Locale::kEnUs, text::TimeSerial(14, 0, 0)},
      {"12:30 AM", Locale::kEnUs, text::TimeSerial(0, 30, 0)},
      {"  14:22:10  ", Locale::kNbNo, text::TimeSerial(14, 22, 10)},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Parse(c.text, c.locale), c.want) << c.text;
}

// A date needs its year and a PM needs an hour of the 12-hour clock, so "12/31" and "13:00 PM"
// fail. A bare number such as "42" is not taken as a day number, and text left over after a date
// refuses the whole.
TEST(VbDate, NonDatesAreRefused) {
  for (const char* s : {"", "   ", "hello", "31.13.2008", "2008-02-30", "12/31", "25:00",
                        "13:00 PM", "12/31/2008/1", "31.12.2008 14:22:10 x", "2008-12-31T14:22",
                        "1:2:3:4", "42", "12/31/2008 PM"}) {
    VbDate v = 1;
    EXPECT_FALSE(text::ParseDate(s, Locale::kEnUs, &v)) << s;
    EXPECT_EQ(v, 1);
  }
}

// Values no date can hold are outside the range and are formatted as day 0, never converted
// past what the integers hold.
TEST(VbDate, ValuesOutsideTheYears100To9999) {
  // Before day 0 the time moves the number away from zero, so 1 January 100 runs from -657434 down
  // to just above -657435.
  EXPECT_TRUE(text::InDateRange(-657434.99998));  // the last second of 1 January 100
  EXPECT_TRUE(text::InDateRange(2958465.99999));  // the last second of 31 December 9999
  const std::string zero = text::FormatDate(0, DateForm::kGeneralDate, Locale::kEnUs);
  // NaN fails every ordered comparison, so a range check that only asks whether a value is too low
  // or too high would let it through.
  for (double v : {-657435.0, 2958466.0, 3.88174e130, -1e300, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(text::InDateRange(v)) << v;
    EXPECT_EQ(text::FormatDate(v, DateForm::kGeneralDate, Locale::kEnUs), zero) << v;
  }
}

TEST(VbDate, UserPatterns) {
  const VbDate t = Make(2008, 12, 31, 14, 2, 5);
  EXPECT_EQ(text::FormatDatePattern(t, "yyyymmdd", Locale::kEnUs), "20081231");
  // mm is the month after dd but the minute after hh, hence 12 and then 02 from the same letters;
  // nn is the minute without such a rule.
  EXPECT_EQ(text::FormatDatePattern(t, "dd.mm.yyyy hh:mm:ss", Locale::kNbNo),
            "31.12.2008 14:02:05");
  EXPECT_EQ(text::FormatDatePattern(t, "h:nn AM/PM", Locale::kEnUs), "2:02 PM");
  EXPECT_EQ(text::FormatDatePattern(t, "dddd d. mmmm yy", Locale::kNbNo), "onsdag 31. desember 08");
  // The backslash and the quotes keep "day" from being read as pattern letters. The lone y is the
  // day of the year, 366 at the end of a leap year.
  EXPECT_EQ(text::FormatDatePattern(t, "ddd mmm \\d\"ay\" y", Locale::kEnUs), "Wed Dec day 366");
}

}  // namespace
