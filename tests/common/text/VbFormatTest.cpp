/*
 * Checks turning numbers into text by a picture pattern or in a general form, and reading a number
 * from the start of a text. The two output functions take a locale, which sets the decimal and
 * grouping signs. Val takes none and reads only the point as decimal sign.
 */
#include "common/text/VbFormat.h"

#include <gtest/gtest.h>

namespace {

using text::Locale;

TEST(VbFormat, PicturePatternsUnderEnUs) {
  struct Case {
    double value;
    const char* pattern;
    const char* want;
  } cases[] = {
      {1023, "#,##0", "1,023"},
      {0, "#,##0", "0"},
      {1024 * 1024 / 1024.0, "0", "1024"},
      {12.5, "0", "13"},  // halves away from zero
      {-12.5, "0", "-13"},
      {100.0 / 3, "0", "33"},
      {100.0 / 6, "0", "17"},
      {5, "00", "05"},
      {5375000000.0 / 1075000000.0, "#.##", "5."},  // a whole number keeps its separator
      {0.5, "#.##", ".5"},
      {2.456, "#.##", "2.46"},
      {2.4, "#.##", "2.4"},
      {0.4, "#", ""},  // nothing at all for a value that rounds to 0
      {0.5, "#", "1"},
      {1234567, "#", "1234567"},
      {0.125, "0.00", "0.13"},  // decimal rounding, not binary
      {1.005, "0.00", "1.01"},
      {0.8, "0.000", "0.800"},
      {50, "0.0", "50.0"},
      {100000000, "##,##0 bps", "100,000,000 bps"},
      {100000000, "##,##0 bps(1)", "100,000,000 bps(1)"},
      {0.5, "##,##.00 MB", ".50 MB"},
      {1234.5, "##,##.00 MB", "1,234.50 MB"},
      {1234567, "#,0", "1,234,567"},
      {1234567, "#,##0,", "1,235"},  // a comma before the end divides by 1000
      {0.256, "0%", "26%"},
      {-3, "0;(0)", "(3)"},
      {0, "0;(0);\"none\"", "none"},
      {-0.4, "0", "0"},
      {7, "\\#0", "#7"},
      {999.995, "0.00", "1000.00"},  // the carry runs into the whole part
      {0, "0.00", "0.00"},
      {-0.5, "#.##", "-.5"},
      {1e20, "#,##0", "100,000,000,000,000,000,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::Format(c.value, c.pattern, Locale::kEnUs), c.want)
        << c.value << " with " << c.pattern;
  }
}

// Patterns keep the point and comma in both locales; only the output changes. The grouping sign is
// U+00A0, so an ordinary space would not compare equal.
TEST(VbFormat, NbNoUsesCommaAndNoBreakSpace) {
  EXPECT_EQ(text::Format(1234567.891, "#,##0.00", Locale::kNbNo), "1\u00A0234\u00A0567,89");
  EXPECT_EQ(text::Format(50, "0.0", Locale::kNbNo), "50,0");
  EXPECT_EQ(text::Format(5, "#.##", Locale::kNbNo), "5,");
  EXPECT_EQ(text::Format(1023, "#,##0", Locale::kNbNo), "1\u00A0023");
}

// Blanks are skipped even between digits, and reading stops at the first character that cannot
// continue the number. Hexadecimal values of up to four digits are taken as signed 16-bit, so
// &HFFFF is -1 while &H10000 is 65536.
TEST(VbFormat, ValReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"1,5", 1},
      {" 12 34", 1234},
      {"30 days", 30},
      {"abc", 0},
      {"", 0},
      {"-1.5e2", -150},
      {"1.2.3", 1.2},
      {".5", 0.5},
      {"1e", 1},
      {"  -  3", -3},
      {"+7", 7},
      {"2D3", 2000},
      {"&HFFFF", -1},
      {"&hff", 255},
      {"&H10000", 65536},
      {"&O17", 15},
      {"&HFFFFFFFF", -1},
      {"&Hxyz", 0},
      {"\t\n42", 42},
      {"1 615 198th", 1615198},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(text::Val(c.text), c.want) << c.text;
}

TEST(VbFormat, NumberTextIsTheGeneralForm) {
  EXPECT_EQ(text::NumberText(1.5, Locale::kEnUs), "1.5");
  EXPECT_EQ(text::NumberText(1.5, Locale::kNbNo), "1,5");
  // The sum is stored as 0.30000000000000004; cutting the text to 15 significant digits gives 0.3.
  // The same limit is why 1e15, with 16 digits, switches to an exponent.
  EXPECT_EQ(text::NumberText(0.1 + 0.2, Locale::kEnUs), "0.3");
  EXPECT_EQ(text::NumberText(123456789012345.0, Locale::kEnUs), "123456789012345");
  EXPECT_EQ(text::NumberText(1e15, Locale::kEnUs), "1E+15");
  EXPECT_EQ(text::NumberText(0.00001, Locale::kEnUs), "1E-05");
  EXPECT_EQ(text::NumberText(-42, Locale::kNbNo), "-42");
  EXPECT_EQ(text::NumberText(1234567.25, Locale::kNbNo), "1234567,25");  // no grouping
}

}  // namespace
