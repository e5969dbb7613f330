#include "agent/forms/CProgressBar.h"

#include <gtest/gtest.h>
#include <QLabel>

#include <cstdlib>
#include <filesystem>

#include "agent/forms/PictureBox.h"
#include "tests/support/TestSupport.h"

namespace agentforms {
namespace {

constexpr std::uint32_t kFore = 0x00800000;  // navy, 0x00BBGGRR
constexpr std::uint32_t kBack = 0x00C0C0C0;
const QRgb kForeRgb = qRgb(0x00, 0x00, 0x80);
const QRgb kBackRgb = qRgb(0xC0, 0xC0, 0xC0);

// A picture box whose inner area is width × height pixels.
struct Fixture {
  explicit Fixture(int width = 207, int height = 17) {
    box.SetBorderStyle(1);
    box.resize(width + 4, height + 4);  // the sunken frame's two pixels a side
    EXPECT_FALSE(bar.SetForeColor(kFore));
    EXPECT_FALSE(bar.SetBackColor(kBack));
    EXPECT_FALSE(bar.SetCanvas(&box));
    EXPECT_FALSE(bar.SetMax(19));
  }
  QRgb At(int x, int y) { return box.Surface()->BackImage().pixel(x, y) | 0xFF000000u; }
  // The colours of one row, as "F" (fore), "." (back) and "?" (other).
  std::string Row(int y) {
    std::string out;
    for (int x = 0; x < box.Surface()->BackImage().width(); ++x) {
      const QRgb c = At(x, y);
      out += c == kForeRgb ? 'F' : c == kBackRgb ? '.' : '?';
    }
    return out;
  }
  PictureBox box;
  CProgressBar bar;
};

std::string Expected(int width, int blocks, int filled) {
  std::string row(width, '.');
  for (int k = 1; k <= blocks; ++k) {
    const int x = 2 + 12 * (k - 1);
    const int w = k <= filled ? 11 : 9;
    for (int i = x; i < x + w && i < width; ++i) row[i] = k <= filled ? 'F' : '.';
  }
  return row;
}

TEST(CProgressBar, TheWorkedExample) {
  Fixture f;
  EXPECT_EQ(f.bar.BlockHeight(), 13);
  EXPECT_EQ(f.bar.BlockWidth(), 9);
  EXPECT_EQ(f.bar.BlockCount(), 17);
  EXPECT_EQ(f.box.WidthTwips(), 211 * 15);  // 17 blocks need the 207 pixels it has
  ASSERT_FALSE(f.bar.SetValue(10));

  const std::string row = f.Row(7);
  ASSERT_EQ(row.size(), 207u);
  EXPECT_EQ(row.substr(2, 11), std::string(11, 'F'));   // block 1: x 2 to 12
  EXPECT_EQ(row[13], '.');                              // one column between filled blocks
  EXPECT_EQ(row.substr(98, 11), std::string(11, 'F'));  // block 9
  EXPECT_EQ(row.find_last_of('F'), 108u);
  EXPECT_EQ(std::count(row.begin(), row.end(), 'F'), 9 * 11);
  EXPECT_EQ(std::count(row.begin(), row.end(), '?'), 0);
  // Blocks only from y 2 to 13; the margin rows stay background.
  for (int y : {0, 1, 14, 15, 16}) EXPECT_EQ(f.Row(y), std::string(207, '.')) << y;
  for (int y = 2; y <= 13; ++y) EXPECT_EQ(f.Row(y), row) << y;

  // Over a canvas painted green the empty blocks show where they lie: three columns apart.
  f.box.FillBox(0, 0, 207, 17, 0x0000FF00);
  ASSERT_FALSE(f.bar.Refresh());
  const std::string empties = f.Row(7);
  EXPECT_EQ(empties.substr(110, 9), std::string(9, '.'));
  EXPECT_EQ(empties.substr(119, 3), "???");
  EXPECT_EQ(empties.substr(122, 9), std::string(9, '.'));
}

TEST(CProgressBar, ValuesAcrossTheRange) {
  struct Case {
    std::int32_t set, stored;
    int filled;
  };
  // Rising values: a value set draws over the bar without clearing it.
  const Case cases[] = {{-3, 0, 0}, {0, 0, 0}, {1, 1, 1}, {10, 10, 9}, {19, 19, 17}, {25, 19, 17}};
  Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_FALSE(f.bar.SetValue(c.set));
    EXPECT_EQ(f.bar.Value(), c.stored);
    EXPECT_EQ(f.Row(7), Expected(207, 17, c.filled));
  }
  // Falling back leaves the filled blocks' wider edges until a clearing refresh.
  ASSERT_FALSE(f.bar.SetValue(0));
  EXPECT_EQ(f.Row(7).substr(11, 2), "FF");
  ASSERT_FALSE(f.bar.Refresh(true));
  EXPECT_EQ(f.Row(7), Expected(207, 17, 0));
}

TEST(CProgressBar, ResizeExFitsTheWidthToWholeBlocks) {
  struct Case {
    int inner, blocks, fitted;
  };
  // 200: 17 blocks would need 207, 16 need 195 and lie closer.
  const Case cases[] = {{207, 17, 207}, {200, 16, 195}, {203, 17, 207}, {60, 5, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    Fixture f(c.inner);
    EXPECT_EQ(f.bar.BlockCount(), c.blocks);
    EXPECT_EQ(f.box.WidthTwips(), (c.fitted + 4) * 15);
    EXPECT_EQ(f.box.ScaleWidth(), c.fitted);
  }
}

TEST(CProgressBar, RefusalsCarryNumberSourceAndText) {
  Fixture f;
  const com::Error min = f.bar.SetMin(19);
  EXPECT_EQ(min.Number, static_cast<long>(static_cast<std::int32_t>(0x80040002u)));
  EXPECT_EQ(min.Source, "CProgressBar.Min");
  EXPECT_EQ(min.Description, "Min property must be less than Max.");
  const com::Error max = f.bar.SetMax(0);
  EXPECT_EQ(max.Number, static_cast<long>(static_cast<std::int32_t>(0x80040003u)));
  EXPECT_EQ(max.Source, "CProgressBar.Max");
  EXPECT_EQ(max.Description, "Max property must be greater than Min.");
  EXPECT_EQ(f.bar.Min(), 0);
  EXPECT_EQ(f.bar.Max(), 19);

  QLabel label;
  const com::Error canvas = f.bar.SetCanvas(&label);
  EXPECT_EQ(canvas.Number, static_cast<long>(static_cast<std::int32_t>(0x80040001u)));
  EXPECT_EQ(canvas.Source, "CProgressBar.Canvas");
  EXPECT_EQ(canvas.Description, "Canvas property must be of type PictureBox.");
  EXPECT_EQ(f.bar.Canvas(), &f.box);

  CProgressBar unbound;
  EXPECT_TRUE(unbound.SetCanvas(nullptr));
  EXPECT_EQ(unbound.Canvas(), nullptr);
  EXPECT_FALSE(unbound.SetValue(50));  // stored, nothing drawn
  EXPECT_EQ(unbound.Value(), 50);
  // Without a canvas there is nothing to measure: both resizes store and draw nothing.
  EXPECT_FALSE(unbound.Resize());
  EXPECT_FALSE(unbound.ResizeEx());
  EXPECT_EQ(unbound.BlockCount(), 0);
}

TEST(CProgressBar, ALowerMaximumKeepsTheValue) {
  Fixture f;
  ASSERT_FALSE(f.bar.SetValue(19));
  ASSERT_FALSE(f.bar.SetMax(10));
  EXPECT_EQ(f.bar.Value(), 19);
  EXPECT_EQ(f.Row(7), Expected(207, 32, 32));  // 19 / 10 × 17 blocks; the surplus is cut off
}

TEST(CProgressBar, RefreshClearsOnlyWhenAsked) {
  Fixture f;
  f.box.FillBox(13, 0, 14, 1, 0x0000FF00);
  ASSERT_FALSE(f.bar.Refresh());
  EXPECT_EQ(f.At(13, 0), qRgb(0, 0xFF, 0));
  ASSERT_FALSE(f.bar.Refresh(true));
  EXPECT_EQ(f.At(13, 0), kBackRgb);
}

TEST(CProgressBar, BlockArithmeticOverflows) {
  PictureBox box;
  box.resize(40004, 21);  // 3334 blocks need more than 16 bits of pixels
  CProgressBar bar;
  EXPECT_EQ(bar.SetCanvas(&box).Number, com::kErrOverflow);
}

TEST(CProgressBar, Screenshot) {
  Fixture f;
  f.box.show();
  ASSERT_FALSE(f.bar.SetValue(10));
  const std::filesystem::path dir = testsupport::ArtifactsDir();
  const QImage shot = f.box.grab().toImage().scaled(211 * 3, 21 * 3);
  ASSERT_TRUE(shot.save(QString::fromStdString((dir / "progressbar-10-of-19.png").string())));
  EXPECT_EQ(f.box.grab().toImage().pixelColor(2 + 2 + 5, 2 + 7).rgb(), kForeRgb);
}

}  // namespace
}  // namespace agentforms
