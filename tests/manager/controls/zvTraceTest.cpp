#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include <string>

#include "common/strings/StringTables.h"
#include "manager/controls/zvTrace.h"
#include "tests/support/TestSupport.h"

namespace {

using manager::zvTrace;

constexpr std::uint32_t kGrid = 0x006600;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kRed = 0xFF0000;

// A shown trace of the given size in twips; its chart area is (w - 1550) / 15 by (h - 300) / 15.
struct Trace {
  explicit Trace(int w = 3585, int h = 2760) {
    trace.resize(w / 15, h / 15);
    trace.show();
  }
  ~Trace() { strings::SetLanguageOverride(std::nullopt); }
  std::uint32_t Pixel(int x, int y) const {
    return trace.picTrace()->BackImage().pixel(x, y) & 0xFFFFFF;
  }
  int W() const { return trace.picTrace()->width(); }
  int H() const { return trace.picTrace()->height(); }
  void Ticks(int n, double v) {
    trace.SetValue(v);
    for (int i = 0; i < n; ++i) trace.Tick();
  }
  std::string Text(QLabel* l) const { return l->text().toStdString(); }
  // The highest and lowest values of the status strip, "max/min".
  std::string MaxMin() const { return Text(trace.lblStatus(1)) + "/" + Text(trace.lblStatus(3)); }
  zvTrace trace;
};

std::uint32_t Rgb(gdi::ColorRef c) {
  return (gdi::RValue(c) << 16) | (gdi::GValue(c) << 8) | gdi::BValue(c);
}

TEST(draw, ColourRuleRisingFallingAndNone) {
  struct Case {
    double w, e, v;
    std::uint32_t colour;
  } cases[] = {
      {75, 85, 75, kGreen}, {75, 85, 75.1, kYellow}, {75, 85, 85, kYellow},   {75, 85, 85.1, kRed},
      {20, 10, 5, kRed},    {20, 10, 10, kYellow},   {20, 10, 19.9, kYellow}, {20, 10, 20, kGreen},
      {0, 0, 500, kGreen},  {50, 50, 500, kGreen},   {50, 50, -5, kGreen},    {0, 85, 90, kRed},
      {0, 85, 0, kGreen},   {20, 0, 19, kYellow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rgb(zvTrace::SampleColor(c.v, c.w, c.e)), c.colour)
        << c.w << "/" << c.e << " " << c.v;
}

TEST(draw, SampleRowRoundsHalvesToEven) {
  struct Case {
    double v, scale;
    int top, bottom, y;
  } cases[] = {
      {0, 100, 0, 100, 100},   {100, 100, 0, 100, 0},   {50, 100, 0, 5, 2},
      {10, 100, 0, 5, 4},      {70, 100, 0, 5, 2},      {30, 100, 0, 5, 4},
      {100.4, 100, 0, 100, 0}, {150, 100, 0, 100, -50}, {-10, 100, 0, 100, 110},
  };
  for (const auto& c : cases) {
    int y = -999;
    ASSERT_TRUE(zvTrace::SampleY(c.v, c.scale, c.top, c.bottom, &y));
    EXPECT_EQ(y, c.y) << c.v;
  }
  int y = 0;
  EXPECT_FALSE(zvTrace::SampleY(-1e12, 100, 0, 100, &y));
}

TEST(draw, GridScrollsOnePixelATickAndRowsFromTheBottom) {
  Trace t;
  ASSERT_EQ(t.W(), (3585 - 1550) / 15 + 1);  // 2035 twips round to 136 pixels
  ASSERT_EQ(t.H(), (2760 - 300) / 15);
  t.trace.SetMax(100);
  t.Ticks(5, 100);  // the trace runs along the top row, clear of the grid's test rows
  EXPECT_EQ(t.trace.GridPhase(), 5);
  const int y = 5;  // neither a grid row nor the trace
  for (int x = 0; x < t.W() - 6; ++x) {
    const bool line = (x + 5) % 12 == 0;
    ASSERT_EQ(t.Pixel(x, y), line ? kGrid : 0u) << x;
  }
  for (int row = 1; row < t.H(); ++row) {
    const bool line = (t.H() - row) % 12 == 0;
    ASSERT_EQ(t.Pixel(1, row), line ? kGrid : 0u) << row;
  }
  t.Ticks(7, 100);
  EXPECT_EQ(t.trace.GridPhase(), 0);
  EXPECT_EQ(t.Pixel(0, y), kGrid);
  EXPECT_EQ(t.Pixel(12, y), kGrid);
}

TEST(draw, NewestSampleAtTheRightEdgeAndSegmentsByTheOlderSample) {
  Trace t;
  t.trace.SetValueWarning(75);
  t.trace.SetValueError(85);
  t.trace.SetMax(100);
  const int w = t.W(), h = t.H();
  int y50 = 0, y80 = 0, y90 = 0;
  zvTrace::SampleY(50, 100, 0, h, &y50);
  zvTrace::SampleY(80, 100, 0, h, &y80);
  zvTrace::SampleY(90, 100, 0, h, &y90);
  t.Ticks(10, 90);
  t.Ticks(10, 50);
  t.Ticks(1, 80);
  // Column w - k shows sample k ticks older, in that sample's colour.
  EXPECT_EQ(t.Pixel(w - 5, y50), kGreen);
  EXPECT_EQ(t.Pixel(w - 15, y90), kRed);
  // The newest (80) lies at (w, y80): the first segment climbs from there in the older
  // sample's colour, nothing above it.
  bool seen = false;
  for (int row = 0; row < h; ++row) {
    if (t.Pixel(w - 1, row) == kGreen) {
      seen = true;
      EXPECT_GE(row, y80);
      EXPECT_LE(row, y50);
    }
  }
  EXPECT_TRUE(seen);
  // Nothing left of the oldest sample drawn.
  EXPECT_NE(t.Pixel(w - 22, y90), kRed);
}

TEST(draw, FirstTickAfterClearIsOneSegmentDownToZero) {
  Trace t;
  t.Ticks(30, 60);
  t.trace.Clear();
  t.trace.Running(true);
  EXPECT_TRUE(t.trace.IsRunning());
  t.trace.Tick();
  t.trace.Running(false);
  const int w = t.W(), h = t.H();
  int green = 0;
  for (int x = 0; x < w; ++x)
    for (int row = 0; row < h; ++row)
      if (t.Pixel(x, row) == kGreen) {
        ++green;
        EXPECT_EQ(x, w - 1);
      }
  EXPECT_GT(green, 0);
}

TEST(draw, NeverMoreSegmentsThanTheAreaIsWideAndNoObjectsLeak) {
  Trace t;
  const auto live = gdi::LiveObjectCount();
  t.Ticks(t.W() + 40, 50);
  EXPECT_EQ(gdi::LiveObjectCount(), live);
  int y = 0;
  zvTrace::SampleY(50, 100, 0, t.H(), &y);
  // The last segment ends on the left edge, which it leaves out.
  EXPECT_EQ(t.Pixel(1, y), kGreen);
  EXPECT_NE(t.Pixel(0, y), kGreen);
}

TEST(ring, WrapsWithoutAGapAndTheWalkBackRepeats) {
  Trace t;
  for (int i = 1; i <= 2049; ++i) t.Ticks(1, i);
  EXPECT_EQ(t.trace.SampleAt(0), 2049);
  for (int k : {1, 2, 1000, 2047}) EXPECT_EQ(t.trace.SampleAt(k), 2049 - k) << k;
  // 2049 overwrote slot 1's neighbour, the oldest; further back the ring repeats.
  EXPECT_EQ(t.trace.SampleAt(2048), 2049);
  EXPECT_EQ(t.trace.SampleAt(2049), 2048);
}

TEST(ring, AnAreaWiderThanTheRingRepeatsSamplesFurtherLeft) {
  Trace t(3585, 2760);
  t.trace.SetValueWarning(75);
  t.trace.SetValueError(85);
  t.trace.SetMax(100);
  t.Ticks(60, 90);    // red, older than the ring holds
  t.Ticks(2048, 50);  // green: the whole ring
  // 2 200 pixels of chart.
  t.trace.resize((2200 * 15 + 1550) / 15, t.trace.height());
  ASSERT_EQ(t.W(), 2200);
  t.Ticks(1, 50);
  int y = 0;
  zvTrace::SampleY(50, 100, 0, t.H(), &y);
  // 2 109 samples drawn: the 60 red ones lie beyond the ring and show as its green.
  for (int x : {2199, 1000, 151, 100, 92}) EXPECT_EQ(t.Pixel(x, y), kGreen) << x;
  EXPECT_NE(t.Pixel(80, y), kGreen);
}

TEST(scale, RaisedToTheRoundedReadingOnly) {
  Trace t;
  t.trace.SetValueType("%");
  EXPECT_EQ(t.Text(t.trace.Label1(0)), "0 %");
  EXPECT_EQ(t.Text(t.trace.Label1(1)), "0 %");
  EXPECT_EQ(t.Text(t.trace.Label1(3)), "%");
  // Max 0 scales to 100.
  t.Ticks(1, 50);
  int y = 0;
  zvTrace::SampleY(50, 100, 0, t.H(), &y);
  EXPECT_EQ(t.trace.Max(), 0);
  t.Ticks(2, 50);
  EXPECT_EQ(t.Pixel(t.W() - 2, y), kGreen);

  t.trace.SetMax(100);
  EXPECT_EQ(t.Text(t.trace.Label1(1)), "100 %");
  t.Ticks(1, 100.4);
  EXPECT_EQ(t.trace.Max(), 100);
  t.trace.SetValue(139.6);
  EXPECT_EQ(t.trace.Max(), 100);  // only the tick raises it
  t.trace.Tick();
  EXPECT_EQ(t.trace.Max(), 140);
  EXPECT_EQ(t.Text(t.trace.Label1(1)), "140 %");
  EXPECT_EQ(t.Text(t.trace.Label1(0)), "0 %");
  t.Ticks(1, 20);
  EXPECT_EQ(t.trace.Max(), 140);  // never lowered by a tick
  // Too large for the scale's integer: left as it was.
  t.Ticks(1, 1e12);
  EXPECT_EQ(t.trace.Max(), 140);
  t.trace.Clear();
  EXPECT_EQ(t.trace.Max(), 0);
  EXPECT_EQ(t.Text(t.trace.Label1(1)), "0 %");
  EXPECT_EQ(t.Text(t.trace.Label1(3)), "");
}

// The scale's labels draw Arial in pixels of 96 dpi (8.25 points are 11, 14.25 are 19), so the
// reading "100" keeps to its box of 855 twips on a screen of any dots per inch.
TEST(labels, FontsInPixelsOfNinetySixDpiAndTheReadingFitsItsBox) {
  Trace t;
  t.Ticks(4, 100);
  const int pixels[] = {11, 11, 19, 11};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.trace.Label1(i)->font().pixelSize(), pixels[i]) << i;
    const QFontMetrics m(t.trace.Label1(i)->font());
    EXPECT_LE(m.horizontalAdvance(t.trace.Label1(i)->text()), t.trace.Label1(i)->width())
        << i << " " << t.Text(t.trace.Label1(i));
  }
  EXPECT_EQ(t.Text(t.trace.Label1(2)), "100");
}

