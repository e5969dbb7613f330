#include "common/software/VersionCompare.h"

#include <gtest/gtest.h>

namespace software {
namespace {

TEST(VersionCompare, PartsAtEveryDotAsWholeNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"5.1.2600.10", "5.1.2600.9", 1},  // a decimal reading of the rest would say below
      {"1.2.10", "1.2.9", 1},
      {"1.2", "1.2.0", 0},  // missing parts are 0
      {"1.2", "1.2.0.1", -1},
      {"", "0.0", 0},
      {"10", "9.99", 1},
      {" 5 .1", "5.1", 0},  // blanks before a part's digits are skipped
      {"8.00.1", "8.0.1", 0},  // leading zeros
      {"2a.1", "2.1", 0},      // a part is read as far as it has digits
      {"x.1", "0.1", 0},
      {"1..3", "1.0.3", 0},
      {"99999999999999999999.1", "99999999999999999998.9", 1},  // no overflow
      {"6.0.6000.16386", "6.1", -1},
  };
  for (const Case& c : cases) {
    const int got = CompareVersions(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    const int back = CompareVersions(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(VersionCompare, RangeWithOpenSides) {
  EXPECT_TRUE(VersionInRange("5.0", "", ""));
  EXPECT_TRUE(VersionInRange("5.0", "4", ""));
  EXPECT_FALSE(VersionInRange("3.9.9", "4", ""));
  EXPECT_TRUE(VersionInRange("0.1", "", "1.2.9"));
  EXPECT_FALSE(VersionInRange("1.2.10", "", "1.2.9"));
  EXPECT_FALSE(VersionInRange("5.1.2600.10", "5.0", "5.1.2600.9"));
  EXPECT_TRUE(VersionInRange("5.1.2600.9", "5.1.2600.9", "5.1.2600.9"));
}

}  // namespace
}  // namespace software
