// The separator keeps its height and widens its lines with the control, in both copies.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "common/ui/zv3DLine.h"
#include "platform/gdi/System.h"

namespace {

using ui::zv3DLine;

// Goes through the single components, so the result does not depend on the byte order of a
// ColorRef.
QRgb Sys(int index) {
  const gdi::ColorRef c = gdi::GetSysColor(index);
  return qRgb(gdi::RValue(c), gdi::GValue(c), gdi::BValue(c));
}

class zv3DLineTest : public testing::TestWithParam<int> {};

TEST_P(zv3DLineTest, HeightAndLinesFollowResizes) {
  QWidget form;
  form.resize(400, 200);
  zv3DLine line(&form, GetParam());
  form.show();
  EXPECT_EQ(line.Line2().y - line.Line1().y, 10);
  for (auto [w, h] : {std::pair{120, 40}, std::pair{333, 1}, std::pair{57, 3}}) {
    line.resize(w, h);
    // At 15 twips a pixel, 50 twips is 3.33 pixels, which becomes 3 whatever height was asked for.
    EXPECT_EQ(line.height(), 3) << w << "x" << h;  // 50 twips
    // Line positions are in twips: a width of 120 pixels gives 1800.
    EXPECT_EQ(line.Line1().x2, w * 15);
    EXPECT_EQ(line.Line2().x2, w * 15);
    const QImage shot = line.grab().toImage();
    ASSERT_EQ(shot.height(), 3);
    // Every column is looked at, so a line that stops short of the right edge after widening fails
    // here.
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(shot.pixel(x, 0), Sys(gdi::kColorAppWorkspace)) << x;
      ASSERT_EQ(shot.pixel(x, 1), Sys(gdi::kColorHighlightText)) << x;
      ASSERT_EQ(shot.pixel(x, 2), Sys(gdi::kColorBtnFace)) << x;
    }
  }
  // Saves a picture for looking at, only when the variable is set; the parameter in the name keeps
  // the two copies apart.
  if (const char* dir = std::getenv("LT_BINARY_DIR")) {
    line.resize(200, 10);
    line.grab().toImage().scaled(200, 30).save(QString::fromStdString(
        std::string(dir) + "/zv3DLine-" + std::to_string(GetParam()) + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, zv3DLineTest,
                         testing::Values(zv3DLine::kManagerLine1, zv3DLine::kUpdaterLine1));

}  // namespace
