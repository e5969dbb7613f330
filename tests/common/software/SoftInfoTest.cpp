/*
 * Checks the SoftInfo file that lists programs and their version limits, and the single switch
 * kept in the agent's ini file. Writing is compared byte for byte, then read back through
 * ReadSoftInfo. The numbered entries in General give titles, and a title is also the name of the
 * section holding that program's data, which is why titles have rules of their own.
 */
#include "common/software/SoftInfo.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace software {
namespace {

class softinfo : public testing::Test {
 protected:
  std::filesystem::path File() const { return dir_.path() / kSoftInfoFile; }
  testsupport::TempDir dir_;
};

TEST_F(softinfo, GoldenBytesOfThreePrograms) {
  SoftInfo info;
  info.scanInstSW = false;
  // JoinVersion puts 0 in place of an empty part, so "5", "", "12" becomes 5.0.12. A program
  // without versions still gets both lines, with nothing after the equals sign.
  info.programs = {{"Word", "WINWORD.EXE", "8.0.0", "9.0.5"},
                   {"Zip", "ZIP.EXE", "", ""},
                   {"Æsj", "AESJ.EXE", JoinVersion("5", "", "12"), JoinVersion("6", "1", "")}};
  std::string error;
  ASSERT_TRUE(WriteSoftInfo(File(), info, &error)) << error;
  // The text is UTF-8 in memory and Windows-1252 in the file, so Æ is the single octet C6.
  EXPECT_EQ(testsupport::ReadFile(File()),
            "[General]\r\nScanInstSW=0\r\nSoftware1=Word\r\nSoftware2=Zip\r\nSoftware3=\xC6sj\r\n"
            "[Word]\r\nProgName=WINWORD.EXE\r\nMinVer=8.0.0\r\nMaxVer=9.0.5\r\n"
            "[Zip]\r\nProgName=ZIP.EXE\r\nMinVer=\r\nMaxVer=\r\n"
            "[\xC6sj]\r\nProgName=AESJ.EXE\r\nMinVer=5.0.12\r\nMaxVer=6.1.0\r\n");
  const SoftInfo back = ReadSoftInfo(File());
  EXPECT_FALSE(back.scanInstSW);
  ASSERT_EQ(back.programs.size(), 3u);
  EXPECT_EQ(back.programs[2].title, "Æsj");
  EXPECT_EQ(back.programs[2].minVer, "5.0.12");
  EXPECT_EQ(back.programs[1].maxVer, "");
}

// Numbering has to be unbroken: with Software2 missing, Software3 is not reached. The optional
// second argument caps the number of programs read; without it the 150 written here come back.
TEST_F(softinfo, ReadingStopsAtAGapAndKeepsTheAgentsLimit) {
  testsupport::WriteFile(File(),
                         "[General]\r\nSoftware1=A\r\nSoftware3=C\r\n[A]\r\nProgName=a.exe\r\n");
  SoftInfo info = ReadSoftInfo(File());
  EXPECT_TRUE(info.scanInstSW);  // missing: on, as the agents read it
  ASSERT_EQ(info.programs.size(), 1u);
  EXPECT_EQ(info.programs[0].progName, "a.exe");

  SoftInfo many;
  for (int i = 1; i <= 150; ++i)
    many.programs.push_back({"P" + std::to_string(i), "p.exe", "", ""});
  ASSERT_TRUE(WriteSoftInfo(File(), many, nullptr));
  EXPECT_EQ(ReadSoftInfo(File()).programs.size(), 150u);
  EXPECT_EQ(ReadSoftInfo(File(), 100).programs.size(), 100u);
  EXPECT_TRUE(ReadSoftInfo(dir_.path() / "none.ini").programs.empty());
}

// The first entry gives the title and the place in the list, and the later one gives the data:
// Acme stays first but now runs new.exe.
TEST_F(softinfo, TitlesEqualWithoutCaseAreOneProgram) {
  SoftInfo info;
  info.programs = {
      {"Acme", "old.exe", "", ""}, {"Zip", "z.exe", "", ""}, {"acme", "new.exe", "", ""}};
  ASSERT_TRUE(WriteSoftInfo(File(), info, nullptr));
  const SoftInfo back = ReadSoftInfo(File());
  ASSERT_EQ(back.programs.size(), 2u);
  EXPECT_EQ(back.programs[0].title, "Acme");
  EXPECT_EQ(back.programs[0].progName, "new.exe");
  EXPECT_EQ(back.programs[1].title, "Zip");
}

// A closing bracket would end the section header early and a line break would split it. The title
// before the refused one is fine, so the old file survives only if the titles are checked before
// writing starts.
TEST_F(softinfo, ARefusedTitleKeepsTheOldFile) {
  testsupport::WriteFile(File(), "[General]\r\nSoftware1=Old\r\n");
  for (const std::string title : {"A]B", "two\nlines", "cr\rhere"}) {
    SCOPED_TRACE(title);
    SoftInfo info;
    info.programs = {{"Fine", "f.exe", "", ""}, {title, "x.exe", "", ""}};
    std::string error;
    EXPECT_FALSE(WriteSoftInfo(File(), info, &error));
    EXPECT_NE(error.find(title), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(File()), "[General]\r\nSoftware1=Old\r\n");
  }
  // A folder that is a file: the write fails and says where.
  std::string error;
  EXPECT_FALSE(WriteSoftInfo(File() / "x.ini", SoftInfo{}, &error));
  EXPECT_NE(error.find("x.ini"), std::string::npos);
}

TEST_F(softinfo, TheSwitchChangesOnlyItsLine) {
  const auto ini = dir_.path() / kAgentIniFile;
  EXPECT_TRUE(ReadSoftInfoSwitch(ini));  // missing file: on
  const std::string before =
      "; agent settings\r\n[Options]\r\nServer=\\\\srv\\share\r\nSoftInfo=1\r\nDebug=0\r\n"
      "[Other]\r\nKey = spaced value \r\n";
  testsupport::WriteFile(ini, before);
  ASSERT_TRUE(WriteSoftInfoSwitch(ini, false));
  std::string expected = before;
  // The 10 is the length of "SoftInfo=1". The rest must stay byte for byte, including the comment,
  // the blanks around "Key = spaced value " and the other section.
  expected.replace(expected.find("SoftInfo=1"), 10, "SoftInfo=0");
  EXPECT_EQ(testsupport::ReadFile(ini), expected);
  EXPECT_FALSE(ReadSoftInfoSwitch(ini));
}

}  // namespace
}  // namespace software
