#include <gtest/gtest.h>

#include "common/ui/Prompt.h"
#include "uicontrols/zvSplit.h"

namespace {

using ctlhost::TwipsGeometry;
using ctlhost::TwipsRect;
using zv::zvSplit;

// A form of 600 x 400 pixels (9000 x 6000 twips) with a splitter at (1500, 750) twips.
struct Fixture {
  explicit Fixture(int widthTwips = 3000, int heightTwips = 3000) {
    form.resize(600, 400);
    split = new zvSplit(&form);
    split->InitProperties();
    split->SetPrompt(&prompt);
    ctlhost::SetTwipsGeometry(split, {1500, 750, widthTwips, heightTwips});
    form.show();
    split->Resize = [this] { ++resized; };
  }
  QWidget* Pane(const std::string& tag = "") {
    auto* w = new QWidget(split);
    if (!tag.empty()) zvSplit::SetTag(w, tag);
    return w;
  }
  QWidget form;
  zvSplit* split;
  ui::ScriptedPrompt prompt{{ui::kVbOk}};
  int resized = 0;
};

TEST(zvsplit, SinglePaneRightPutsTheBarOnTheRightEdge) {
  Fixture fx;
  QWidget* pane = fx.Pane();
  ASSERT_FALSE(fx.split->SetSplitterWidth(40));
  EXPECT_EQ(fx.split->SplitterLeft(), 2960);
  EXPECT_EQ(TwipsGeometry(fx.split->imgSplitter()), (TwipsRect{2940, 0, 80, 3000}));
  EXPECT_EQ(TwipsGeometry(fx.split->picSplitter()), (TwipsRect{2940, 0, 80, 3000}));
  EXPECT_EQ(TwipsGeometry(pane), (TwipsRect{0, 50, 2940, 2900}));
}

TEST(zvsplit, PanesByTagOrByOrder) {
  Fixture fx;
  ASSERT_FALSE(fx.split->SetStyle(zvSplit::vbuDoublePane));
  ASSERT_FALSE(fx.split->SetSplitterLeft(1000));
  QWidget* a = fx.Pane();
  QWidget* b = fx.Pane();
  fx.split->LayoutPanes();
  EXPECT_EQ(TwipsGeometry(a), (TwipsRect{0, 50, 970, 2900}));
  EXPECT_EQ(TwipsGeometry(b), (TwipsRect{1060, 0, 1940, 3000}));
  // Two "Pane0": the later one is the first pane, the other stays where it is.
  Fixture tagged;
  EXPECT_FALSE(tagged.split->SetStyle(zvSplit::vbuDoublePane));
  QWidget* early = tagged.Pane("Pane0");
  ctlhost::SetTwipsGeometry(early, {15, 15, 150, 150});
  QWidget* late = tagged.Pane("Pane0");
  tagged.split->LayoutPanes();
  EXPECT_EQ(TwipsGeometry(early), (TwipsRect{15, 15, 150, 150}));
  EXPECT_EQ(TwipsGeometry(late).top, 50);
}

TEST(zvsplit, APaneTooNarrowForTheBarStillTakesItsPlaceAndHeight) {
  Fixture fx;
  ASSERT_FALSE(fx.split->SetStyle(zvSplit::vbuDoublePane));
  QWidget* pane = fx.Pane();
  ctlhost::SetTwipsGeometry(pane, {600, 600, 150, 150});
  // 10 - 60 / 2 leaves the first pane a width below zero: only the width is refused.
  ASSERT_FALSE(fx.split->SetSplitterLeft(10));
  EXPECT_EQ(TwipsGeometry(pane), (TwipsRect{0, 50, 150, 2900}));
}

TEST(zvsplit, DragsAreClampedAsTheTableSays) {
  struct Case {
    long style;
    long orientation;
    float move;     // X or Y of the move, relative to the grab area
    int wantBar;    // the bar's top or left after the move
    int wantSplit;  // SplitterTop or SplitterLeft after release
  } cases[] = {
      // Double pane inside the control: stops at the minimum from either edge.
      {zvSplit::vbuDoublePane, 0, 5000, 2700, 2700},
      {zvSplit::vbuDoublePane, 0, -5000, 300, 300},
      {zvSplit::vbuDoublePane, 1, 5000, 2700, 2700},
      // Single pane right, on the form: at most the form's width - 240.
      {zvSplit::vbuSinglePaneRight, 1, 20000, 9000 - 240, 9000 - 240 - 1500},
      // Single pane left, on the form: at least 0.
      {zvSplit::vbuSinglePaneLeft, 1, -20000, 0, -1500},
      // Single pane bottom: at least the control's top + the minimum.
      {zvSplit::vbuSinglePaneBottom, 0, -20000, 750 + 300, 300},
  };
  for (const Case& c : cases) {
    Fixture fx;
    fx.Pane();
    ASSERT_FALSE(fx.split->SetStyle(c.style));
    if (c.style == zvSplit::vbuDoublePane) {
      ASSERT_FALSE(fx.split->SetSplitterOrientation(c.orientation));
      ASSERT_FALSE(fx.split->SetSplitterTop(1500));
      ASSERT_FALSE(fx.split->SetSplitterLeft(1500));
    }
    fx.split->BarPress(20, 20);
    EXPECT_TRUE(fx.split->dragging());
    if (c.style != zvSplit::vbuDoublePane) {
      EXPECT_EQ(fx.split->picSplitter()->parentWidget(), &fx.form);
    }
    fx.split->BarMove(c.orientation ? c.move : 20, c.orientation ? 20 : c.move);
    const TwipsRect bar = TwipsGeometry(fx.split->picSplitter());
    EXPECT_EQ(c.orientation ? bar.left : bar.top, c.wantBar) << c.style << " " << c.move;
    fx.split->BarRelease(0, 0);
    EXPECT_FALSE(fx.split->dragging());
    EXPECT_EQ(fx.split->picSplitter()->parentWidget(), fx.split);
    const TwipsRect self = TwipsGeometry(fx.split);
    if (c.style == zvSplit::vbuDoublePane) {
      EXPECT_EQ(c.orientation ? fx.split->SplitterLeft() : fx.split->SplitterTop(), c.wantSplit);
    } else if (c.style == zvSplit::vbuSinglePaneRight) {
      EXPECT_EQ(self.width, fx.split->SplitterWidth() + c.wantSplit);
    } else if (c.style == zvSplit::vbuSinglePaneLeft) {
      EXPECT_EQ(self.left, 0);
      EXPECT_EQ(self.width, 4500);
    } else {
      EXPECT_EQ(self.height, fx.split->SplitterHeight() + c.wantSplit);
    }
  }
}

TEST(zvsplit, ASinglePaneBarPressedAndReleasedInPlaceStaysOverTheControl) {
  // The splitter lies at (1500, 750) on the form; its bar 20 twips left of (above) its edge.
  const struct {
    long style;
    int barLeft, barTop;  // the drawn bar's place on the form while pressed
    int width, height;    // the control's size after the release
  } cases[] = {
      {zvSplit::vbuSinglePaneRight, 1500 + 2940 - 20, 750, 60 + 2920, 3000},
      {zvSplit::vbuSinglePaneBottom, 1500, 750 + 2940 - 20, 3000, 60 + 2920},
  };
  for (const auto& c : cases) {
    Fixture fx;
    fx.Pane();
    ASSERT_FALSE(fx.split->SetStyle(c.style));
    fx.split->BarPress(30, 30);
    const TwipsRect bar = TwipsGeometry(fx.split->picSplitter());
    EXPECT_EQ(bar.left, c.barLeft) << c.style;
    EXPECT_EQ(bar.top, c.barTop) << c.style;
    fx.split->BarRelease(30, 30);
    EXPECT_EQ(TwipsGeometry(fx.split), (TwipsRect{1500, 750, c.width, c.height})) << c.style;
  }
}

TEST(zvsplit, StyleKeepsTheLeftBarByTheVerticalMinimumAndTheTopBarByTheHorizontal) {
  Fixture fx;
  ASSERT_FALSE(fx.split->SetMinHorizontalSize(500));
  ASSERT_FALSE(fx.split->SetMinVerticalSize(200));
  // The right-hand style had put the bar at 3000 - 60: the double pane takes it inside by the
  // vertical minimum, the top bar by the horizontal one (a drag pairs them the other way).
  ASSERT_FALSE(fx.split->SetStyle(zvSplit::vbuDoublePane));
  EXPECT_EQ(fx.split->SplitterLeft(), 2800);
  EXPECT_EQ(fx.split->SplitterTop(), 500);
  const struct {
    long left, top;          // before the style is written
    long wantLeft, wantTop;  // after
  } cases[] = {
      {0, 0, 200, 500},           // below both minimums
      {2900, 2950, 2800, 2500},   // beyond the far edges
      {1000, 1100, 1000, 1100},   // inside: nothing moves
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(fx.split->SetSplitterLeft(c.left));
    ASSERT_FALSE(fx.split->SetSplitterTop(c.top));
    ASSERT_FALSE(fx.split->SetStyle(zvSplit::vbuDoublePane));
    EXPECT_EQ(fx.split->SplitterLeft(), c.wantLeft) << c.left;
    EXPECT_EQ(fx.split->SplitterTop(), c.wantTop) << c.top;
  }
  EXPECT_EQ(fx.split->SetSplitterTop(40000).Number, 6);
}

TEST(zvsplit, AnOrientationAgainstTheStyleIsRefused) {
  Fixture fx;
  ASSERT_FALSE(fx.split->SetStyle(zvSplit::vbuSinglePaneTop));
  EXPECT_EQ(fx.split->SplitterOrientation(), 0);
  ASSERT_FALSE(fx.split->SetSplitterOrientation(1));
  EXPECT_EQ(fx.split->SplitterOrientation(), 0);
  ASSERT_EQ(fx.prompt.asked().size(), 1u);
  EXPECT_EQ(fx.prompt.asked()[0].title, "vbuSplitter");
  EXPECT_EQ(fx.prompt.asked()[0].text,
            "Cannot Set Orientation to Vertical while the Style property is set to vbSinglePaneTop "
            "or vbuSinglePaneBottom");
  ASSERT_FALSE(fx.split->SetStyle(zvSplit::vbuSinglePaneLeft));
  EXPECT_FALSE(fx.split->SetSplitterOrientation(0));
  EXPECT_EQ(fx.split->SplitterOrientation(), 1);
  EXPECT_NE(fx.prompt.asked()[1].text.find("to Horizontal"), std::string::npos);
}

TEST(zvsplit, AResizeRaisesResizeThreeTimes) {
  Fixture fx;
  fx.resized = 0;
  fx.split->resize(100, 100);
  EXPECT_EQ(fx.resized, 3);
  // LeftOffset waits for the next layout.
  QWidget* pane = fx.Pane();
  fx.split->LayoutPanes();
  ASSERT_FALSE(fx.split->SetLeftOffset(150));
  EXPECT_EQ(TwipsGeometry(pane).left, 0);
  fx.split->Refresh();
  EXPECT_EQ(TwipsGeometry(pane).left, 150);
}

TEST(zvsplit, SavedKeysRoundTrip) {
  Fixture fx;
  ASSERT_FALSE(fx.split->SetThemeBackground(zvSplit::LightBlue));
  fx.split->SetBackColor(0x123456);
  fx.split->SetEnabled(false);
  ASSERT_FALSE(fx.split->SetBorderStyle(1));
  ASSERT_FALSE(fx.split->SetStyle(zvSplit::vbuDoublePane));
  ASSERT_FALSE(fx.split->SetMinHorizontalSize(301));
  ASSERT_FALSE(fx.split->SetMinVerticalSize(302));
  ASSERT_FALSE(fx.split->SetSplitterHeight(61));
  ASSERT_FALSE(fx.split->SetSplitterWidth(62));
  ASSERT_FALSE(fx.split->SetSplitterTop(1001));
  ASSERT_FALSE(fx.split->SetSplitterLeft(1002));
  ASSERT_FALSE(fx.split->SetSplitterOrientation(0));
  ASSERT_FALSE(fx.split->SetLeftOffset(7));
  ctlhost::PropertyBag bag;
  fx.split->WriteProperties(bag);
  const std::vector<std::string> keys = {
      "ThemeBackgroundType", "BackColor",      "Enabled",
      "BorderStyle",         "Style",          "MinHorizontalSize",
      "MinVerticalSize",     "SplitterHeight", "SplitterWidth",
      "SplitterTop",         "SplitterLeft",   "SplitterOrientation",
      "LeftOffset"};
  EXPECT_EQ(bag.Keys(), keys);
  ctlhost::PropertyBag text;
  ASSERT_TRUE(text.FromJson(bag.ToJson()));
  Fixture other;
  other.split->ReadProperties(text);
  ctlhost::PropertyBag again;
  other.split->WriteProperties(again);
  EXPECT_EQ(again.ToJson(), bag.ToJson());
  EXPECT_FALSE(other.split->shpSplitter()->isVisible());
  // A new control stores the two keys that are always written and the bar its style moved.
  Fixture fresh;
  ctlhost::PropertyBag plain;
  fresh.split->WriteProperties(plain);
  EXPECT_EQ(plain.Keys(),
            (std::vector<std::string>{"ThemeBackgroundType", "Style", "SplitterLeft"}));
}

TEST(zvsplit, TheThemeBackgroundPaintsOnRefresh) {
  Fixture fx(3000, 4500);
  EXPECT_EQ(fx.split->BackImage().pixel(10, 10) & 0xFFFFFF, 0xD4D0C8u);
  ASSERT_FALSE(fx.split->SetThemeBackground(zvSplit::LightBlue));
  EXPECT_EQ(fx.split->BackImage().pixel(10, 200) & 0xFFFFFF, 0x799CCAu);
}

}  // namespace
