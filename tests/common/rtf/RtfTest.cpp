/*
 * Checks RTF reading and writing without outside programs. Source text, either inline or from a
 * fixture, goes through the reader, and the resulting paragraphs, runs and formats are compared
 * with expected values built by a small format helper. Damaged sources must report an error and
 * still give back the text before the fault. The writer is checked on its exact escapes and by
 * reading its output again, which must equal the document it was given.
 */
#include <gtest/gtest.h>

#include "common/rtf/RtfReader.h"
#include "common/rtf/RtfWriter.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Fixture(const std::string& name) {
  return testsupport::ReadFile(testsupport::SourceDir() / "tests/common/rtf/fixtures" / name);
}

// By default an error fails the test, so each plain call also asserts that the source was read
// without complaint. The source is printed with the failure.
rtf::Document Read(std::string_view text, bool expectError = false) {
  rtf::RtfReader reader;
  rtf::Document doc = reader.read(text);
  EXPECT_EQ(reader.hasError(), expectError) << text << ": " << reader.errorString();
  return doc;
}

// A negative color gives hasColor false and color 0. Black is therefore different from no color,
// although both hold 0 in the color field.
rtf::CharFormat Fmt(std::string font, int halfPoints, bool b = false, bool i = false,
                    bool u = false, int color = -1) {
  rtf::CharFormat f;
  f.font = std::move(font);
  f.halfPoints = halfPoints;
  f.bold = b;
  f.italic = i;
  f.underline = u;
  f.hasColor = color >= 0;
  f.color = color >= 0 ? static_cast<std::uint32_t>(color) : 0;
  return f;
}

TEST(RtfReader, ReadsARichEditNoteWithItsRuns) {
  const rtf::Document doc = Read(Fixture("richedit-note.rtf"));
  ASSERT_EQ(doc.paragraphs.size(), 3u);
  const auto& p0 = doc.paragraphs[0].runs;
  ASSERT_EQ(p0.size(), 5u);
  EXPECT_EQ(p0[0].text, "Skj\xC3\xB8rm ");
  EXPECT_EQ(p0[0].format, Fmt("Arial", 17));
  EXPECT_EQ(p0[1].text, "byttet");
  EXPECT_EQ(p0[1].format, Fmt("Arial", 17, true));
  EXPECT_EQ(p0[2].text, " ");
  EXPECT_EQ(p0[3].text,
            "r\xC3\xB8"
            "d");
  EXPECT_EQ(p0[3].format, Fmt("Arial", 17, false, false, false, 0xFF0000));
  EXPECT_EQ(p0[4].text, ", pris \xE2\x82\xAC 40");  // \u8364? with its "?" skipped
  const auto& p1 = doc.paragraphs[1].runs;
  ASSERT_EQ(p1.size(), 2u);
  EXPECT_EQ(p1[0].text, "Kursiv");
  EXPECT_EQ(p1[0].format, Fmt("Times New Roman", 24, false, true));
  EXPECT_EQ(p1[1].text, "\tslutt\xE2\x80\xA8ny linje");
  const auto& p2 = doc.paragraphs[2].runs;
  ASSERT_EQ(p2.size(), 2u);
  EXPECT_EQ(p2[0].format, Fmt("Times New Roman", 24, false, false, true, 0x008000));
  EXPECT_EQ(p2[1].text, " ferdig");
  EXPECT_EQ(p2[1].format, Fmt("Times New Roman", 24, false, false, false, 0x008000));
  // The line separator U+2028 stays inside its run in the document, but the plain text shows it as
  // a newline. The second paragraph therefore covers two lines here.
  EXPECT_EQ(doc.PlainText(),
            "Skj\xC3\xB8rm byttet r\xC3\xB8"
            "d, pris \xE2\x82\xAC 40\nKursiv\tslutt\nny linje\n"
            "understreket ferdig\n");
}

TEST(RtfReader, ReadsFieldResultsAsTextAndSkipsOtherDestinations) {
  const rtf::Document doc = Read(Fixture("richedit-field.rtf"));
  EXPECT_EQ(doc.PlainText(), "Se intranett for mer\nPunkt\n");
  // The field result is a run of its own between the text before and after it, and it keeps its
  // own underline and font.
  ASSERT_EQ(doc.paragraphs[0].runs.size(), 3u);
  EXPECT_TRUE(doc.paragraphs[0].runs[1].format.underline);
  EXPECT_EQ(doc.paragraphs[0].runs[1].format.font, "Tahoma");
}

