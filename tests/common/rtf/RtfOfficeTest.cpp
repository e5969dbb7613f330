// Our reading against the office suite's: the plain text it exports from the same files, and
// the RTF it writes from ours read back with the same runs.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/rtf/RtfReader.h"
#include "common/rtf/RtfWriter.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A reader error is recorded as a failure but does not stop the test: whatever was read is still
// returned, so the comparisons that follow also show what text was lost.
rtf::Document Read(const std::string& text) {
  rtf::RtfReader reader;
  rtf::Document doc = reader.read(text);
  EXPECT_FALSE(reader.hasError()) << reader.errorString();
  return doc;
}

// Neighbouring runs here differ in format, so a correct round trip cannot merge them and the run
// counts stay comparable. Sizes are in half points, so 17 is 8.5 points, and a color of -1 means
// the run has none.
rtf::Document Generated() {
  rtf::Document doc;
  auto run = [](std::string text, std::string font, int hp, bool b, bool i, bool u, int color) {
    rtf::Run r;
    r.text = std::move(text);
    r.format.font = std::move(font);
    r.format.halfPoints = hp;
    r.format.bold = b;
    r.format.italic = i;
    r.format.underline = u;
    r.format.hasColor = color >= 0;
    r.format.color = color >= 0 ? color : 0;
    return r;
  };
  // The literal with "d" is split because a hex escape takes every hex digit after it: "\xB8d"
  // would be read as one oversized character.
  doc.paragraphs.push_back({{run("Bl\xC3\xA5 ", "Arial", 20, false, false, false, -1),
                             run("fet", "Arial", 20, true, false, false, -1),
                             run(" og ", "Arial", 20, false, false, false, -1),
                             run("r\xC3\xB8"
                                 "d",
                                 "Arial", 28, false, true, false, 0xFF0000)}});
  doc.paragraphs.push_back(
      {{run("\xE2\x82\xAC 12 \xE2\x88\x9A", "Courier New", 17, false, false, true, 0x008000)}});
  doc.paragraphs.push_back({{run("slutt", "Arial", 24, false, false, false, -1)}});
  return doc;
}

struct Office {
  testsupport::TempDir dir;
  bool ran = false;

  // Converts every .rtf of in/ to txt/ and rtf/ in two parallel runs of private profiles.
  void Convert() {
    const std::string base = dir.path().string();
    // The filter is quoted for its spaces and parentheses, while the *.rtf pattern stays bare so
    // that the shell expands it. Each run gets its own profile, since two office processes cannot
    // share one at the same time.
    auto cmd = [&base](const std::string& filter, const std::string& out, const char* profile) {
      return "soffice -env:UserInstallation=file://" + base + "/" + profile +
             " --headless --convert-to '" + filter + "' --outdir " + base + "/" + out + " " + base +
             "/in/*.rtf >/dev/null 2>&1";
    };
    int status = 0;
    // The first conversion runs in the background and the second in the foreground. The final wait
    // keeps the shell from returning before both have ended, so the outputs can be read straight
    // afterwards.
    testsupport::RunCommand("(" + cmd("txt:Text (encoded):UTF8,LF", "txt", "p1") + ") & " +
                                cmd("rtf", "rtf", "p2") + "; wait",
                            &status);
    ran = true;
  }
};

TEST(RtfOffice, PlainTextAndRunsAgreeWithTheOfficeSuite) {
  if (testsupport::RunCommand("command -v soffice").empty()) GTEST_SKIP() << "no soffice";
  Office office;
  fs::create_directories(office.dir / "in");
  const fs::path fixtures = testsupport::SourceDir() / "tests/common/rtf/fixtures";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fixtures)) {
    // The stem ties the three folders together: in/a.rtf is compared with txt/a.txt.
    fs::copy_file(e.path(), office.dir.path() / "in" / e.path().filename());
    names.push_back(e.path().stem().string());
  }
  const rtf::Document generated = Generated();
  testsupport::WriteFile(office.dir / "in/generated.rtf", rtf::WriteRtf(generated));
  names.push_back("generated");
  office.Convert();

  for (const auto& name : names) {
    const std::string ours =
        Read(testsupport::ReadFile(office.dir / ("in/" + name + ".rtf"))).PlainText();
    std::string theirs = testsupport::ReadFile(office.dir / ("txt/" + name + ".txt"));
    // A byte order mark at the very start of the exported text is dropped; ours has none.
    if (theirs.rfind("\xEF\xBB\xBF", 0) == 0) theirs.erase(0, 3);
    EXPECT_EQ(ours, theirs) << name;
  }

  // The suite's RTF of our document keeps text and every run's format (its own tables and
  // extra words aside).
  rtf::Document back = Read(testsupport::ReadFile(office.dir / "rtf/generated.rtf"));
  ASSERT_EQ(back.paragraphs.size(), generated.paragraphs.size());
  for (std::size_t p = 0; p < generated.paragraphs.size(); ++p) {
    const auto& want = generated.paragraphs[p].runs;
    const auto& got = back.paragraphs[p].runs;
    // The counts must agree before the loop indexes both lists, so this check ends the test on a
    // mismatch.
    ASSERT_EQ(got.size(), want.size()) << "paragraph " << p;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].text, want[i].text);
      EXPECT_EQ(got[i].format, want[i].format) << got[i].text;
    }
  }
}

}  // namespace
