#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

#include "hookmenu/CLongScroll.h"

namespace {

using zv::CLongScroll;

struct Scroll {
  QScrollBar bar{Qt::Vertical};
  CLongScroll scroll;
  int changes = 0;
  Scroll() {
    EXPECT_FALSE(scroll.SetClient(&bar));
    scroll.Change = [this] { ++changes; };
  }
};

TEST(longscroll, ValuesMapProportionallyOntoTheBar) {
  Scroll s;
  EXPECT_EQ(s.bar.minimum(), 0);
  EXPECT_EQ(s.bar.maximum(), 32767);
  EXPECT_EQ(s.bar.pageStep(), 10);
  EXPECT_FALSE(s.scroll.SetMax(1000000));
  ASSERT_FALSE(s.scroll.SetValue(500000));
  EXPECT_EQ(s.bar.value(), 16384);  // 16383.5 to even
  EXPECT_FALSE(s.scroll.SetValue(999999));
  EXPECT_EQ(s.bar.value(), 32766);  // the end stands for Max only
  EXPECT_FALSE(s.scroll.SetValue(1));
  EXPECT_EQ(s.bar.value(), 1);
  EXPECT_FALSE(s.scroll.SetValue(5000000));
  EXPECT_EQ(s.scroll.Value(), 1000000);
  EXPECT_EQ(s.bar.value(), 32767);
  // The same value again still tells.
  const int before = s.changes;
  EXPECT_FALSE(s.scroll.SetValue(1000000));
  EXPECT_EQ(s.changes, before + 1);
}

TEST(longscroll, BarStepsBecomeTheObjectsStepsAndADragIsProportional) {
  Scroll s;
  EXPECT_FALSE(s.scroll.SetMax(1000000));
  s.scroll.SetSmallChange(5);
  s.scroll.SetLargeChange(1000);
  EXPECT_FALSE(s.scroll.SetValue(500000));
  s.changes = 0;
  s.bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(s.scroll.Value(), 500005);
  s.bar.triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(s.scroll.Value(), 499005);
  EXPECT_EQ(s.changes, 2);
  // The bar's own steps stay 1 and 10.
  EXPECT_EQ(s.bar.singleStep(), 1);
  EXPECT_EQ(s.bar.pageStep(), 10);
  s.bar.setValue(32767);  // the thumb dragged to the end
  EXPECT_EQ(s.scroll.Value(), 1000000);
  s.bar.setValue(8192);
  EXPECT_EQ(s.scroll.Value(), 250008);  // 8192 / 32767 of the range, rounded
}

TEST(longscroll, AReversedRangeKeepsValueBetweenItsEnds) {
  Scroll s;
  EXPECT_FALSE(s.scroll.SetMin(0));
  EXPECT_FALSE(s.scroll.SetMax(-7));
  EXPECT_EQ(s.scroll.Value(), 0);
  EXPECT_FALSE(s.scroll.SetValue(-3));
  EXPECT_EQ(s.scroll.Value(), -3);
  EXPECT_FALSE(s.scroll.SetValue(-100));
  EXPECT_EQ(s.scroll.Value(), -7);
  EXPECT_FALSE(s.scroll.SetValue(5));
  EXPECT_EQ(s.scroll.Value(), 0);
  EXPECT_EQ(s.bar.value(), 0);  // the bar's minimum stands for Min
  // A Min set above Max keeps Value inside.
  EXPECT_FALSE(s.scroll.SetMin(-2));
  EXPECT_FALSE(s.scroll.SetMax(-10));
  EXPECT_FALSE(s.scroll.SetMin(-5));
  EXPECT_GE(s.scroll.Value(), -10);
  EXPECT_LE(s.scroll.Value(), -5);
  // The bar's arrow runs the other way.
  EXPECT_FALSE(s.scroll.SetValue(-7));
  s.bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(s.scroll.Value(), -8);
}

TEST(longscroll, OnlyAScrollBarServesAsClient) {
  Scroll s;
  QWidget other;
  const com::Error e = s.scroll.SetClient(&other);
  EXPECT_EQ(e.Number, static_cast<long>(0x80040201u));
  EXPECT_EQ(e.Source, "CLongScroll");
  EXPECT_EQ(e.Description, "Client object must be a scrollbar.");
  EXPECT_EQ(s.scroll.Client(), &s.bar);
  EXPECT_FALSE(s.scroll.SetClient(nullptr));
  EXPECT_TRUE(s.scroll.SetValue(3));  // no client: the missing object's error
}

}  // namespace