TEST(RtfReader, KeepsPicturesAndObjectsThroughASave) {
  const std::string source = Fixture("richedit-pict.rtf");
  const rtf::Document doc = Read(source);
  EXPECT_TRUE(doc.HasOpaque());
  EXPECT_EQ(doc.PlainText(), "Bilde: etter ferdig\n");
  const auto& runs = doc.paragraphs[0].runs;
  // Runs 1 and 3 are the kept groups. They hold their RTF source in opaque and leave no trace in
  // the plain text.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[1].opaque.substr(0, 6), "{\\pict");
  // The object's binary part holds braces that must not end the group.
  EXPECT_NE(runs[3].opaque.find("\\bin3 {}}}"), std::string::npos);
  const std::string written = rtf::WriteRtf(doc);
  // The kept groups must be written back character for character, since the reader has not
  // interpreted them.
  EXPECT_NE(written.find(runs[1].opaque), std::string::npos);
  EXPECT_NE(written.find(runs[3].opaque), std::string::npos);
  EXPECT_EQ(Read(written), doc);
}

TEST(RtfReader, Escapes) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"\\'e6\\'f8\\'e5 \\'80", "\xC3\xA6\xC3\xB8\xC3\xA5 \xE2\x82\xAC"},
      {"\\\\ \\{ \\}", "\\ { }"},
      {"a\\~b",
       "a\xC2\xA0"
       "b"},
      {"\\uc2\\u8364\\'80\\'80x",
       "\xE2\x82\xAC"
       "x"},  // two bytes skipped after \u
      {"\\uc0\\u8364 x",
       "\xE2\x82\xAC"
       "x"},
      {"\\u-10179?\\u-8704?", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\\u-10179?x", "\xEF\xBF\xBDx"},             // a lone high surrogate
      {"\\u-3966?", "\xEF\x82\x82"},                // negative below the surrogates
      {"{\\uc3}\\u65?B",
       "A"
       "B"},  // \uc ends with its group
      {"\\emdash\\bullet\\ldblquote", "\xE2\x80\x94\xE2\x80\xA2\xE2\x80\x9C"},
      {"a\r\nb\\-c", "abc"},
  };
  for (const auto& c : cases) {
    // The space after \ansi ends the control word and is not text. The expected value gets a
    // newline because the plain text closes each paragraph with one.
    const std::string src = std::string("{\\rtf1\\ansi ") + c.body + "}";
    EXPECT_EQ(Read(src).PlainText(), std::string(c.text) + "\n") << c.body;
  }
}

// The sources break off or go wrong at different depths: outside any group, inside an escape, in a
// number, in a control word, in nesting, in a kept group. Each must set the error, give a message
// and keep the text before the fault.
TEST(RtfReader, DamagedInputKeepsWhatWasReadAndReports) {
  struct Case {
    std::string src;
    std::string text;  // what was read before the fault
  } cases[] = {
      {"hello", ""},
      {"", ""},
      {"{\\rtf1 abc", "abc\n"},      // no closing brace
      {"{\\rtf1 abc\\'4", "abc\n"},  // cut escape
      {"{\\rtf1 abc\\'zz}", "abc\n"},
      {"{\\rtf1 ab\\fs12345678901 c}", "ab\n"},  // number too long
      {"{\\rtf1 a\\b99999999999 c}", "a\n"},
      {"{\\rtf1 a\\" + std::string(40, 'x') + " b}", "a\n"},  // control word too long
      {"{\\rtf1 a" + std::string(200, '{') + "b" + std::string(200, '}') + "}", "a\n"},
      {"{\\rtf1 a{\\pict 0102", "a\n"},  // a kept group cut short
      {"{\\rtf1 a\\", "a\n"},
  };
  for (const auto& c : cases) {
    rtf::RtfReader reader;
    const rtf::Document doc = reader.read(c.src);
    EXPECT_TRUE(reader.hasError()) << c.src.substr(0, 40);
    EXPECT_FALSE(reader.errorString().empty());
    EXPECT_EQ(doc.PlainText(), c.text) << c.src.substr(0, 40);
  }
  // Nesting just inside the limit is read.
  const int inner = rtf::RtfReader::kMaxDepth - 1;
  EXPECT_EQ(
      Read("{\\rtf1 " + std::string(inner, '{') + "x" + std::string(inner, '}') + "}").PlainText(),
      "x\n");
  // Text after the document's closing brace is not part of it.
  EXPECT_EQ(Read("{\\rtf1 a}b}").PlainText(), "a\n");
}

