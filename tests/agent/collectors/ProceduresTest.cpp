/*
 * Checks three small helpers: collapsing blanks, scaling a whole number to currency and reading
 * the platform.
 */
#include "agent/collectors/LumitaxProcedures.h"

#include <gtest/gtest.h>

namespace {

TEST(CollapseDoubleSpaces, RunsOfBlanksBecomeOne) {
  EXPECT_EQ(agent::CollapseDoubleSpaces("a    b"), "a b");
  EXPECT_EQ(agent::CollapseDoubleSpaces("Intel  Core   i5 "), "Intel Core i5 ");
  EXPECT_EQ(agent::CollapseDoubleSpaces("no doubles here"), "no doubles here");
  EXPECT_EQ(agent::CollapseDoubleSpaces(""), "");
}

TEST(CollapseDoubleSpaces, StopsAfter1001Removals) {
  // Each removal takes one blank, so 1005 - 1001 = 4 remain.
  const std::string text = "x" + std::string(1005, ' ') + "y";
  EXPECT_EQ(agent::CollapseDoubleSpaces(text), "x" + std::string(4, ' ') + "y");
}

TEST(LargeIntToCurrency, SameWholeNumberUpToTheCurrencyRange) {
  std::int64_t v = 0;
  ASSERT_TRUE(agent::LargeIntToCurrency(500107862016ull, &v));
  EXPECT_EQ(v, 5001078620160000ll);
  // Currency holds the number times 10000 in a signed 64-bit integer, so this is the largest whole
  // number that fits; one more would overflow and must be refused.
  const std::uint64_t max = 922337203685477ull;  // (2^63 - 1) / 10000
  ASSERT_TRUE(agent::LargeIntToCurrency(max, &v));
  EXPECT_EQ(v / 10000, static_cast<std::int64_t>(max));
  EXPECT_FALSE(agent::LargeIntToCurrency(max + 1, &v));
}

TEST(GetWindowsVersion, ThisSystemIsAPlatformOfItsOwn) {
  const agent::WindowsVersion v = agent::GetWindowsVersion();
  // Windows uses 1 for the 95 and 98 line and 2 for NT.
  EXPECT_NE(v.platformId, 1);
  EXPECT_NE(v.platformId, 2);
}

}  // namespace