TEST(labels, MinMaxEmptyTillTheFourthTickThenFollowReadings) {
  Trace t;
  for (int i = 0; i < 3; ++i) {
    t.trace.SetValue(10 + i);
    t.trace.Tick();
    t.trace.SetValue(10 + i);
    EXPECT_EQ(t.MaxMin(), "/");
  }
  t.trace.Tick();
  t.trace.SetValue(5);
  EXPECT_EQ(t.MaxMin(), "5/5");
  t.trace.SetValue(7.5);
  t.trace.SetValue(3);
  t.trace.SetValue(4);
  EXPECT_EQ(t.MaxMin(), "7.5/3");
  EXPECT_EQ(t.Text(t.trace.lblStatus(0)), "Max:");
  EXPECT_EQ(t.Text(t.trace.lblStatus(2)), "Min:");
  t.trace.Clear();
  t.trace.SetValue(9);
  EXPECT_EQ(t.MaxMin(), "/");
  EXPECT_EQ(t.Text(t.trace.Label1(2)), "9");
}

TEST(labels, NorwegianNumbersWrittenAndReadBack) {
  Trace t;
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  t.Ticks(4, 0);
  t.trace.SetValue(1.5);
  t.trace.SetValue(1.25);
  t.trace.SetValue(1.75);
  EXPECT_EQ(t.MaxMin(), "1,75/1,25");
  EXPECT_EQ(t.Text(t.trace.Label1(2)), "1,75");
  t.trace.SetValueType("%");
  t.trace.SetMax(100);
  EXPECT_EQ(t.Text(t.trace.Label1(1)), "100 %");
}