TEST(RtfReader, FormatRules) {
  const rtf::Document doc = Read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f3{\\*\\panose 00}Courier New;}}{\\colortbl "
      ";\\red1\\green2\\blue3;}\\f3\\fs0\\b\\i\\ul\\cf1 a\\plain b\\f9\\b1\\b0\\cf7 c{\\i d}e}");
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  const auto& r = doc.paragraphs[0].runs;
  ASSERT_EQ(r.size(), 5u);
  // \fs0 gives the 24 half points that a document without a size gets. The color table opens with
  // an empty entry at index 0, so \cf1 picks red 1, green 2, blue 3, or 0x010203. The nested
  // \panose group does not disturb the font name.
  EXPECT_EQ(r[0].format, Fmt("Courier New", 24, true, true, true, 0x010203));
  EXPECT_EQ(r[1].format, Fmt("Arial", 24));  // \plain goes back to the default font
  EXPECT_EQ(r[2].text, "c");                 // unknown font and colour: neither
  EXPECT_EQ(r[2].format, Fmt("", 24));
  EXPECT_EQ(r[3].text, "d");
  EXPECT_TRUE(r[3].format.italic);
  // The italic set inside the braces ends with them, so "e" has the format "c" had before the
  // group.
  EXPECT_EQ(r[4].format, r[2].format);
}

TEST(RtfWriter, WritesTheCodePageAndUnicodeAsRichEditDoes) {
  rtf::Document doc;
  doc.paragraphs.push_back(
      {{{"\xC3\xB8 \xE2\x82\xAC \xE2\x84\xA2 \xE2\x88\x9A \xF0\x9F\x98\x80 {\\}\t",
         Fmt("Arial", 20), ""}}});
  const std::string out = rtf::WriteRtf(doc);
  EXPECT_NE(out.find("\\'f8 \\'80 \\'99 \\u8730? \\u-10179?\\u-8704? \\{\\\\\\}\\tab "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\\ansicpg1252"), std::string::npos);
  EXPECT_EQ(Read(out), doc);
}

TEST(RtfWriter, GeneratedDocumentsSurviveWriteAndRead) {
  // A pseudo-random mix of formats, texts and paragraphs; every one must come back equal.
  const char* const texts[] = {
      "plain", "\xC3\xA6\xC3\xB8\xC3\xA5", " \xE2\x82\xAC ", "\xE2\x88\x9A",
      "a\tb",  "x\xE2\x80\xA8y",           "{}\\",           "\xC2\x81"};
  const char* const fonts[] = {"Arial", "Times New Roman", "Courier New", "Sk\xC3\xB8nn"};
  unsigned seed = 7;
  // A fixed seed makes a failing round repeatable. The comma expression first advances the seed,
  // then returns 15 of its upper bits.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 50; ++round) {
    rtf::Document doc;
    const int paras = 1 + next() % 4;
    for (int p = 0; p < paras; ++p) {
      rtf::Paragraph para;
      // Zero runs are allowed, so empty paragraphs also have to survive the round trip.
      const int runs = next() % 5;
      for (int i = 0; i < runs; ++i) {
        rtf::Run r;
        r.text = texts[next() % 8];
        // A third of the draws give no color; the others give 0, 0x405060 or 0x80A0C0. Black set
        // explicitly must thus stay apart from no color.
        const int color = next() % 3 == 0 ? -1 : static_cast<int>(next() % 3 * 0x405060);
        r.format =
            Fmt(fonts[next() % 4], 8 + next() % 60, next() % 2, next() % 2, next() % 2, color);
        para.runs.push_back(r);
      }
      doc.paragraphs.push_back(para);
    }
    // Neighbouring runs may draw the same format, and the written text need not keep those apart.
    // The document is brought to its normal form first, so that equality is a fair demand.
    rtf::Normalize(doc);
    EXPECT_EQ(Read(rtf::WriteRtf(doc)), doc) << rtf::WriteRtf(doc);
  }
}

}  // namespace
