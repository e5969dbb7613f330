#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>

#include "hookmenu/ctxCoolList.h"

namespace {

using zv::ctxCoolList;

QString At(ctxCoolList& l, int x, int y) {
  return QColor(l.BackImage().pixel(x, y)).name().toUpper();
}

// Colours found in the row's pixels between x0 and x1.
QStringList ColoursIn(ctxCoolList& l, int row, int x0, int x1) {
  QStringList out;
  const int h = l.EffectiveItemHeight();
  for (int y = row * h; y < (row + 1) * h; ++y)
    for (int x = x0; x < x1; ++x) {
      const QString c = At(l, x, y);
      if (!out.contains(c)) out << c;
    }
  return out;
}

struct Drawn {
  ctxCoolList list;
  int h = 0;
  Drawn() {
    list.resize(240, list.EffectiveItemHeight() * 4);
    list.show();
    h = list.EffectiveItemHeight();
  }
};

TEST(coollist_pixels, SelectionLooks) {
  Drawn d;
  EXPECT_FALSE(d.list.AddItem("Wg"));
  EXPECT_FALSE(d.list.AddItem("other"));
  EXPECT_FALSE(d.list.SetListIndex(0));
  // Look 0: solid highlight, highlight text.
  EXPECT_EQ(At(d.list, 200, 1), "#0A246A");
  EXPECT_TRUE(ColoursIn(d.list, 0, 0, 40).contains("#FFFFFF"));
  EXPECT_EQ(At(d.list, 200, d.h + 1), "#FFFFFF");
  const QImage look0 = d.list.BackImage().copy(0, 0, 240, d.h);

  // Look 6 without a picture is look 0.
  d.list.SetSelectModeStyle(6);
  EXPECT_EQ(d.list.BackImage().copy(0, 0, 240, d.h), look0);

  // Look 1: the normal background ANDed with the selected colour.
  d.list.SetBackNormal(0x00F0F0);
  d.list.SetSelectModeStyle(1);
  const QColor normal(0xF0, 0xF0, 0x00), sel(0x0A, 0x24, 0x6A);
  EXPECT_EQ(At(d.list, 200, 1), QColor(normal.red() & sel.red(), normal.green() & sel.green(),
                                       normal.blue() & sel.blue())
                                    .name()
                                    .toUpper());
  d.list.SetBackNormal(0x80000005);

  // Look 4: a box inset by BoxOffset, outlined in BoxBorder.
  d.list.SetBoxBorder(0x0000FF);
  d.list.SetBoxOffset(2);
  d.list.SetSelectModeStyle(4);
  EXPECT_EQ(At(d.list, 200, 0), "#FFFFFF");
  EXPECT_EQ(At(d.list, 200, 1), "#FFFFFF");
  EXPECT_EQ(At(d.list, 200, 2), "#FF0000");
  EXPECT_EQ(At(d.list, 2, d.h / 2), "#FF0000");
  EXPECT_EQ(At(d.list, 200, d.h / 2), "#0A246A");
  d.list.BackImage().save("coollist_looks.png");
}

TEST(coollist_pixels, ColumnsAndSeparator) {
  Drawn d;
  d.list.SetDrawStyle(2);
  d.list.SetTabs("30, 150");
  EXPECT_FALSE(d.list.AddItem("+\tCaption\tKey"));
  EXPECT_FALSE(d.list.AddItem("\t-\tname"));
  EXPECT_FALSE(d.list.AddItem("+\tCurrent\tKey"));
  EXPECT_FALSE(d.list.SetListIndex(2));
  d.list.SetSelectModeStyle(7);  // no fill: the current row shows its column colours
  d.list.Refresh();
  EXPECT_EQ(ColoursIn(d.list, 0, 0, 30), QStringList{"#FFFFFF"});  // "+" is not drawn
  EXPECT_GT(ColoursIn(d.list, 0, 30, 140).size(), 1);
  EXPECT_TRUE(ColoursIn(d.list, 0, 150, 240).contains("#808080"));
  EXPECT_FALSE(ColoursIn(d.list, 0, 30, 140).contains("#808080"));
  // Current: the key in FontSelected.
  EXPECT_FALSE(ColoursIn(d.list, 2, 150, 240).contains("#808080"));
  // Separator: a grey bar over a face bar on both sides, the name in between.
  const int top = d.h;
  EXPECT_EQ(At(d.list, 10, top + 6), "#808080");
  EXPECT_EQ(At(d.list, 10, top + 7), "#D4D0C8");
  EXPECT_EQ(At(d.list, 230, top + 6), "#808080");
  EXPECT_TRUE(ColoursIn(d.list, 1, 100, 140).contains("#808080"));
  d.list.BackImage().save("coollist_columns.png");
}

// The rightmost column of the row with a pixel other than the background; -1 for none.
int InkRight(ctxCoolList& l, int row) {
  const int h = l.EffectiveItemHeight();
  int right = -1;
  for (int y = row * h; y < (row + 1) * h; ++y)
    for (int x = 0; x < l.BackImage().width(); ++x)
      if (At(l, x, y) != "#FFFFFF") right = std::max(right, x);
  return right;
}

// Item texts go through the platform's text drawing as they stand: an "&" marks the access
// letter (underlined, the "&" itself not drawn), as menu captions in the icon page carry them.
TEST(coollist_pixels, AnAmpersandMarksTheAccessLetter) {
  struct Case {
    const char* name;
    int drawStyle;
    bool wordWrap;
    const char* marked;
    const char* plain;
  };
  for (const Case& c : {Case{"wrapped", 1, true, "&Fil", "Fil"},
                        Case{"one line", 1, false, "&Fil", "Fil"},
                        Case{"columns", 2, true, "+\t&Fil\tk", "+\tFil\tk"}}) {
    SCOPED_TRACE(c.name);
    Drawn d;
    d.list.SetDrawStyle(c.drawStyle);
    d.list.SetWordWrap(c.wordWrap);
    d.list.SetTabs("30, 150");
    EXPECT_FALSE(d.list.AddItem(c.marked));
    EXPECT_FALSE(d.list.AddItem(c.plain));
    d.list.Refresh();
    // The same letters, so the same extent; the marked one has its underline besides.
    EXPECT_EQ(InkRight(d.list, 0), InkRight(d.list, 1));
    EXPECT_NE(d.list.BackImage().copy(0, 0, 240, d.h),
              d.list.BackImage().copy(0, d.h, 240, d.h));
  }
}

TEST(coollist_pixels, ScrollingToTheCurrentItemRedrawsEveryRow) {
  Drawn moved, placed;
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(moved.list.AddItem("item " + std::to_string(i)));
    EXPECT_FALSE(placed.list.AddItem("item " + std::to_string(i)));
  }
  EXPECT_FALSE(moved.list.SetListIndex(0));
  EXPECT_FALSE(moved.list.SetListIndex(9));
  EXPECT_FALSE(placed.list.SetTopIndex(6));
  EXPECT_EQ(moved.list.TopIndex(), 6);
  const int h = moved.h;
  EXPECT_EQ(moved.list.BackImage().copy(0, 0, 200, 3 * h),
            placed.list.BackImage().copy(0, 0, 200, 3 * h));
}

TEST(coollist_pixels, ClientLowerThanARowShowsNothing) {
  ctxCoolList l;
  l.resize(100, 3);
  l.show();
  EXPECT_FALSE(l.AddItem("x"));
  EXPECT_EQ(l.RowsPerPage(), 0);
  EXPECT_EQ(At(l, 50, 1), "#FFFFFF");
  EXPECT_EQ(At(l, 99, 2), "#FFFFFF");
}

}  // namespace
