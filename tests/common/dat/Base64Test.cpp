/*
 * Tests base64 in two forms: short texts encoded without padding, and whole files encoded with
 * padding and framed by bars in place of line breaks. The framing is checked by lengths and
 * positions, and the content by letting the base64 command decode the text once the bars are
 * removed. File errors come back as an empty text plus a number and description, whereas an empty
 * file still gives a single bar.
 */
#include "common/dat/Base64.h"

#include <gtest/gtest.h>

#include "common/dat/DatFile.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

// Gives a repeatable pattern starting C8 ED 12. As 37 is odd, no value repeats within 256 bytes,
// so misplaced bytes show up.
std::string Bytes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 37 + 200) & 0xFF);
  return s;
}

TEST(Base64, DigitsAndTextWithoutPadding) {
  EXPECT_EQ(dat::Base64Digit(0), "A");
  EXPECT_EQ(dat::Base64Digit(63), "/");
  EXPECT_EQ(dat::Base64Digit(-1), "");
  EXPECT_EQ(dat::Base64EncodeText("Man"), "TWFu");
  EXPECT_EQ(dat::Base64EncodeText("Ma"), "TWE");
  EXPECT_EQ(dat::Base64EncodeText("M"), "TQ");
  // The bits regroup as 63, 63, 58, 0, which are the digits "/", "/", "6" and "A". High bytes must
  // be taken as unsigned for this.
  EXPECT_EQ(dat::Base64EncodeText("\xFF\xFE\x80"), "//6A");
}

TEST(Base64, FramingOfLines) {
  // A bar opens the text and another follows each full line of 76 digits, which holds 57 bytes. So
  // 57 bytes give 76 + 2 = 78 characters ending in a bar, while 58 bytes give 80 digits and two
  // bars, 82, with the last line open.
  struct Case {
    std::size_t size;
    std::size_t length;
    bool loneBarAtEnd;
  } cases[] = {
      {0, 1, true},   {1, 5, false},   {2, 5, false},    {55, 78, true},    {56, 78, true},
      {57, 78, true}, {58, 82, false}, {114, 155, true}, {200, 272, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "f", Bytes(c.size));
    const std::string t = dat::Base64EncodeFile(dir / "f");
    EXPECT_EQ(t.size(), c.length) << c.size;
    EXPECT_EQ(t.front(), '|');
    EXPECT_EQ(t.back() == '|', c.loneBarAtEnd) << c.size;
    EXPECT_EQ(t.find_first_of("\r\n"), std::string::npos);
    // Every line but the last has 76 characters.
    std::size_t at = 0;
    while (true) {
      std::size_t next = t.find('|', at + 1);
      if (next == std::string::npos) break;
      EXPECT_EQ(next - at - 1, 76u) << c.size;
      at = next;
    }
  }
  WriteFile(dir / "f", "\x01");
  // Files get "=" padding, unlike the text form above.
  EXPECT_EQ(dat::Base64EncodeFile(dir / "f"), "|AQ==");
}

TEST(Base64, CoreutilsDecodesTheTextBackToTheFile) {
  TempDir dir;
  auto check = [&](const std::filesystem::path& file) {
    const std::string t = dat::Base64EncodeFile(file);
    std::string stripped;
    for (char ch : t)
      if (ch != '|') stripped += ch;
    WriteFile(dir / "b64", stripped);
    int status = -1;
    const std::string out = RunCommand("base64 -d '" + (dir / "b64").string() + "'", &status);
    EXPECT_EQ(status, 0) << file;
    EXPECT_EQ(out, ReadFile(file)) << file;
  };
  // These sizes cover every remainder of 3 and cross the line limits at 57, 114 and 171 bytes.
  for (std::size_t n = 0; n <= 200; ++n) {
    WriteFile(dir / "data", Bytes(n));
    check(dir / "data");
  }
  dat::UnitRecord r;
  r.User = "Bjørn";
  r.PCMAC = "00:0C:29:3A:4B:5C";
  r.SoftWare = ";Word|1.0;Excel|2.0";
  r.SystemStatus = -2;
  ASSERT_TRUE(dat::WriteDatFile(dir / "293A4B5C.DAT", r).ok());
  check(dir / "293A4B5C.DAT");
}

TEST(Base64, FileErrors) {
  dat::Base64Error error;
  // An empty path is no error, so only the number separates it from a failed read.
  EXPECT_EQ(dat::Base64EncodeFile("", &error), "");
  EXPECT_EQ(error.number, 0);
  TempDir dir;
  EXPECT_EQ(dat::Base64EncodeFile(dir / "missing", &error), "");
  EXPECT_EQ(error.number, 53);
  EXPECT_EQ(error.description, "File not found");
  // A folder opens but cannot be read: no text, and the reason.
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(dat::Base64EncodeFile(dir / "folder", &error), "");
  EXPECT_NE(error.number, 0);
}

}  // namespace