TEST(labels, ValueTextTakesTheColourSetBeforeTheWrite) {
  Trace t;
  auto colour = [&] {
    return t.trace.Label1(2)->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
  };
  t.trace.SetValue(1);
  EXPECT_EQ(colour(), 0u);  // never set: black
  t.trace.SetTextValueColor(gdi::Rgb(255, 0, 0));
  EXPECT_EQ(colour(), 0u);
  t.trace.SetValue(2);
  EXPECT_EQ(colour(), 0xFF0000u);
  t.trace.SetCustomAttribute(QVariant(QString("PC01")));
  EXPECT_EQ(t.trace.CustomAttribute().toString(), "PC01");
}

TEST(layout, ResizeRulePlacesAreaLabelsAndRules) {
  Trace t(6000, 3000);
  using ctlhost::TwipsGeometry;
  EXPECT_EQ(TwipsGeometry(t.trace.picTrace()), (ctlhost::TwipsRect{600, 0, 4450, 2700}));
  EXPECT_EQ(TwipsGeometry(t.trace.Label1(0)), (ctlhost::TwipsRect{0, 2445, 495, 255}));
  EXPECT_EQ(TwipsGeometry(t.trace.Label1(2)), (ctlhost::TwipsRect{5145, 120, 855, 495}));
  EXPECT_EQ(TwipsGeometry(t.trace.Label1(3)), (ctlhost::TwipsRect{5145, 600, 855, 255}));
  EXPECT_EQ(TwipsGeometry(t.trace.picStatus()), (ctlhost::TwipsRect{0, 2700, 6000, 300}));
  const QImage& own = t.trace.BackImage();
  EXPECT_EQ(own.pixel(39, 5) & 0xFFFFFF, kYellow);
  EXPECT_EQ(own.pixel((6000 - 950) / 15, 5) & 0xFFFFFF, kYellow);
  EXPECT_EQ(own.pixel(20, 5) & 0xFFFFFF, 0u);
  // Narrower than the margins: the area keeps its size, the labels still move.
  t.trace.resize(1200 / 15, 3000 / 15);
  EXPECT_EQ(TwipsGeometry(t.trace.picTrace()).width, 4450);
  EXPECT_EQ(TwipsGeometry(t.trace.Label1(2)).left, 1200 - 855);
}

TEST(screen, OffscreenShot) {
  Trace t(6000, 2760);
  t.trace.SetValueType("%");
  t.trace.SetMax(100);
  t.trace.SetValueWarning(75);
  t.trace.SetValueError(85);
  t.trace.SetTextValueColor(gdi::Rgb(0, 255, 0));
  for (int i = 0; i < 120; ++i) t.Ticks(1, 50 + 45 * ((i / 20) % 2) * ((i % 7) / 6.0) + (i % 20));
  t.trace.SetValue(72);
  const QImage shot = t.trace.grab().toImage();
  ASSERT_TRUE(
      shot.save(QString::fromStdString((testsupport::ArtifactsDir() / "zvtrace.png").string())));
  EXPECT_EQ(shot.pixel(39, 3) & 0xFFFFFF, kYellow);
  EXPECT_EQ(shot.pixel(45, 3) & 0xFFFFFF, 0u);
}

}  // namespace
