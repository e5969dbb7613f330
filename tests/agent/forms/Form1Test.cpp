/*
 * Checks that the start window mirrors the part of the agent's state kept for it. ProgressStep
 * changes the value or the text there, and the open window follows through the Changed callback,
 * which is empty again once the window is gone. The tests compare control positions, label texts
 * and single pixels of a grabbed picture, and see the window hide when the software search starts.
 */
#include "agent/forms/Form1.h"

#include <gtest/gtest.h>
#include <QLabel>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "agent/collectors/GetInfo.h"
#include "agent/collectors/SoftInfo.h"
#include "agent/forms/PictureBox.h"
#include "agent/state/AgentState.h"
#include "common/strings/StringTables.h"
#include "tests/support/TestSupport.h"

namespace agentforms {
namespace {

TEST(Form1Geometry, TheWindowsTwips) {
  // Twips at 15 to the pixel: the bar of 3105 by 255 is 207 by 17 pixels, and its left edge at
  // 2280 is pixel 152.
  const Form1Layout l = Form1Geometry();
  EXPECT_EQ(l.client, (ctlhost::TwipsRect{0, 0, 5490, 2745}));
  EXPECT_EQ(l.picture1, (ctlhost::TwipsRect{2280, 1680, 3105, 255}));
  EXPECT_EQ(l.picture2, (ctlhost::TwipsRect{3000, 2040, 2535, 735}));
  EXPECT_EQ(l.label2, (ctlhost::TwipsRect{2280, 1440, 3135, 255}));
}

class Form1Window : public testing::Test {
 protected:
  // The override holds for the whole process and would otherwise reach later tests.
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  testsupport::TempDir dir_;
  agent::AgentState state_;
};

TEST_F(Form1Window, FollowsTheRunsStepsInBothLanguages) {
  state_.ProgramFolder = dir_.path();
  struct Step {
    int value;
    int stringId;
  };
  const Step steps[] = {{0, 124}, {10, 122}, {19, 121}};
  for (auto [language, tag] : {std::pair{strings::Language::kEnglish, "en"},
                               std::pair{strings::Language::kNorwegian, "nb"}}) {
    strings::SetLanguageOverride(language);
    // Starts the progress at 0 again for the second language, which would otherwise begin at 19.
    // It has to come before the window is made, since it also wipes the Changed callback.
    state_.Form1 = {};
    Form1 form(state_);
    EXPECT_EQ(ctlhost::TwipsGeometry(form.Picture1()), Form1Geometry().picture1);
    EXPECT_EQ(form.ProgressBar().Max(), 19);
    EXPECT_EQ(form.ProgressBar().BlockCount(), 17);  // 207 pixels: the worked example's bar
    form.show();
    for (const Step& s : steps) {
      SCOPED_TRACE(s.value);
      while (state_.Form1.ProgressValue < s.value) agent::ProgressStep(state_, 0, agent::kBar);
      // With 0 in place of kBar only the text changes; the value reached by the loop above stays.
      agent::ProgressStep(state_, s.stringId, 0);
      EXPECT_EQ(form.ProgressBar().Value(), s.value);
      EXPECT_EQ(form.Label2()->text().toStdString(),
                strings::LoadResString(strings::kAgent, s.stringId, language));
      const QImage shot = form.grab().toImage();
      // The first block: x 2 to 12 of the bar, filled from value 1 on.
      const QColor first = shot.pixelColor(2280 / 15 + 5, 1680 / 15 + 7);
      EXPECT_EQ(first.rgb(), s.value == 0 ? qRgb(0xFF, 0xFF, 0xFF) : qRgb(0xA0, 0xBF, 0xF5));
      // A filled block is 11 pixels wide, 2 to 12, so column 13 is the gap before the next one and
      // stays white at every value.
      EXPECT_EQ(shot.pixelColor(2280 / 15 + 13, 1680 / 15 + 7).rgb(), qRgb(0xFF, 0xFF, 0xFF));
      // The banner's letters stand whole inside the window, off its right edge.
      int left = shot.width(), right = -1;
      // Finds the outermost columns with dark bluish pixels from the banner's top, pixel row 136,
      // downwards. If none are found, left stays at the picture's width and right at -1, and the
      // check for more than 100 pixels between them fails.
      for (int y = 2040 / 15; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
          const QColor c = shot.pixelColor(x, y);
          if (c.red() < 0x60 && c.blue() > c.red()) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
        }
      }
      EXPECT_GE(left, 3000 / 15);
      // Allows one pixel beyond the margin.
      EXPECT_LE(right, shot.width() - 1 - kBannerMargin + 1);
      EXPECT_GT(right - left, 100);
      const std::string name = "form1-" + std::string(tag) + "-" + std::to_string(s.value) + ".png";
      EXPECT_TRUE(shot.save(QString::fromStdString((testsupport::ArtifactsDir() / name).string())));
    }
  }
  EXPECT_EQ(state_.Form1.Changed, nullptr);  // the closed window no longer follows
}

TEST_F(Form1Window, OutsideTextIsPlain) {
  state_.ProgramFolder = dir_.path();
  Form1 form(state_);
  state_.Form1.Label2 = "<b>disk</b>";
  // The text was put straight into the state and not through ProgressStep, so the window is told
  // to read it. As rich text the tags would vanish and the word turn bold.
  form.Sync();
  EXPECT_EQ(form.Label2()->textFormat(), Qt::PlainText);
  EXPECT_EQ(form.Label2()->text(), QStringLiteral("<b>disk</b>"));
}

// The software inventory hides the shown start window before its disk search.
TEST_F(Form1Window, TheSoftwareSearchHidesIt) {
  state_.ProgramFolder = dir_.path();
  state_.CommandLine = "/TXT:report.txt";  // no question is asked
  // One listed program with a file name to look for, and the scan of installed software off, so
  // that the collector goes on to the disk search.
  testsupport::WriteFile(dir_ / "SOFTINFO.INI",
                         "[General]\r\nScanInstSW=0\r\nSoftware1=Tool\r\n[Tool]\r\n"
                         "ProgName=tool.bin\r\n");
  Form1 form(state_);
  form.show();
  ASSERT_TRUE(form.isVisible());
  agent::CollectSoftware(state_);
  EXPECT_TRUE(state_.Form1.Hidden);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace agentforms
