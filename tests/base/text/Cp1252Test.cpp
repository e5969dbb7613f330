/*
 * Converts text between UTF-8 and Windows-1252 and compares the results, with the expected code
 * page bytes written as hex escapes because the plain literals are UTF-8. It also checks what
 * replaces text the code page can't hold, and case mapping on single code points.
 */
#include "base/text/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, NorwegianLettersEncodeToTheirBytes) {
  EXPECT_EQ(text::Utf8ToCp1252("æøåÆØÅ"), "\xE6\xF8\xE5\xC6\xD8\xC5");
  EXPECT_EQ(text::Utf8ToCp1252("€"), "\x80");
  EXPECT_EQ(text::Cp1252ToUtf8("\x80"), "€");
}

TEST(Cp1252, EveryByteDecodesAndEncodesBackToItself) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::string utf8 = text::Cp1252ToUtf8(one);
    EXPECT_EQ(text::Utf8ToCp1252(utf8), one) << "byte " << b;
  }
  // Windows-1252 assigns no character to 0x81 and 0x9D; each decodes to the code point of its own
  // number, so the round trip above keeps it.
  EXPECT_EQ(text::Cp1252ToCodePoint(0x81), 0x81u);
  EXPECT_EQ(text::Cp1252ToCodePoint(0x9D), 0x9Du);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // One question mark stands for each character, not each byte: Ж and 中 take five bytes in UTF-8
  // and give two marks.
  EXPECT_EQ(text::Utf8ToCp1252("a\xE2\x82\xACЖ中b"), "a\x80??b");
  EXPECT_EQ(text::Utf8ToCp1252("x\xFFy"), "x?y");     // not UTF-8
  EXPECT_EQ(text::Utf8ToCp1252("\xC3"), "?");         // cut sequence
}

TEST(Cp1252, CaseMappingCoversTheCodePageLetters) {
  const std::u32string lower = text::Utf8ToU32("abzæøåéšœžÿ");
  const std::u32string upper = text::Utf8ToU32("ABZÆØÅÉŠŒŽŸ");
  ASSERT_EQ(lower.size(), upper.size());
  for (size_t i = 0; i < lower.size(); ++i) {
    EXPECT_EQ(text::UpperChar(lower[i]), upper[i]);
    EXPECT_EQ(text::LowerChar(upper[i]), lower[i]);
  }
  // ÷ (0xF7) and × (0xD7) lie 0x20 apart like a letter pair but aren't letters, and ß has no
  // capital in the code page.
  EXPECT_EQ(text::UpperChar(U'÷'), U'÷');
  EXPECT_EQ(text::UpperChar(U'ß'), U'ß');
  EXPECT_EQ(text::LowerChar(U'×'), U'×');
}

}  // namespace
