/*
 * Drives a ctxCoolList through its public methods and through synthetic key, mouse, wheel and
 * focus events, then checks the items, the current index, the selection and the callbacks raised.
 * Many of the list's methods return an error object that tests false on success and carries its
 * code in Number, which is why successful calls sit in EXPECT_FALSE or ASSERT_FALSE. Tests work on
 * a List, whose constructor hooks the callbacks to counters; several set a counter to zero after
 * their setup, so that only the step under test is counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <vector>

#include "hookmenu/ctxCoolList.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/winmsg/WinMsg.h"

namespace {

using zv::ctxCoolList;

void Key(QWidget* w, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// held is the set of buttons still down after the event, so a release passes NoButton. A move is
// caused by no button, so its own button is NoButton whatever is held.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), QPointF(at),
                type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A list of ten rows.
struct List {
  ctxCoolList list;
  int clicks = 0, indexChanges = 0, scrolls = 0;
  List(int items = 0) {
    // Ten full rows make the page size 10, the figure the paging and scrolling tests count with.
    list.resize(200, list.EffectiveItemHeight() * 10);
    list.show();
    list.Click = [this] { ++clicks; };
    list.ListIndexChange = [this] { ++indexChanges; };
    list.Scroll = [this] { ++scrolls; };
    for (int i = 0; i < items; ++i) EXPECT_FALSE(list.AddItem("item " + std::to_string(i)));
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (int i = 0; i < list.ListCount(); ++i) {
      std::string t;
      EXPECT_FALSE(list.ItemText(i, &t));
      out.push_back(t);
    }
    return out;
  }
};

TEST(coollist_items, SeparatorIsTheSecondTabPartBeingADash) {
  List l;
  // Only the second part counts, and it must be exactly one dash: "x\t-" is a separator, "-" has
  // no second part and "\t--" is too long.
  const struct {
    const char* text;
    bool separator;
  } cases[] = {{"\t-\tname", true}, {"x\t-", true}, {"-", false}, {"\t--", false}, {"a\tb", false}};
  for (const auto& c : cases) ASSERT_FALSE(l.list.AddItem(c.text));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(l.list.ItemSeperator(i), cases[i].separator) << i;
  EXPECT_FALSE(l.list.ItemSeperator(5));
}

TEST(coollist_items, InsertAndRemoveKeepTheCurrentItem) {
  List empty;
  // An empty list refuses an insert at 0, while a list of three takes one at 3, its count, as an
  // append.
  EXPECT_EQ(empty.list.InsertItem(0, "x").Number, 381);
  List l(3);
  ASSERT_FALSE(l.list.InsertItem(3, "last"));
  EXPECT_EQ(l.Texts().back(), "last");
  EXPECT_EQ(l.list.InsertItem(5, "far").Number, 381);
  ASSERT_FALSE(l.list.SetListIndex(2));
  l.indexChanges = 0;
  l.scrolls = 0;
  // The current index follows its item: "item 2" moves from 2 to 3 as a row goes in above it, and
  // back to 2 when that row is removed. Removing the current row itself leaves no current item,
  // -1.
  ASSERT_FALSE(l.list.InsertItem(0, "first"));
  EXPECT_EQ(l.list.ListIndex(), 3);
  EXPECT_EQ(l.indexChanges, 1);
  EXPECT_EQ(l.scrolls, 0);
  std::string t;
  EXPECT_FALSE(l.list.ItemText(3, &t));
  EXPECT_EQ(t, "item 2");
  ASSERT_FALSE(l.list.RemoveItem(0));
  EXPECT_EQ(l.list.ListIndex(), 2);
  ASSERT_FALSE(l.list.RemoveItem(2));
  EXPECT_EQ(l.list.ListIndex(), -1);
  EXPECT_EQ(l.list.RemoveItem(9).Number, 381);
  EXPECT_EQ(l.list.RemoveItem(-1).Number, 9);
}

TEST(coollist_items, FindFirstOrderAndTabs) {
  List l;
  std::int32_t at = 0;
  // Searching an empty list is an error, but a search that finds nothing in a filled one succeeds
  // and gives -1.
  EXPECT_EQ(l.list.FindFirst("a", 0, false, &at).Number, 381);
  EXPECT_FALSE(l.list.AddItem("xAB"));
  EXPECT_FALSE(l.list.AddItem("Abc"));
  // With the third argument true the text must start with the pattern, so "ab" passes over "xAB"
  // and finds "Abc" at 1; with false it matches "xAB" at 0. Case is ignored, also for letters such
  // as Ø and Å.
  ASSERT_FALSE(l.list.FindFirst("ab", 0, true, &at));
  EXPECT_EQ(at, 1);
  ASSERT_FALSE(l.list.FindFirst("ab", 0, false, &at));
  EXPECT_EQ(at, 0);
  ASSERT_FALSE(l.list.FindFirst("zz", 0, false, &at));
  EXPECT_EQ(at, -1);
  EXPECT_FALSE(l.list.AddItem("Ølbrikke på bordet"));
  ASSERT_FALSE(l.list.FindFirst("øLB", 1, true, &at));
  EXPECT_EQ(at, 2);
  ASSERT_FALSE(l.list.FindFirst("PÅ", 0, false, &at));
  EXPECT_EQ(at, 2);

  List o;
  for (const char* t : {"b", "A", "a"}) ASSERT_FALSE(o.list.AddItem(t));
  // Texts differing only in case have a fixed order, "A" before "a", and order type 1 reverses the
  // whole result.
  o.list.Order();
  EXPECT_EQ(o.Texts(), (std::vector<std::string>{"A", "a", "b"}));
  o.list.SetOrderType(1);
  o.list.Order();
  EXPECT_EQ(o.Texts(), (std::vector<std::string>{"b", "a", "A"}));
  EXPECT_EQ(o.list.ListIndex(), -1);

  // Two stops come back with a 0 added behind them; a lone stop is not kept, and two zeros come
  // back.
  o.list.SetTabs("30, 150");
  EXPECT_EQ(o.list.Tabs(), (std::vector<int>{30, 150, 0}));
  o.list.SetTabs("30");
  EXPECT_EQ(o.list.Tabs(), (std::vector<int>{0, 0}));
}

TEST(coollist_items, ValueRangesAndSelection) {
  List l(3);
  // 40000 is above 32767, the top of a signed 16-bit number, and is refused with 6. The refused
  // AddItem adds no row, or SetListIndex(3) below would succeed.
  EXPECT_EQ(l.list.SetItemData(0, 40000).Number, 6);
  EXPECT_EQ(l.list.AddItem("x", 0, 0, 40000).Number, 6);
  ASSERT_FALSE(l.list.SetItemData(0, -5));
  EXPECT_EQ(l.list.ItemData(0), -5);
  EXPECT_EQ(l.list.ItemData(7), 0);
  EXPECT_EQ(l.list.SetListIndex(3).Number, 380);
  EXPECT_EQ(l.list.SetListIndex(-2).Number, 380);
  ASSERT_FALSE(l.list.SetItemSelected(1, true));
  EXPECT_EQ(l.list.ListIndex(), 1);
  ASSERT_FALSE(l.list.SetItemSelected(1, false));  // single selection keeps it
  bool sel = false;
  EXPECT_FALSE(l.list.ItemSelected(1, &sel));
  EXPECT_TRUE(sel);
  EXPECT_EQ(l.list.SelectedCount(), 1);
  // The row selected under single selection stays selected after the switch, so adding row 0 makes
  // two.
  l.list.SetSelectMode(1);
  EXPECT_FALSE(l.list.SetItemSelected(0, true));
  EXPECT_EQ(l.list.SelectedCount(), 2);
  EXPECT_FALSE(l.list.ModifyItem(0, "", -1, -1));
  std::string t;
  EXPECT_FALSE(l.list.ItemText(0, &t));
  EXPECT_EQ(t, "item 0");
}

TEST(coollist_items, ScrollBarFollowsTheCount) {
  List l(3);
  EXPECT_EQ(l.list.RowsPerPage(), 10);
  // The maximum is the count less the page and may go negative: 3 - 10 = -7, later 30 - 10 = 20.
  // The bar is hidden for the first and shown for the second.
  EXPECT_EQ(l.list.LongScroll().Max(), -7);
  EXPECT_EQ(l.list.TopIndex(), 0);
  EXPECT_TRUE(l.list.ScrollBar()->isHidden());
  for (int i = 3; i < 30; ++i) ASSERT_FALSE(l.list.AddItem("more"));
  EXPECT_FALSE(l.list.ScrollBar()->isHidden());
  EXPECT_EQ(l.list.LongScroll().Max(), 20);
  EXPECT_EQ(l.list.SetTopIndex(21).Number, 380);
  ASSERT_FALSE(l.list.SetTopIndex(20));
  EXPECT_EQ(l.scrolls, 1);
  l.list.Clear();
  EXPECT_EQ(l.list.ListCount(), 0);
  EXPECT_EQ(l.list.TopIndex(), 0);
  EXPECT_EQ(l.list.ListIndex(), -1);
}

TEST(coollist_items, PropertiesRoundTripAndTheItemHeightIsRaised) {
  List a;
  a.list.SetAppearance(0);
  a.list.SetBorderStyle(0);
  a.list.SetFontNormal(0x112233);
  a.list.SetFontSelected(0x223344);
  a.list.SetBackNormal(0x334455);
  a.list.SetBackSelected(0x445566);
  a.list.SetBackSelectedG1(0x556677);
  a.list.SetBackSelectedG2(0x667788);
  a.list.SetBoxBorder(0x778899);
  a.list.SetBoxRadius(5);
  a.list.SetAlignment(2);
  a.list.SetFocus(false);
  a.list.SetHoverSelection(true);
  a.list.SetWordWrap(false);
  a.list.SetItemHeightAuto(false);
  a.list.SetItemHeight(40);
  a.list.SetItemOffset(3);
  a.list.SetItemTextLeft(7);
  a.list.SetOrderType(1);
  a.list.SetSelectMode(1);
  a.list.SetSelectModeStyle(4);
  a.list.SetMousePointer(2);
  a.list.SetDrawStyle(2);
  a.list.SetBoxOffset(4);
  ctlhost::PropertyBag bag;
  a.list.WriteProperties(bag);
  List b;
  // b writes out what it has read, so comparing the two bags finds a property that is written but
  // not read back, as long as its value in a differs from the default.
  ASSERT_FALSE(b.list.ReadProperties(bag));
  ctlhost::PropertyBag again;
  b.list.WriteProperties(again);
  EXPECT_EQ(bag.ToJson(), again.ToJson());
  EXPECT_EQ(b.list.ItemHeight(), 40);
  EXPECT_EQ(b.list.EffectiveItemHeight(), 40);
  EXPECT_EQ(b.list.BoxOffset(), 4);
  EXPECT_EQ(b.list.DrawStyle(), 2);

  // A height of 2 is too low for the text and is raised to the height a fresh list uses. The bag
  // holds nothing else, so absent properties must not raise an error either.
  ctlhost::PropertyBag low;
  low.WriteProperty("ItemHeight", com::Value(std::int32_t{2}));
  List c;
  const int textHeight = c.list.EffectiveItemHeight();
  EXPECT_FALSE(c.list.ReadProperties(low));
  EXPECT_EQ(c.list.ItemHeight(), textHeight);
}

TEST(coollist_input, PageKeysMoveByAPageAndClick) {
  const struct {
    Qt::Key key;
    int from, to;
  } cases[] = {{Qt::Key_PageDown, 18, 28}, {Qt::Key_PageDown, 19, 29}, {Qt::Key_PageUp, 10, 0},
               {Qt::Key_PageUp, 11, 1},    {Qt::Key_Home, 11, 0},      {Qt::Key_End, 3, 29}};
  for (const auto& c : cases) {
    List l(30);
    EXPECT_FALSE(l.list.SetListIndex(c.from));
    l.clicks = 0;
    Key(&l.list, c.key);
    EXPECT_EQ(l.list.ListIndex(), c.to) << c.from;
    EXPECT_EQ(l.clicks, 1);
    // The list must have scrolled far enough for the new current item to lie within its ten
    // visible rows.
    EXPECT_GE(c.to, l.list.TopIndex());
    EXPECT_LT(c.to, l.list.TopIndex() + 10);
  }
  List l(30);
  EXPECT_FALSE(l.list.SetListIndex(0));
  l.clicks = 0;
  // Up on the first item has nowhere to go and so raises no Click.
  Key(&l.list, Qt::Key_Up);
  EXPECT_EQ(l.clicks, 0);
  Key(&l.list, Qt::Key_Down);
  EXPECT_EQ(l.list.ListIndex(), 1);
  EXPECT_EQ(l.clicks, 1);
}

TEST(coollist_input, WheelStepsFiveItemsBeforeItsOwnHandling) {
  List l(30);
  const winmsg::HWND hwnd = winmsg::BindWidget(&l.list, "ctxCoolList");
  // The wheel delta is the signed high word of the wParam; 0xFF88 read as 16 bits is -120.
  const winmsg::WPARAM towards = static_cast<winmsg::WPARAM>(0xFF88) << 16;  // -120
  EXPECT_FALSE(l.list.SetListIndex(27));
  l.clicks = 0;
  // One notch moves five items, cut at the ends: 27 + 5 stops at 29. A second notch changes
  // nothing and raises no Click; one the other way gives 29 - 5 = 24.
  winmsg::SendMessage(hwnd, winmsg::kWmMouseWheel, towards, 0);
  EXPECT_EQ(l.list.ListIndex(), 29);
  EXPECT_EQ(l.clicks, 1);
  winmsg::SendMessage(hwnd, winmsg::kWmMouseWheel, towards, 0);
  EXPECT_EQ(l.list.ListIndex(), 29);
  EXPECT_EQ(l.clicks, 1);
  winmsg::SendMessage(hwnd, winmsg::kWmMouseWheel, static_cast<winmsg::WPARAM>(120) << 16, 0);
  EXPECT_EQ(l.list.ListIndex(), 24);
  EXPECT_EQ(l.clicks, 2);
  // A real wheel event goes the same way and still reaches the widget.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // Qt events start out accepted, so the flag is cleared first for the last check to prove that
  // the event was taken.
  wheel.ignore();
  QApplication::sendEvent(&l.list, &wheel);
  EXPECT_EQ(l.list.ListIndex(), 29);
  EXPECT_TRUE(wheel.isAccepted());
}

TEST(coollist_input, AutoScrollStepsFollowTheDistance) {
  for (const auto& step : {std::pair{10, 300}, std::pair{30, 40}}) {
    const int distance = step.first, interval = step.second;  // clang 14 captures no binding
    List l(30);
    std::int64_t now = 1000;
    std::vector<std::int64_t> steps;
    l.list.clock = [&] { return now; };
    int pumps = 0;
    // The clock moves only when the list calls pump, one unit a call, so the timing does not
    // depend on the machine. The list keeps stepping inside the MouseMove event below, and the
    // 1000th pump sends the release from within it; without that the button would stay down.
    l.list.pump = [&] {
      ++now;
      if (++pumps == 1000)
        Mouse(&l.list, QEvent::MouseButtonRelease, QPoint(5, -distance), Qt::NoButton);
    };
    EXPECT_FALSE(l.list.SetListIndex(25));
    l.list.ListIndexChange = [&] { steps.push_back(now); };
    const int h = l.list.EffectiveItemHeight();
    // Item 25 was scrolled into the bottom row, row 9 with item 16 on top, so the press lands on
    // the current item and does not move it.
    Mouse(&l.list, QEvent::MouseButtonPress, QPoint(5, 9 * h + 1), Qt::LeftButton);
    ASSERT_EQ(l.list.ListIndex(), 25);
    steps.clear();
    Mouse(&l.list, QEvent::MouseMove, QPoint(5, -distance), Qt::LeftButton);
    ASSERT_GE(steps.size(), 2u) << distance;
    // A step comes once more than the interval has passed, so on this clock steps lie 301 apart at
    // 10 pixels above the list and 41 apart at 30.
    EXPECT_EQ(steps[1] - steps[0], interval + 1) << distance;
    EXPECT_EQ(l.list.ListIndex(), 25 - static_cast<int>(steps.size()));
  }
}

// Multiple selection by the mouse: a press toggles its item and the new state is painted onto
// every row the held button moves over; without a button the current item follows the pointer
// only with HoverSelection.
TEST(coollist_input, ADragPaintsThePressedStateAndHoverFollowsThePointer) {
  List l(8);
  l.list.SetSelectMode(1);
  const int h = l.list.EffectiveItemHeight();
  const auto row = [h](int r) { return QPoint(5, r * h + h / 2); };
  const auto selected = [&] {
    std::vector<int> on;
    for (int i = 0; i < l.list.ListCount(); ++i) {
      bool s = false;
      EXPECT_FALSE(l.list.ItemSelected(i, &s));
      if (s) on.push_back(i);
    }
    return on;
  };
  Mouse(&l.list, QEvent::MouseButtonPress, row(2), Qt::LeftButton);
  Mouse(&l.list, QEvent::MouseMove, row(3), Qt::LeftButton);
  Mouse(&l.list, QEvent::MouseMove, row(4), Qt::LeftButton);
  Mouse(&l.list, QEvent::MouseButtonRelease, row(4), Qt::NoButton);
  EXPECT_EQ(selected(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(l.list.ListIndex(), 4);
  // Pressed on a selected item: the drag clears.
  Mouse(&l.list, QEvent::MouseButtonPress, row(3), Qt::LeftButton);
  Mouse(&l.list, QEvent::MouseMove, row(4), Qt::LeftButton);
  Mouse(&l.list, QEvent::MouseButtonRelease, row(4), Qt::NoButton);
  // The press turned 3 off and the drag turned 4 off, leaving 2; 4 stays the current item, which
  // Space acts on below.
  EXPECT_EQ(selected(), (std::vector<int>{2}));
  // Space toggles the current item.
  Key(&l.list, Qt::Key_Space);
  EXPECT_EQ(selected(), (std::vector<int>{2, 4}));
  // Moves without a button.
  Mouse(&l.list, QEvent::MouseMove, row(6), Qt::NoButton);
  EXPECT_EQ(l.list.ListIndex(), 4);
  l.list.SetHoverSelection(true);
  Mouse(&l.list, QEvent::MouseMove, row(7), Qt::NoButton);
  EXPECT_EQ(l.list.ListIndex(), 7);
  EXPECT_EQ(selected(), (std::vector<int>{2, 4, 7}));  // the drag state after a release: set
}

// EndEdit(True) stores as Enter does; the editor losing the focus closes it unstored.
TEST(coollist_input, EndEditStoresAndAFocusLossDoesNot) {
  List l(5);
  EXPECT_FALSE(l.list.SetListIndex(1));
  l.list.StartEdit();
  l.list.Editor()->setText("kept");
  l.list.EndEdit(true);
  EXPECT_FALSE(l.list.Editing());
  EXPECT_TRUE(l.list.Editor()->isHidden());
  std::string t;
  EXPECT_FALSE(l.list.ItemText(1, &t));
  EXPECT_EQ(t, "kept");
  l.list.StartEdit();
  l.list.Editor()->setText("dropped");
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(l.list.Editor(), &out);
  EXPECT_FALSE(l.list.Editing());
  EXPECT_FALSE(l.list.ItemText(1, &t));
  EXPECT_EQ(t, "kept");
  // Without a current item there is nothing to edit.
  EXPECT_FALSE(l.list.SetListIndex(-1));
  l.list.StartEdit();
  EXPECT_FALSE(l.list.Editing());
}

TEST(coollist_input, EditorStoresOnEnterOnly) {
  List l(30);
  EXPECT_FALSE(l.list.SetListIndex(2));
  l.list.StartEdit();
  ASSERT_TRUE(l.list.Editing());
  l.list.Editor()->setText("changed");
  Key(l.list.Editor(), Qt::Key_Return);
  EXPECT_FALSE(l.list.Editing());
  std::string t;
  EXPECT_FALSE(l.list.ItemText(2, &t));
  EXPECT_EQ(t, "changed");

  l.list.StartEdit();
  l.list.Editor()->setText("lost");
  Key(l.list.Editor(), Qt::Key_Escape);
  l.list.StartEdit();
  l.list.Editor()->setText("lost");
  // Scrolling closes the editor too and, like Escape, throws its text away.
  EXPECT_FALSE(l.list.SetTopIndex(15));
  EXPECT_FALSE(l.list.Editing());
  EXPECT_FALSE(l.list.ItemText(2, &t));
  EXPECT_EQ(t, "changed");

  // The editor draws the list's font as the rows do, in pixels of 96 dpi.
  l.list.SetFont(ctlhost::StdFont("Tahoma", 9.75, true));
  l.list.StartEdit();
  // 9.75 points at 96 dpi are 9.75 * 96 / 72 = 13 pixels.
  EXPECT_EQ(l.list.Editor()->font().pixelSize(), 13);
  EXPECT_TRUE(l.list.Editor()->font().bold());
  EXPECT_EQ(l.list.Editor()->font().family(), l.list.Font().ToQFont().family());
  l.list.EndEdit(false);
  l.list.SetFont(ctlhost::StdFont("MS Sans Serif", 8.25));

  l.list.SetWordWrap(false);
  EXPECT_FALSE(l.list.SetListIndex(16));
  l.list.StartEdit();
  EXPECT_LT(l.list.Editor()->height(), l.list.EffectiveItemHeight() + 1);
  l.list.EndEdit(false);
}

}  // namespace
