/*
 * Drives the AnimatedChart control and checks it by what it draws, returns and raises. Tests build
 * a Chart, whose Fill sets theme, items and maximum and runs the first tick, because drawings
 * before that still animate; then they read pixels of BackImage or the recorded events and menus.
 * Positions come in twips, 15 to a pixel: the default chart has its plot in columns 55 to 505 and
 * rows 50 to 300, and two bars start at columns 57 and 282. Setters return a com::Error that is
 * false on success, so EXPECT_FALSE around one means that it worked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <string>
#include <vector>

#include "common/strings/StringTables.h"
#include "platform/ctlhost/PropertyBag.h"
#include "uicontrols/AnimatedChart.h"

namespace {

using com::DispKind;
using ctlhost::TwipsGeometry;
using gdi::FromHex;
using zv::AnimatedChart;
using zv::ChartItem;

// A chart of 560 x 355 pixels with the manager's margins (50, 55, 55, 55 px), frames without
// waiting, and the events it raised written down in order.
struct Chart {
  // The form is the control's Qt parent and deletes it, so there is no delete here. The form's own
  // size is the same in pixels: 8400 / 15 = 560 and 5325 / 15 = 355.
  explicit Chart(int widthTwips = 8400, int heightTwips = 5325) {
    chart = new AnimatedChart(&form);
    chart->InitProperties();
    chart->FrameDelayMs = 0;
    ctlhost::SetTwipsGeometry(chart, {0, 0, widthTwips, heightTwips});
    // XAxisDescription is an item's third field, so the items of Fill appear in the record as S1,
    // S2 and so on.
    chart->ItemClick = [this](ChartItem& item) {
      events.push_back("ItemClick " + item.XAxisDescription);
    };
    chart->MouseDown = [this](std::int16_t& b, std::int16_t&, float&, float&) {
      events.push_back("MouseDown " + std::to_string(b));
    };
    chart->PopupMenu = [this](QMenu* menu) { menus.push_back(menu); };
    form.resize(widthTwips / 15, heightTwips / 15);
    form.show();
  }
  // Sky, MaxY 100, the given values as items "1", "2", ..., bar colours loaded and the first
  // animation over.
  void Fill(const std::vector<double>& values, bool selectable = true) {
    EXPECT_FALSE(chart->SetActiveTheme(AnimatedChart::ThemeSky));
    EXPECT_FALSE(chart->SetSelectable(selectable));
    // An empty list adds nothing, yet theme and maximum are still set and the animation is played,
    // for tests that have added their own items before.
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      chart->AddItem({n, "System " + n, "S" + n, values[i]});
    }
    EXPECT_FALSE(chart->SetMaxY(100));
    // The first tick plays the growing animation to its end, so later drawings show finished bars
    // at once. Events raised by the set-up are then dropped.
    chart->StartTick();
    events.clear();
  }
  // pixel() returns the alpha value in the top byte; the mask drops it so that results compare
  // with plain #RRGGBB numbers.
  std::uint32_t Pixel(int x, int y) const { return chart->BackImage().pixel(x, y) & 0xFFFFFF; }
  QWidget form;
  AnimatedChart* chart;
  std::vector<std::string> events;
  std::vector<QMenu*> menus;
};

// #RRGGBB of a colour value, as images hold it.
std::uint32_t Rgb(gdi::ColorRef c) {
  // Puts red highest: red 0x12, green 0x34 and blue 0x56 give 0x123456, which compares with what
  // Pixel returns.
  return (gdi::RValue(c) << 16) | (gdi::GValue(c) << 8) | gdi::BValue(c);
}

// Every channel of c lies between those of the two #RRGGBB colours.
bool Between(std::uint32_t c, std::uint32_t a, std::uint32_t b) {
  // The ends count as inside, and the two colours may come in either order. 0xE3EFFF and 0xC9E0FF
  // allow red C9 to E3, green E0 to EF and blue FF alone, so a gradient can be checked without
  // knowing its exact steps.
  for (int shift : {16, 8, 0}) {
    const int v = (c >> shift) & 0xFF, x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    if (v < std::min(x, y) || v > std::max(x, y)) return false;
  }
  return true;
}

// --- Properties and persistence ---

TEST(chart_props, AllKeysWrittenInOrderWithTheirTypes) {
  Chart c;
  ctlhost::PropertyBag bag;
  c.chart->WriteProperties(bag);
  using T = com::Value::Type;
  // The order matters: the loop below compares position by position, not as a set.
  const std::vector<std::pair<std::string, T>> expected = {
      {"uTopMargin", T::kDouble},      {"uBottomMargin", T::kDouble},
      {"uLeftMargin", T::kDouble},     {"uRightMargin", T::kDouble},
      {"uContentBorder", T::kBool},    {"uSelectable", T::kBool},
      {"uHotTracking", T::kBool},      {"uSelectedColumn", T::kDouble},
      {"uChartTitle", T::kString},     {"uChartSubTitle", T::kString},
      {"uDisplayXAxis", T::kBool},     {"uDisplayYAxis", T::kBool},
      {"uColorBars", T::kBool},        {"uIntersectMajor", T::kDouble},
      {"uIntersectMinor", T::kDouble}, {"uMaxYValue", T::kDouble},
      {"uDisplayDescript", T::kBool},  {"uYAxisLabel", T::kString},
      {"uXAxisLabel", T::kString},     {"BackColor", T::kLong},
      {"ForeColor", T::kLong},         {"ActiveTheme", T::kLong},
  };
  const std::vector<std::string> keys = bag.Keys();
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i], expected[i].first);
    EXPECT_EQ(bag.ReadProperty(keys[i]).type(), expected[i].second) << keys[i];
  }
  // Default values are written too, and read back as they were.
  EXPECT_DOUBLE_EQ(bag.ReadProperty("uTopMargin").ToDouble(), 750);
  EXPECT_EQ(bag.ReadProperty("uChartSubTitle").ToString(), "Animated Chart");
  QWidget form;
  // This chart gets no InitProperties, so what it holds comes from the load: 750 and 825 twips
  // return as 50 and 55 pixels.
  AnimatedChart loaded(&form);
  loaded.ReadProperties(bag);
  EXPECT_DOUBLE_EQ(loaded.MarginTop(), 50);
  EXPECT_DOUBLE_EQ(loaded.MarginRight(), 55);
  EXPECT_EQ(loaded.SelectedColumn(), -1);
  EXPECT_DOUBLE_EQ(loaded.MaxY(), 100);
  EXPECT_EQ(loaded.ForeColor(), 0xFFFFFFu);
}

TEST(chart_props, KeysFoundWithoutCaseAndAxisDefaultsOnLoad) {
  ctlhost::PropertyBag bag;
  bag.WriteProperty("uyaxislabel", com::Value("Units"));
  bag.WriteProperty("udisplayxaxis", com::Value(false));
  bag.WriteProperty("uDisplayYAxis", com::Value(true));
  bag.WriteProperty("uMaxYValue", com::Value("not a number"));
  QWidget form;
  AnimatedChart a(&form);
  a.ReadProperties(bag);
  EXPECT_EQ(a.AxisLabelY(), "Units");
  EXPECT_FALSE(a.DisplayXAxis());
  EXPECT_TRUE(a.DisplayYAxis());
  // An unreadable value leaves the property as it was; reading goes on.
  EXPECT_DOUBLE_EQ(a.MaxY(), 0);
  // A bag with one key shows what ReadProperties puts in for missing ones: no X axis, a gridline
  // step of 10 and the control's name as the title.
  ctlhost::PropertyBag onlyY;
  onlyY.WriteProperty("uDisplayYAxis", com::Value(true));
  AnimatedChart b(&form);
  b.ambient().DisplayName = "ActiveChart1";  // the title is the control's name, not this
  b.ReadProperties(onlyY);
  EXPECT_FALSE(b.DisplayXAxis());
  EXPECT_TRUE(b.DisplayYAxis());
  EXPECT_EQ(b.ChartTitle(), "AnimatedChart");
  EXPECT_EQ(b.ChartSubTitle(), "");
  EXPECT_DOUBLE_EQ(b.IntersectMajor(), 10);
  AnimatedChart placed(&form);
  placed.ambient().DisplayName = "ActiveChart2";
  placed.InitProperties();
  EXPECT_EQ(placed.ChartTitle(), "AnimatedChart");
  EXPECT_EQ(placed.ChartSubTitle(), "Animated Chart");
}

TEST(chart_props, MarginsHeldInTwipsThemeSetsSliderAndText) {
  Chart c;
  std::vector<std::string> changed;
  c.chart->propertyChanged = [&](const std::string& name) { changed.push_back(name); };
  ASSERT_FALSE(c.chart->SetMarginTop(50));
  EXPECT_DOUBLE_EQ(c.chart->MarginTopTwips(), 750);
  EXPECT_DOUBLE_EQ(c.chart->MarginTop(), 50);
  ASSERT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemePersianGulf));
  const QPalette p = c.chart->lblSlider()->palette();
  EXPECT_EQ(p.color(QPalette::Window), QColor(0x00, 0x00, 0x40));
  EXPECT_EQ(p.color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(c.chart->ForeColor(), FromHex(0xFFFFFF));
  // Only the theme is reported: setting the margin to the 50 pixels it already had adds no entry.
  EXPECT_EQ(changed, std::vector<std::string>{"ActiveTheme"});
  // Another theme's text colour; ThemeNormal leaves it.
  EXPECT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemeSky));
  EXPECT_EQ(c.chart->ForeColor(), 0u);
  EXPECT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemeNormal));
  EXPECT_EQ(c.chart->ForeColor(), 0u);
}

TEST(chart_props, AddItemStoresWithoutDrawingClearKeepsMaxY) {
  Chart c;
  EXPECT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemeSky));
  // copy() makes an image of its own, so the comparison is with the old pixels even if the control
  // draws into the same buffer.
  const QImage before = c.chart->BackImage().copy();
  EXPECT_FALSE(c.chart->AddItem({"1", "Windows CE", "WCE", 4321}));
  EXPECT_EQ(c.chart->BackImage(), before);
  // AddItem lifts the maximum to the item's value at once, though nothing is drawn. Clear does
  // draw, and the axis top for 4321 is 4500.
  EXPECT_DOUBLE_EQ(c.chart->MaxY(), 4321);
  EXPECT_EQ(c.chart->Items().size(), 1u);
  ASSERT_FALSE(c.chart->Clear());
  EXPECT_TRUE(c.chart->Items().empty());
  // The drawing lifts it to the axis top; nothing brings it down.
  EXPECT_DOUBLE_EQ(c.chart->MaxY(), 4500);
  EXPECT_FALSE(c.chart->EditCopy());
}

TEST(chart_props, SelectedColumnRaisesForEveryValidSet) {
  Chart c;
  c.Fill({20, 40});
  // -1 means no column and is taken without an event or an error.
  ASSERT_FALSE(c.chart->SetSelectedColumn(-1));
  EXPECT_TRUE(c.events.empty());
  // Set from code, the same column raises ItemClick again; a second press on a selected bar does
  // not, as the mouse tests show.
  EXPECT_FALSE(c.chart->SetSelectedColumn(1));
  EXPECT_FALSE(c.chart->SetSelectedColumn(1));
  EXPECT_EQ(c.events, (std::vector<std::string>{"ItemClick S2", "ItemClick S2"}));
  // Selecting from code leaves this at -1, whereas a press on a bar or on a legend text moves it.
  EXPECT_EQ(c.chart->LastDrawnSelection(), -1);
  // Outside the drawn bars: quietly none.
  c.events.clear();
  // Two bars are drawn, as columns 0 and 1, so 2 is the first outside. It drops the selection
  // instead of returning an error.
  EXPECT_FALSE(c.chart->SetSelectedColumn(2));
  EXPECT_EQ(c.chart->SelectedColumn(), -1);
  EXPECT_TRUE(c.events.empty());
}

TEST(chart_props, EveryDispatchIdResolves) {
  Chart c;
  const com::DispatchTable& t = c.chart->Table();
  const std::vector<std::pair<long, DispKind>> members = {
      {0x60030015, DispKind::kMethod}, {0x60030016, DispKind::kMethod},
      {0x6003002A, DispKind::kMethod}, {0x6003002B, DispKind::kMethod},
      {0x6003002C, DispKind::kMethod}, {0x6003002D, DispKind::kMethod},
      {0x6003003A, DispKind::kMethod}, {0x6003003C, DispKind::kMethod},
      {0x60030061, DispKind::kMethod}, {0x60030062, DispKind::kMethod},
      {0x60030063, DispKind::kMethod}, {0x6803003D, DispKind::kGet},
      {0x6803003D, DispKind::kLet},
  };
  for (const auto& [id, kind] : members) EXPECT_NE(t.Find(id, kind), nullptr) << std::hex << id;
  // These property ids run without a gap, 0x14 + 1 = 21 of them, and each must be found both for
  // reading and for writing.
  for (long id = 0x68030000; id <= 0x68030014; ++id) {
    EXPECT_NE(t.Find(id, DispKind::kGet), nullptr) << std::hex << id;
    EXPECT_NE(t.Find(id, DispKind::kLet), nullptr) << std::hex << id;
  }
  EXPECT_EQ(t.IdOfName("ItemClick"), 1);
  EXPECT_EQ(t.IdOfName("MouseDown"), 2);
  EXPECT_EQ(t.IdOfName("MouseUp"), 3);
  // The manager's refresh, late-bound.
  com::DispArgs major{com::Value(static_cast<std::int16_t>(1000))};
  EXPECT_FALSE(c.chart->Invoke(0x6803000A, DispKind::kLet, major));
  com::DispArgs none;
  EXPECT_FALSE(c.chart->Invoke(0x6003002B, DispKind::kMethod, none));
  com::DispArgs item{com::Value("1"), com::Value("Windows CE"), com::Value("WCE"),
                     com::Value(1234.0)};
  com::Value result;
  EXPECT_FALSE(c.chart->Invoke(0x60030015, DispKind::kMethod, item, &result));
  EXPECT_EQ(result, com::Value(false));
  com::DispArgs maxY{com::Value(static_cast<std::int32_t>(5000))};
  EXPECT_FALSE(c.chart->Invoke(0x68030006, DispKind::kLet, maxY));
  // The 1000 set above is gone: the new maximum of 5000 makes the step a tenth of the axis top.
  EXPECT_DOUBLE_EQ(c.chart->IntersectMajor(), 500);
  com::DispArgs top{com::Value(static_cast<std::int32_t>(4321))};
  EXPECT_FALSE(c.chart->Invoke("GetYTopLegend", DispKind::kMethod, top, &result));
  EXPECT_EQ(result.ToLong(), 4500);
}

// The manager's operating-system chart as its form holds it (keys in lower case), then its
// refresh: IntersectMajor 1000, Clear, the items, MaxY.
TEST(chart_props, TheManagersSavedInstanceAndRefresh) {
  const char* saved = R"([
    {"name": "utopmargin", "type": "Double", "value": 750},
    {"name": "ubottommargin", "type": "Double", "value": 825},
    {"name": "uleftmargin", "type": "Double", "value": 825},
    {"name": "urightmargin", "type": "Double", "value": 825},
    {"name": "ucontentborder", "type": "Boolean", "value": true},
    {"name": "uselectable", "type": "Boolean", "value": true},
    {"name": "uhottracking", "type": "Boolean", "value": false},
    {"name": "uselectedcolumn", "type": "Double", "value": -1},
    {"name": "ucharttitle", "type": "String", "value": ""},
    {"name": "uchartsubtitle", "type": "String", "value": ""},
    {"name": "udisplayxaxis", "type": "Boolean", "value": true},
    {"name": "udisplayyaxis", "type": "Boolean", "value": true},
    {"name": "ucolorbars", "type": "Boolean", "value": false},
    {"name": "uintersectmajor", "type": "Double", "value": 500},
    {"name": "uintersectminor", "type": "Double", "value": 2},
    {"name": "umaxyvalue", "type": "Double", "value": 5000},
    {"name": "udisplaydescript", "type": "Boolean", "value": true},
    {"name": "uyaxislabel", "type": "String", "value": ""},
    {"name": "uxaxislabel", "type": "String", "value": ""},
    {"name": "backcolor", "type": "Long", "value": -2147483643},
    {"name": "forecolor", "type": "Long", "value": 0},
    {"name": "activetheme", "type": "Long", "value": 1}
  ])";
  ctlhost::PropertyBag bag;
  std::string error;
  ASSERT_TRUE(bag.FromJson(saved, &error)) << error;
  QWidget form;
  form.resize(560, 355);
  auto* chart = new AnimatedChart(&form);
  chart->FrameDelayMs = 0;
  ctlhost::SetTwipsGeometry(chart, {0, 0, 8400, 5325});
  chart->ReadProperties(bag);
  form.show();
  EXPECT_DOUBLE_EQ(chart->MarginLeft(), 55);
  EXPECT_TRUE(chart->Selectable());
  EXPECT_TRUE(chart->SelectionInformation());
  // The saved Long is signed: -2147483643 has the same 32 bits as 0x80000005.
  EXPECT_EQ(chart->BackColor(), 0x80000005u);
  EXPECT_EQ(chart->ActiveTheme(), AnimatedChart::ThemeSky);
  EXPECT_EQ(chart->ChartTitle(), "");
  chart->StartTick();
  ASSERT_FALSE(chart->SetIntersectMajor(1000));
  // Setting the step has no lasting effect, because the drawing works it out anew from the
  // maximum: a top of 5000 gives ten steps of 500.
  EXPECT_DOUBLE_EQ(chart->IntersectMajor(), 500);
  ASSERT_FALSE(chart->Clear());
  chart->AddItem({"1", "Windows CE", "WCE", 120});
  chart->AddItem({"2", "Windows XP Professional", "WXP", 3400});
  ASSERT_FALSE(chart->SetMaxY(3400));
  // 3400 is rounded up to an axis top of 3500, hence a step of 350. That raised maximum, not the
  // 3400, is also what gets saved below.
  EXPECT_DOUBLE_EQ(chart->IntersectMajor(), 350);
  EXPECT_EQ(chart->LegendCount(), 2);
  // Saved again, the keys keep the names the control writes.
  ctlhost::PropertyBag again;
  chart->WriteProperties(again);
  EXPECT_EQ(again.Keys().front(), "uTopMargin");
  EXPECT_DOUBLE_EQ(again.ReadProperty("uMaxYValue").ToDouble(), 3500);
}

// --- Axis ---

TEST(chart_axis, TopOfTheValueAxis) {
  Chart c;
  // The results follow from cutting the value to its two leading digits and raising these to a
  // multiple of five: 4321 gives 43, then 45, so 4500. The cut explains 101, which gives 10 and so
  // a top of 100, below the value itself. Anything under 10, zero included, gets a top of 10.
  const std::vector<std::pair<int, int>> cases = {
      {5000, 5000}, {4321, 4500}, {4761, 5000}, {96, 100}, {12, 15},
      {101, 100},   {7, 10},      {0, 10},      {10, 10},  {11, 15}};
  for (const auto& [max, top] : cases) EXPECT_EQ(c.chart->GetYTopLegend(max), top) << max;
}

TEST(chart_axis, SkyGridlinesAndBands) {
  Chart c;
  c.Fill({20, 40});
  const std::uint32_t line = 0x8DB2E3;
  // Column 281 lies in the gap between the two bars.
  for (int row = 300; row >= 50; row -= 25) EXPECT_EQ(c.Pixel(281, row), line) << row;
  EXPECT_EQ(c.Pixel(400, 50), line);
  // Bar 1, value 20, is 50 pixels high and begins at row 250, so the gridline at row 175 is
  // visible above it.
  EXPECT_EQ(c.Pixel(57, 175), line);
  EXPECT_NE(c.Pixel(400, 49), line);
  EXPECT_NE(c.Pixel(400, 51), line);
  // Bands between gridlines 1-2, 3-4, ... in the two halves of the band gradient; 0-1 and
  // 2-3 show the background.
  for (int band = 1; band <= 9; band += 2) {
    // Band 1 lies between rows 275 and 250: row 270 samples its lower half, 255 its upper half and
    // 240 the background of the next band. For band 9 that last sample would be row 40, above the
    // plot, hence the condition.
    const int lower = 300 - 25 * band;
    EXPECT_TRUE(Between(c.Pixel(281, lower - 5), 0xE3EFFF, 0xC9E0FF)) << band;
    EXPECT_TRUE(Between(c.Pixel(281, lower - 20), 0xB7D6FF, 0xBEDAFF)) << band;
    if (band < 9) {
      EXPECT_TRUE(Between(c.Pixel(281, lower - 35), 0x9EBEE6, 0xB9D2EF)) << band;
    }
  }
  EXPECT_TRUE(Between(c.Pixel(281, 290), 0x9EBEE6, 0xB9D2EF));
  EXPECT_DOUBLE_EQ(c.chart->IntersectMajor(), 10);
  // The vertical axis line left of the plot.
  EXPECT_EQ(c.Pixel(54, 200), line);
  // AddItem lifts the maximum to 101. The axis top for 101 is only 100, so the drawing has nothing
  // to lift, and setting 100 does not bring the maximum down.
  c.chart->AddItem({"3", "C", "C", 101});
  EXPECT_FALSE(c.chart->SetMaxY(100));
  EXPECT_DOUBLE_EQ(c.chart->MaxY(), 101);
}

// --- Bars ---

TEST(chart_bars, ColourPairsByItemIdAndStyles) {
  Chart c;
  c.Fill({20, 40});
  // Sky cylinder: the rim's first column is the dark colour, the body starts light.
  EXPECT_EQ(c.Pixel(57, 290), 0x007A00u);
  EXPECT_EQ(c.Pixel(59, 290), 0x00FE00u);
  EXPECT_FALSE(c.chart->Clear());
  // Ids 11 and 10 run against the drawing order, so a colour chosen by position instead of by id
  // would show up.
  c.chart->AddItem({"11", "Eleven", "11", 20});
  c.chart->AddItem({"10", "Ten", "10", 40});
  EXPECT_FALSE(c.chart->SetColorBars(true));
  EXPECT_EQ(c.Pixel(57, 290), 0x1E9BE6u);
  // The second of two bars starts 225 columns after the first: 57 + 225 = 282.
  EXPECT_EQ(c.Pixel(282, 290), 0xFAC50Cu);
  EXPECT_EQ(c.chart->Box(0)->SurfaceColor(), FromHex(0xB9EFFF));
  EXPECT_EQ(c.chart->Box(1)->SurfaceColor(), FromHex(0xFFFFA0));
  // Persian Gulf: the vertical style, a two-pixel rim dark at the top.
  EXPECT_FALSE(c.chart->SetColorBars(false));
  EXPECT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemePersianGulf));
  // Value 20 reaches 50 pixels up, so the bar's top is row 250: rows 250 and 251 are rim, and 252
  // is body.
  EXPECT_EQ(c.Pixel(150, 250), 0x007A00u);
  EXPECT_EQ(c.Pixel(150, 252), 0x00FE00u);
}

TEST(chart_bars, SelectedBarGoldWithInformation) {
  Chart c;
  EXPECT_FALSE(c.chart->SetSelectionInformation(true));
  c.chart->AddItem({"1", "Windows CE", "WCE", 1234});
  c.chart->AddItem({"2", "Other", "OTH", 100});
  // Adds no items, but makes the bars selectable, sets the theme and plays the animation for the
  // two above.
  c.Fill({});
  EXPECT_FALSE(c.chart->SetMaxY(2000));
  EXPECT_FALSE(c.chart->SetSelectedColumn(0));
  // On a scale to 2000, the value 1234 fills about 154 of the 250 rows, from row 146 down, so row
  // 290 is well inside the bar.
  EXPECT_EQ(c.Pixel(57, 290), 0xF4C033u);
  EXPECT_EQ(c.Pixel(59, 290), 0xFCE9B3u);
  EXPECT_EQ(c.chart->Box(0)->SurfaceColor(), FromHex(0xFFFFA0));
  // The others' swatches use pair 1 without ColorBars.
  EXPECT_EQ(c.chart->Box(1)->SurfaceColor(), FromHex(0xFF7D4F));
  EXPECT_EQ(c.chart->InfoCaption(), "Item: WCE\rValue: 1,234\rWindows CE");
  EXPECT_TRUE(c.chart->lblInfo()->isVisibleTo(c.chart));
  // Centred under the column, 20 twips below the axis.
  const ctlhost::TwipsRect r = TwipsGeometry(c.chart->lblInfo());
  // The bar starts at 57 x 15 = 855 twips and is 223 x 15 = 3345 wide, so its centre is 2527.5.
  // The tolerance of 15 twips is one pixel. The axis below lies at 300 x 15 = 4500.
  EXPECT_NEAR(r.left + r.width / 2.0, 855 + 3345 / 2.0, 15);
  EXPECT_EQ(r.top, 4520);
  // The caption is written while the chart draws, so the override must be in place before Refresh.
  // It is taken back at once so that later tests keep their language.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_FALSE(c.chart->Refresh());
  strings::SetLanguageOverride(std::nullopt);
  EXPECT_EQ(c.chart->InfoCaption(), "Item: WCE\rValue: 1\u00A0234\rWindows CE");
}

TEST(chart_bars, DrawingErrorsGoToTheCaller) {
  struct Case {
    const char* id;
    double maxY;
    long error;
  };
  // Each case spoils one input: an id that is no number, an id of 0, and a maximum beyond the
  // 2,147,483,647 a signed 32-bit integer can hold. The error is expected from SetMaxY because
  // AddItem only stores.
  const Case cases[] = {{"x", 100, 13}, {"0", 100, 9}, {"1", 3e9, 6}};
  for (const Case& k : cases) {
    Chart c;
    c.Fill({});
    c.chart->AddItem({k.id, "A", "A", 10});
    const com::Error e = c.chart->SetMaxY(k.maxY);
    EXPECT_EQ(e.Number, k.error) << k.id;
    // A failed drawing must lower the busy flag, since DrawChart returns without drawing while it
    // is up. The good item added afterwards proves that the chart still works.
    EXPECT_FALSE(c.chart->DrawBusy());
    (void)c.chart->Clear();  // still drawn against the refused maximum; only what follows counts
    c.chart->AddItem({"1", "A", "A", 10});
    EXPECT_FALSE(c.chart->SetMaxY(100)) << k.id;
  }
}

// --- Animation ---

TEST(chart_anim, FirstShowGrowsTheBarsInTenFrames) {
  Chart c;
  EXPECT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemeSky));
  c.chart->AddItem({"1", "A", "A", 20});
  EXPECT_FALSE(c.chart->SetMaxY(100));
  std::vector<int> heights;
  bool nestedReturned = false;
  // Hooked up only after SetMaxY, so that the recorded frames are those of StartTick alone.
  c.chart->FrameShown = [&](int) {
    int h = 0;
    for (int row = 299; row >= 0; --row) {
      const std::uint32_t p = c.Pixel(100, row);
      // Counts pixels whose green is more than 60 above both red and blue. The bar's 0x007A00 and
      // 0x00FE00 pass; the gridline's 0x8DB2E3 does not, as its blue is the higher.
      if (((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 60 && ((p >> 8) & 0xFF) > (p & 0xFF) + 60) ++h;
    }
    heights.push_back(h);
    // A drawing asked for from inside a frame must return at once, with no error and the image
    // untouched, or the animation would run into itself.
    const QImage before = c.chart->BackImage().copy();
    nestedReturned = !c.chart->DrawChart() && c.chart->BackImage() == before && c.chart->DrawBusy();
  };
  // Drawings before the first tick animate in black; the tick animates in colour.
  c.chart->StartTick();
  // Value 20 of 100 fills 50 of the 250 rows, which ten frames reach in steps of 5.
  EXPECT_EQ(heights, (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50}));
  EXPECT_TRUE(nestedReturned);
  EXPECT_TRUE(c.chart->AnimationDone());
  EXPECT_FALSE(c.chart->DrawBusy());
  // Later drawings draw the finished bars at once.
  heights.clear();
  EXPECT_FALSE(c.chart->Refresh());
  EXPECT_TRUE(heights.empty());
  // Without items the first tick ends its animation at once.
  Chart empty;
  empty.chart->StartTick();
  EXPECT_TRUE(empty.chart->AnimationDone());
}

// --- Mouse ---

TEST(chart_mouse, PressSelectsRaisesItemClickThenMouseDown) {
  Chart c;
  c.Fill({20, 40});
  // The first argument is the button, the last two the point in twips: 1500, 4000 is pixel 100,
  // 266, inside bar 1, which covers columns 57 to 279 from row 250 down.
  c.chart->SurfacePress(1, 0, 1500, 4000);
  EXPECT_EQ(c.events, (std::vector<std::string>{"ItemClick S1", "MouseDown 1"}));
  EXPECT_EQ(c.chart->SelectedColumn(), 0);
  EXPECT_EQ(c.Pixel(57, 290), 0xF4C033u);
  c.events.clear();
  // The bar is selected already, so this press raises no ItemClick.
  c.chart->SurfacePress(1, 0, 1500, 4000);
  EXPECT_EQ(c.events, std::vector<std::string>{"MouseDown 1"});
  // Above the bar: no selection, MouseDown only.
  c.events.clear();
  // Pixel 333, 133 lies in the second bar's column but above its top at row 200. The old selection
  // stays.
  c.chart->SurfacePress(1, 0, 5000, 2000);
  EXPECT_EQ(c.events, std::vector<std::string>{"MouseDown 1"});
  EXPECT_EQ(c.chart->SelectedColumn(), 0);
  // In the left margin closer than a column width: column 0.
  c.chart->SurfacePress(1, 0, 5000, 4000);
  c.events.clear();
  c.chart->SurfacePress(1, 0, 100, 4400);
  EXPECT_EQ(c.events, (std::vector<std::string>{"ItemClick S1", "MouseDown 1"}));
  // Right of the last column: nothing at all.
  c.events.clear();
  // 8300 twips lie beyond the plot's right edge at 505 x 15 = 7575, where even MouseDown is
  // withheld.
  c.chart->SurfacePress(1, 0, 8300, 4400);
  EXPECT_TRUE(c.events.empty());
  // Through the widget: a real press in pixels over bar 1.
  c.events.clear();
  // Pixel 350, 280 is 5250, 4200 in twips. Columns count from 0 and the items' names from 1, so
  // column 1 reports S2.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(350, 280), QPointF(350, 280), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(c.chart, &press);
  EXPECT_EQ(c.events, (std::vector<std::string>{"ItemClick S2", "MouseDown 1"}));
}

TEST(chart_mouse, NotSelectableAndTheMenu) {
  Chart c;
  c.Fill({20, 40}, false);
  c.chart->SurfacePress(1, 0, 1500, 4000);
  EXPECT_EQ(c.events, std::vector<std::string>{"MouseDown 1"});
  EXPECT_EQ(c.chart->SelectedColumn(), -1);
  c.chart->SurfacePress(2, 0, 1500, 4000);
  ASSERT_EQ(c.menus.size(), 1u);
  EXPECT_EQ(c.menus[0], c.chart->mnuMain());
  // The information entry is offered only while bars can be selected; the next right press, with
  // Selectable on, shows it.
  EXPECT_FALSE(c.chart->mnuSelectionInfo()->isVisible());
  EXPECT_FALSE(c.chart->SetSelectable(true));
  c.chart->SurfacePress(2, 0, 1500, 4000);
  EXPECT_TRUE(c.chart->mnuSelectionInfo()->isVisible());
  EXPECT_EQ(c.events.back(), "MouseDown 2");
  // Hot tracking without Selectable highlights nothing.
  EXPECT_FALSE(c.chart->SetSelectable(false));
  EXPECT_FALSE(c.chart->SetHotTracking(true));
  c.chart->SurfaceMove(0, 1500, 4000);
  EXPECT_EQ(c.Pixel(57, 290), 0x007A00u);
}

TEST(chart_mouse, HotTrackingLegendTextAndAfterClear) {
  Chart c;
  c.Fill({20, 40});
  EXPECT_FALSE(c.chart->SetHotTracking(true));
  c.chart->SurfaceMove(0, 1500, 4000);
  EXPECT_EQ(c.chart->SelectedColumn(), 0);
  EXPECT_EQ(c.Pixel(57, 290), 0xF4C033u);
  // 1000 twips are row 66, above the bar. Hot tracking drops the selection there, where a press
  // would have kept it, and neither move raises an event.
  c.chart->SurfaceMove(0, 1500, 1000);
  EXPECT_EQ(c.chart->SelectedColumn(), -1);
  EXPECT_EQ(c.Pixel(57, 290), 0x007A00u);
  EXPECT_TRUE(c.events.empty());
  EXPECT_FALSE(c.chart->SetHotTracking(false));
  // Dragging with the left button selects each bar passed.
  c.chart->SurfaceMove(1, 5000, 4400);
  EXPECT_EQ(c.events, std::vector<std::string>{"ItemClick S2"});
  c.events.clear();
  // A press on the text of legend entry 0 selects and draws as one on the bar does, but raises no
  // ItemClick.
  c.chart->LegendTextPress(0, 1);
  EXPECT_EQ(c.chart->SelectedColumn(), 0);
  EXPECT_EQ(c.chart->LastDrawnSelection(), 0);
  EXPECT_TRUE(c.events.empty());
  // After Clear the hit table still holds the last bars: a press there selects and redraws,
  // then finds no item and raises neither ItemClick nor MouseDown.
  ASSERT_FALSE(c.chart->Clear());
  EXPECT_EQ(c.chart->BarTops().size(), 2u);
  c.chart->SurfacePress(1, 0, 5000, 4400);
  EXPECT_TRUE(c.events.empty());
  EXPECT_EQ(c.chart->SelectedColumn(), 1);
  EXPECT_EQ(c.chart->LastDrawnSelection(), 1);
  // Set from code, the stale column finds no item either: the error goes to the caller.
  EXPECT_EQ(c.chart->SetSelectedColumn(0).Number, 9);
  EXPECT_TRUE(c.events.empty());
}

TEST(chart_mouse, DraggedInformationStaysUntilDoubleClicked) {
  Chart c;
  EXPECT_FALSE(c.chart->SetSelectionInformation(true));
  c.Fill({20, 40});
  c.chart->SurfacePress(1, 0, 1500, 4000);
  ASSERT_TRUE(c.chart->lblInfo()->isVisibleTo(c.chart));
  // The label is grabbed 30 and 45 twips from its corner. The drop takes that off again: 3030 - 30
  // = 3000 and 1045 - 45 = 1000.
  c.chart->InfoPress(1, 30, 45);
  EXPECT_EQ(c.chart->InfoTag(), "Fix");
  EXPECT_FALSE(c.chart->mnuAutoMoveInfo()->isChecked());
  c.chart->InfoDrop(3030, 1045);
  EXPECT_EQ(TwipsGeometry(c.chart->lblInfo()).left, 3000);
  EXPECT_EQ(TwipsGeometry(c.chart->lblInfo()).top, 1000);
  // The selection moves to the second bar while the tag "Fix" holds the label where it was
  // dropped.
  c.chart->SurfacePress(1, 0, 5000, 4400);
  EXPECT_EQ(TwipsGeometry(c.chart->lblInfo()).left, 3000);
  // Hides the label and ends the fixing, so that the next selection shows it under its bar again.
  c.chart->InfoDoubleClick();
  EXPECT_FALSE(c.chart->lblInfo()->isVisibleTo(c.chart));
  EXPECT_EQ(c.chart->InfoTag(), "");
  c.chart->SurfacePress(1, 0, 1500, 4000);
  EXPECT_EQ(TwipsGeometry(c.chart->lblInfo()).top, 4520);
  // The double click left the mark off: the menu item turns it on again, so the label follows
  // the next selection; a second time it fixes the label where it is.
  EXPECT_FALSE(c.chart->mnuAutoMoveInfo()->isChecked());
  const int leftAtFirst = TwipsGeometry(c.chart->lblInfo()).left;
  c.chart->mnuAutoMoveInfo()->trigger();
  EXPECT_TRUE(c.chart->mnuAutoMoveInfo()->isChecked());
  EXPECT_EQ(c.chart->InfoTag(), "");
  c.chart->SurfacePress(1, 0, 5000, 4400);
  // Kept for the end of the test: once fixed again, the label must stay here although the first
  // bar is selected.
  const int leftAtSecond = TwipsGeometry(c.chart->lblInfo()).left;
  EXPECT_GT(leftAtSecond, leftAtFirst);
  c.chart->mnuAutoMoveInfo()->trigger();
  EXPECT_FALSE(c.chart->mnuAutoMoveInfo()->isChecked());
  EXPECT_EQ(c.chart->InfoTag(), "Fix");
  c.chart->SurfacePress(1, 0, 1500, 4000);
  EXPECT_EQ(TwipsGeometry(c.chart->lblInfo()).left, leftAtSecond);
  // The menu's command switches the information off.
  c.chart->CommandSelectionInfo();
  EXPECT_FALSE(c.chart->SelectionInformation());
  EXPECT_FALSE(c.chart->mnuSelectionInfo()->isChecked());
  EXPECT_FALSE(c.chart->lblInfo()->isVisibleTo(c.chart));
}

// --- Legend ---

TEST(chart_legend, LongTextsShortenedTooltipWhole) {
  Chart c;
  c.chart->AddItem({"1", "ABCDEFGHIJKLMNOPQR", "A", 10});
  c.chart->AddItem({"2", "ABCDEFGHIJKLMNOPQ", "B", 10});
  c.Fill({});
  ASSERT_EQ(c.chart->LegendCount(), 2);
  // 18 characters become the first 15 and two dots, 17 in all, while a text of exactly 17 stays
  // whole.
  EXPECT_EQ(c.chart->lblDescription(0)->text().toStdString(), "ABCDEFGHIJKLMNO..");
  EXPECT_EQ(c.chart->lblDescription(0)->toolTip().toStdString(), "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(c.chart->lblDescription(1)->text().toStdString(), "ABCDEFGHIJKLMNOPQ");
  // The first swatch begins at 135 and is 240 high, with a gap of 150 after it: entries follow
  // each other every 390 twips, or 26 pixels.
  EXPECT_EQ(TwipsGeometry(c.chart->Box(1)).top, 135 + 240 + 150);
}

TEST(chart_legend, ScrollsTheSelectedEntryIntoViewAndFramesIt) {
  Chart c(8400, 1500);  // a panel that fits three entries
  c.Fill({10, 20, 30, 40, 50});
  c.chart->CommandViewLegend();
  ASSERT_TRUE(c.chart->LegendVisible());
  EXPECT_TRUE(c.chart->mnuViewLegend()->isChecked());
  ASSERT_EQ(c.chart->LegendCount(), 5);
  EXPECT_TRUE(c.chart->vsbContainer()->isVisibleTo(c.chart));
  // Five entries of 390 twips and 149 more make 2099, about 140 pixels. The panel shows 100 of
  // them, so the scroll bar's range ends at 40.
  const int holder = TwipsGeometry(c.chart->picContainer()).height;
  EXPECT_EQ(holder, 390 * 5 + 149);
  EXPECT_EQ(c.chart->vsbContainer()->maximum(), static_cast<int>(std::lround(holder / 15.0 - 100)));
  EXPECT_FALSE(c.chart->SetSelectedColumn(3));
  // Entry 3 spans pixels 87 to 103 of the holder, past the panel's 100. Scrolling by 4 x 26 - 87 =
  // 17 brings it to 70 to 86, and the holder moves up by 17 x 15 = 255 twips.
  EXPECT_EQ(c.chart->vsbContainer()->value(), 4 * 26 - (135 + 3 * 390) / 15);
  EXPECT_EQ(TwipsGeometry(c.chart->picContainer()).top, -15 * c.chart->vsbContainer()->value());
  const QImage& image = c.chart->picContainer()->BackImage();
  // The frame: from 3 px left of and above the swatch to 2 px right of the text and below it.
  const int top = (135 + 3 * 390) / 15 - 3, bottom = (135 + 3 * 390 + 240) / 15 + 2 - 1;
  const int right = (315 + 1290) / 15 + 2 - 1;
  for (auto [x, y] :
       {std::pair{0, top}, {50, top}, {right, top}, {0, bottom}, {50, bottom}, {right, 95}}) {
    EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
  }
  // One pixel in from the corner is not white: the frame is a thin line, not a filled box.
  EXPECT_NE(image.pixel(1, top + 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(c.chart->picContainer()->isVisibleTo(c.chart));
}

TEST(chart_legend, OpeningAndShuttingRestoreTheMargin) {
  Chart c;
  c.Fill({20, 40});
  const double margin = c.chart->MarginRightTwips();
  c.chart->CommandViewLegend();
  // Opening the legend takes 2130 twips, or 142 pixels, from the plot by widening the right
  // margin.
  EXPECT_DOUBLE_EQ(c.chart->MarginRightTwips(), margin + 2130);
  EXPECT_EQ(c.chart->lblSlider()->text(), QString(QChar(187)));
  c.chart->CommandViewLegend();
  EXPECT_DOUBLE_EQ(c.chart->MarginRightTwips(), margin);
  EXPECT_EQ(c.chart->lblSlider()->text(), QString(QChar(171)));
  EXPECT_FALSE(c.chart->mnuViewLegend()->isChecked());
  // Despite its argument, ShowLegend(false) opens the legend. Asked twice, it must widen the
  // margin only once, or hiding could not restore it.
  c.chart->ShowLegend(false);
  c.chart->ShowLegend(false);
  EXPECT_DOUBLE_EQ(c.chart->MarginRightTwips(), margin + 2130);
  c.chart->CommandLegendHide();
  EXPECT_DOUBLE_EQ(c.chart->MarginRightTwips(), margin);
  EXPECT_FALSE(c.chart->LegendVisible());
  // A right press on the panel offers the legend menu.
  c.chart->LegendPress(2);
  ASSERT_EQ(c.menus.size(), 1u);
  EXPECT_EQ(c.menus[0], c.chart->mnuLegend());
}

TEST(chart_legend, SliderAndTextsThroughTheWidgetsAndASizeChange) {
  Chart c(8400, 1500);
  c.Fill({10, 20, 30, 40, 50});
  // sendEvent hands the press straight to the given widget, without looking for what lies under
  // the point, and returns once it is handled, so the checks can follow directly.
  auto press = [](QWidget* w, Qt::MouseButton button) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), button, button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  press(c.chart->lblSlider(), Qt::LeftButton);
  ASSERT_TRUE(c.chart->LegendVisible());
  EXPECT_EQ(TwipsGeometry(c.chart->picLegend()).left, 8400 - 2130 + 15);
  press(c.chart->lblDescription(2), Qt::LeftButton);
  EXPECT_EQ(c.chart->SelectedColumn(), 2);
  EXPECT_TRUE(c.events.empty());
  press(c.chart->picContainer(), Qt::RightButton);
  ASSERT_EQ(c.menus.size(), 1u);
  EXPECT_EQ(c.menus[0], c.chart->mnuLegend());
  // A size change keeps the entries and leaves the scroll bar hidden.
  ctlhost::SetTwipsGeometry(c.chart, {0, 0, 7500, 1800});
  EXPECT_EQ(c.chart->LegendCount(), 5);
  EXPECT_FALSE(c.chart->vsbContainer()->isVisibleTo(c.chart));
  // After a size change the panel ends flush with the right edge, while opened by the slider it
  // stood 15 twips further right. Shut, it leaves 90 twips, or 6 pixels, in view.
  EXPECT_EQ(TwipsGeometry(c.chart->picLegend()).left, 7500 - 2130);
  EXPECT_EQ(TwipsGeometry(c.chart->picLegend()).height, 1800);
  press(c.chart->lblSlider(), Qt::LeftButton);
  EXPECT_FALSE(c.chart->LegendVisible());
  EXPECT_EQ(TwipsGeometry(c.chart->picLegend()).left, 7500 - 90);
}

TEST(chart_legend, ThemeNormalLeavesTheHolderWhite) {
  Chart c;
  c.Fill({20, 40});
  EXPECT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemeNormal));
  c.chart->CommandViewLegend();
  EXPECT_EQ(c.chart->picContainer()->BackImage().pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_FALSE(c.chart->SetActiveTheme(AnimatedChart::ThemeSky));
  EXPECT_FALSE(c.chart->SetSelectedColumn(0));
  // Entry 0's frame begins at row 135 / 15 - 3 = 6, so row 0 shows the theme's background and not
  // the frame.
  EXPECT_EQ(c.chart->picContainer()->BackImage().pixel(5, 0) & 0xFFFFFF, Rgb(FromHex(0xB9D2EF)));
}

}  // namespace
