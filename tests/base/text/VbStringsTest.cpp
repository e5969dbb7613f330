/*
 * Pins down string functions that follow the Visual Basic runtime but work on UTF-8 text.
 * Positions start at 1 and count characters, and 0 means not found. Searching, splitting,
 * replacing and pattern matching take a comparison mode, where the text mode ignores letter case
 * and the binary mode does not. Most of the cases sit at the edges: empty text, positions past the
 * end, negative counts and characters outside Windows-1252.
 */
#include "base/text/VbStrings.h"

#include <gtest/gtest.h>

namespace {

using text::Compare;

TEST(VbStrings, LengthsAndSlicesCountCharactersNotBytes) {
  EXPECT_EQ(text::Len("blåbær"), 6);
  EXPECT_EQ(text::Left("blåbær", 3), "blå");
  EXPECT_EQ(text::Right("blåbær", 2), "ær");
  // Characters 3 and 4 of b-l-å-b-æ-r are å and b; counted in bytes, the slice would cut å, which
  // takes two.
  EXPECT_EQ(text::Mid("blåbær", 3, 2), "åb");
  EXPECT_EQ(text::Mid("blåbær", 4), "bær");
  EXPECT_EQ(text::Mid("abc", 5), "");
  EXPECT_EQ(text::Left("abc", 10), "abc");
  EXPECT_EQ(text::Right("abc", 10), "abc");
  EXPECT_EQ(text::Left("abc", -1), "");  // the runtime's error 5 becomes the empty text
  EXPECT_EQ(text::Len(""), 0);
}

TEST(VbStrings, InStrFindsPositionsFromOne) {
  // An empty search text is found at the start position itself, even at 4, one past the end of
  // "abc". A start of 3 in "Søk på ø" skips the ø at 2 and finds the one at 8.
  struct Case {
    const char* s;
    const char* find;
    long start;
    Compare cmp;
    long want;
  } cases[] = {
      {"Søk på ø", "ø", 1, Compare::kBinary, 2}, {"Søk på ø", "ø", 3, Compare::kBinary, 8},
      {"Søk på ø", "Ø", 1, Compare::kBinary, 0}, {"Søk på ø", "Ø", 1, Compare::kText, 2},
      {"abc", "", 1, Compare::kBinary, 1},       {"abc", "", 4, Compare::kBinary, 4},
      {"abc", "c", 4, Compare::kBinary, 0},      {"", "a", 1, Compare::kBinary, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::InStr(c.s, c.find, c.start, c.cmp), c.want) << c.s << " / " << c.find;
  }
  EXPECT_EQ(text::InStrRev("a\\b\\c", "\\"), 4);
  // The search runs backwards from character 3, so the backslash at 4 is out of reach and the one
  // at 2 is found. The -1 below means from the end.
  EXPECT_EQ(text::InStrRev("a\\b\\c", "\\", 3), 2);
  EXPECT_EQ(text::InStrRev("ÆbæB", "æ", -1, Compare::kText), 3);
  EXPECT_EQ(text::InStrRev("abc", "x"), 0);
}

TEST(VbStrings, CaseAndTrimFollowTheRuntime) {
  EXPECT_EQ(text::UCase("blåbær ÿ"), "BLÅBÆR Ÿ");
  EXPECT_EQ(text::LCase("ØRRETÅ"), "ørretå");
  EXPECT_EQ(text::Trim("  a b  "), "a b");
  EXPECT_EQ(text::LTrim("  a "), "a ");
  EXPECT_EQ(text::RTrim(" a  "), " a");
  EXPECT_EQ(text::Trim("\ta\t"), "\ta\t");  // only blanks
  EXPECT_EQ(text::Trim("   "), "");
}

TEST(VbStrings, ReplaceSplitAndJoin) {
  EXPECT_EQ(text::Replace("a.b.c", ".", "/"), "a/b/c");
  EXPECT_EQ(text::Replace("a.b.c", ".", "", 1, 1), "ab.c");
  EXPECT_EQ(text::Replace("a.b.c", ".", "-", 3), "b-c");  // result begins at start
  EXPECT_EQ(text::Replace("Ærlig ær", "ÆR", "x", 1, -1, Compare::kText), "xlig x");
  EXPECT_EQ(text::Replace("abc", "", "x"), "abc");

  using V = std::vector<std::string>;
  EXPECT_EQ(text::Split("31.12.2008", "."), (V{"31", "12", "2008"}));
  EXPECT_EQ(text::Split(";a;;b;", ";"), (V{"", "a", "", "b", ""}));
  // The limit counts parts, not cuts: with 2, the last part keeps the rest, delimiter included.
  EXPECT_EQ(text::Split("a|b|c", "|", 2), (V{"a", "b|c"}));
  EXPECT_EQ(text::Split("aXbxc", "x", -1, Compare::kText), (V{"a", "b", "c"}));
  // Empty text gives no parts at all, while an empty delimiter gives the whole text as one part.
  EXPECT_TRUE(text::Split("", ";").empty());
  EXPECT_EQ(text::Split("abc", ""), (V{"abc"}));
  EXPECT_EQ(text::Join({"a", "", "b"}, ";"), "a;;b");
  EXPECT_EQ(text::Join({}, ";"), "");
}

TEST(VbStrings, CharactersAndCodes) {
  EXPECT_EQ(text::Space(3), "   ");
  EXPECT_EQ(text::Space(-2), "");
  EXPECT_EQ(text::String(3, U'ø'), "øøø");
  EXPECT_EQ(text::String(2, "_x"), "__");
  // Asc gives the Windows-1252 code and AscW the Unicode one, so € is 0x80 here and 0x20AC below.
  // A character outside the code page counts as its question mark.
  EXPECT_EQ(text::Asc("€uro"), 0x80);
  EXPECT_EQ(text::Asc("ø"), 0xF8);
  EXPECT_EQ(text::Asc("中"), '?');
  EXPECT_EQ(text::Asc(""), -1);
  EXPECT_EQ(text::Chr(0x80), "€");
  EXPECT_EQ(text::Chr(0xA4), "¤");
  EXPECT_EQ(text::Chr(256), "");
  EXPECT_EQ(text::AscW("€"), 0x20AC);
  EXPECT_EQ(text::ChrW(0xE5), "å");
}

TEST(VbStrings, StrCompOrdersByCodePoint) {
  // The first differing character decides, not the numeric value: '1' (0x31) comes before '9'
  // (0x39).
  EXPECT_EQ(text::StrComp("10", "9"), -1);
  EXPECT_EQ(text::StrComp("b", "a"), 1);
  EXPECT_EQ(text::StrComp("Æ", "æ"), -1);
  EXPECT_EQ(text::StrComp("Æ", "æ", Compare::kText), 0);
  EXPECT_EQ(text::StrComp("z", "å"), -1);
  EXPECT_EQ(text::StrComp("", ""), 0);
}

TEST(VbStrings, LikeMatchesTheWildcards) {
  // The pattern must cover the whole text, and a bracket that is never closed matches nothing. The
  // last row is there for its cost: a matcher that retries every split of the a's among the stars
  // would take very long to report the failure.
  struct Case {
    const char* s;
    const char* pattern;
    Compare cmp;
    bool want;
  } cases[] = {
      {"Workstation01", "Work*", Compare::kBinary, true},
      {"workstation01", "Work*", Compare::kBinary, false},
      {"workstation01", "Work*", Compare::kText, true},
      {"PC-12", "PC-##", Compare::kBinary, true},
      {"PC-1A", "PC-##", Compare::kBinary, false},
      {"abc", "a?c", Compare::kBinary, true},
      {"ac", "a?c", Compare::kBinary, false},
      {"b", "[a-c]", Compare::kBinary, true},
      {"d", "[a-c]", Compare::kBinary, false},
      {"d", "[!a-c]", Compare::kBinary, true},
      {"Ø", "[æøå]", Compare::kText, true},
      {"*", "[*]", Compare::kBinary, true},
      {";Office;", "*;Office;*", Compare::kBinary, true},
      {"x;Office|1.0;y", "*;Office|*", Compare::kBinary, true},
      {"", "*", Compare::kBinary, true},
      {"", "?", Compare::kBinary, false},
      {"a", "[a", Compare::kBinary, false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*b", Compare::kBinary, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::Like(c.s, c.pattern, c.cmp), c.want) << c.s << " Like " << c.pattern;
  }
}

}  // namespace
