/*
 * Sends messages to fake windows and bound Qt widgets and checks what a cSubclassingThunk put in
 * front of their procedure does with them. A message listed for both sides goes to the sink's
 * Before, then to the original procedure, then to After, and the result returns through
 * SendMessage. The fake window's procedure notes its calls in OriginalCalls() and answers 1000
 * plus the message number, so the result alone shows which message got through. Later tests cover
 * the chain of procedures on one window: removal out of order, removal from inside a callback, and
 * release when the window is destroyed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "hookmenu/cSubclassingThunk.h"
#include "platform/ctlhost/Window.h"
#include "tests/hookmenu/FakeWindow.h"

namespace {

using namespace winmsg;
using zv::cSubclassingThunk;
using zvtest::Call;
using zvtest::OriginalCalls;

// Writes down what reaches it; the two functions may change the message.
struct Sink : zv::ISubclassingSink {
  std::vector<UINT> before;
  std::vector<UINT> after;
  // Both may stay empty: the sink then just records and leaves the message and result as they are.
  std::function<void(bool&, LRESULT&, UINT&, WPARAM&)> onBefore;
  std::function<void(LRESULT&)> onAfter;
  void After(LRESULT& r, HWND, UINT m, WPARAM, LPARAM) override {
    after.push_back(m);
    if (onAfter) onAfter(r);
  }
  void Before(bool& handled, LRESULT& r, HWND&, UINT& m, WPARAM& w, LPARAM&) override {
    // Recorded ahead of the callback, because m is a reference the callback may overwrite: the
    // list keeps the number as it arrived.
    before.push_back(m);
    if (onBefore) onBefore(handled, r, m, w);
  }
};

// Gives a test its own window and strong sink. A test that destroys hwnd itself sets it to 0, so
// that TearDown does not pass on a handle that is already gone.
class subclass_rules : public testing::Test {
 protected:
  void SetUp() override { hwnd = zvtest::MakeFakeWindow(); }
  void TearDown() override { DestroyWindow(hwnd); }
  HWND hwnd = 0;
  std::shared_ptr<Sink> sink = std::make_shared<Sink>();
};

// The message rules on one window: what the sink sees, what the original procedure gets and
// what the caller gets back.
TEST_F(subclass_rules, MessagesTakeTheWayTheSinkGivesThem) {
  // One row of the table: setup fills the lists and callbacks, msg is sent once, and the rest is
  // what must come of it. The three vectors are compared whole, so an extra or repeated call fails
  // as well as a missing one.
  struct Case {
    const char* name;
    std::function<void(cSubclassingThunk&, Sink&)> setup;
    UINT msg;
    LRESULT result;
    std::vector<UINT> original;
    std::vector<UINT> before;
    std::vector<UINT> after;
  };
  const std::vector<Case> cases = {
      {"handled in Before",
       [](cSubclassingThunk& t, Sink& s) {
         t.AddBeforeMsgs({kWmSize});
         t.AddAfterMsgs({kWmSize});
         s.onBefore = [](bool& h, LRESULT& r, UINT&, WPARAM&) {
           // Setting handled ends the way here: the caller gets 77, the original is not called,
           // and After is skipped although kWmSize is on its list.
           h = true;
           r = 77;
         };
       },
       kWmSize,
       77,
       {},
       {kWmSize},
       {}},
      {"message changed in Before",
       [](cSubclassingThunk& t, Sink& s) {
         t.AddBeforeMsgs({kWmSize});
         // Only the new number is on the after list, so After runs just because the list is looked
         // up with the message as Before left it.
         t.AddAfterMsgs({kWmMove});
         s.onBefore = [](bool&, LRESULT&, UINT& m, WPARAM&) { m = kWmMove; };
       },
       kWmSize,
       1000 + kWmMove,
       {kWmMove},
       {kWmSize},
       {kWmMove}},
      {"every message to Before, none listed",
       [](cSubclassingThunk& t, Sink&) { t.SetAllBeforeMsgs(true); },
       kWmPaint,
       1000 + kWmPaint,
       {kWmPaint},
       {kWmPaint},
       {}},
      {"every message to Before, after entries behind before entries",
       [](cSubclassingThunk& t, Sink&) {
         // This row and the next share one setup and send the two messages in turn. The flag lets
         // both reach Before, but After must still go by its own list: kWmSize gets there, kWmMove
         // does not.
         t.AddBeforeMsgs({kWmMove});
         t.AddAfterMsgs({kWmSize});
         t.SetAllBeforeMsgs(true);
       },
       kWmSize,
       1000 + kWmSize,
       {kWmSize},
       {kWmSize},
       {kWmSize}},
      {"every message to Before, a before entry is no after entry",
       [](cSubclassingThunk& t, Sink&) {
         t.AddBeforeMsgs({kWmMove});
         t.AddAfterMsgs({kWmSize});
         t.SetAllBeforeMsgs(true);
       },
       kWmMove,
       1000 + kWmMove,
       {kWmMove},
       {kWmMove},
       {}},
      {"the only after entry removed",
       [](cSubclassingThunk& t, Sink&) {
         t.AddAfterMsgs({kWmSize});
         // The first removal finds the entry and the second finds none, which is what the return
         // value tells.
         EXPECT_TRUE(t.RemoveAfterMsg(kWmSize));
         EXPECT_FALSE(t.RemoveAfterMsg(kWmSize));
       },
       kWmSize,
       1000 + kWmSize,
       {kWmSize},
       {},
       {}},
      {"After changes the result",
       [](cSubclassingThunk& t, Sink& s) {
         t.AddAfterMsgs({kWmSize});
         // The original has already answered 1000 + kWmSize; After holds that result by reference,
         // so its -5 is what the caller sees.
         s.onAfter = [](LRESULT& r) { r = -5; };
       },
       kWmSize,
       -5,
       {kWmSize},
       {},
       {kWmSize}},
      {"a message on neither list",
       [](cSubclassingThunk& t, Sink&) {
         t.AddBeforeMsgs({kWmSize});
         t.AddAfterMsgs({kWmSize});
       },
       kWmPaint,
       1000 + kWmPaint,
       {kWmPaint},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink and thunk for each row, so that neither records nor list entries carry over to
    // the next.
    auto s = std::make_shared<Sink>();
    cSubclassingThunk thunk;
    // The lists are filled before Subclass: they hold from the first message after it.
    c.setup(thunk, *s);
    ASSERT_TRUE(thunk.Subclass(hwnd, s));
    // The call log is shared by the rows, so it is emptied after Subclass and holds just the
    // message sent below.
    OriginalCalls().clear();
    EXPECT_EQ(SendMessage(hwnd, c.msg, 3, 4), c.result);
    std::vector<UINT> original;
    for (const Call& call : OriginalCalls()) original.push_back(call.msg);
    EXPECT_EQ(original, c.original);
    EXPECT_EQ(s->before, c.before);
    EXPECT_EQ(s->after, c.after);
    // The rows reuse one window, so the thunk must be off it before the next Subclass. The second
    // call has nothing left to remove and returns false.
    EXPECT_TRUE(thunk.Unsubclass());
    EXPECT_FALSE(thunk.Unsubclass());
  }
}

TEST_F(subclass_rules, ListsRefuseDuplicatesAndAllFlagsDoNotFillThem) {
  cSubclassingThunk thunk;
  EXPECT_TRUE(thunk.AddBeforeMsgs({}));
  // False means that an entry was refused, not that the call did nothing: the first kWmSize is
  // kept, as the next line shows.
  EXPECT_FALSE(thunk.AddBeforeMsgs({kWmSize, kWmSize}));
  EXPECT_TRUE(thunk.HasBeforeMsgs(kWmSize));
  EXPECT_FALSE(thunk.RemoveBeforeMsg(kWmPaint));
  EXPECT_TRUE(thunk.RemoveBeforeMsg(kWmSize));
  EXPECT_FALSE(thunk.HasBeforeMsgs(kWmSize));  // one entry only: removing it empties the list
  thunk.SetAllBeforeMsgs(true);
  // The flag sends everything to Before but is kept apart from the list, so a lookup still finds
  // no entry.
  EXPECT_FALSE(thunk.HasBeforeMsgs(kWmSize));
  EXPECT_TRUE(thunk.AddAfterMsgs({kWmSize, kWmMove}));
  EXPECT_FALSE(thunk.AddAfterMsgs({kWmMove}));
  EXPECT_TRUE(thunk.HasAfterMsgs(kWmMove));
  // Without a subclassed window there is no original to call, and the answer is an empty value,
  // not 0.
  EXPECT_TRUE(thunk.CallOrigWndProc(kWmSize, 0, 0).IsEmpty());
}

TEST_F(subclass_rules, ASecondSubclassIsRefusedAndTheFirstStays) {
  const HWND other = zvtest::MakeFakeWindow("ZvFakeOther");
  cSubclassingThunk thunk;
  thunk.AddBeforeMsgs({kWmSize});
  ASSERT_TRUE(thunk.Subclass(hwnd, sink));
  EXPECT_FALSE(thunk.Subclass(other, sink));
  EXPECT_EQ(thunk.hwnd(), hwnd);
  EXPECT_EQ(GetWindowLong(hwnd, kGwlWndProc), thunk.ThunkAddress());
  // The refused call must not have touched the other window's procedure either.
  EXPECT_NE(GetWindowLong(other, kGwlWndProc), thunk.ThunkAddress());
  SendMessage(hwnd, kWmSize, 0, 0);
  EXPECT_EQ(sink->before, std::vector<UINT>{kWmSize});
  EXPECT_EQ(thunk.CallOrigWndProc(kWmPaint, 0, 0).ToLong(), static_cast<int>(1000 + kWmPaint));
  EXPECT_EQ(sink->before.size(), 1u);  // the original alone, not the sink
  DestroyWindow(other);
}

TEST_F(subclass_rules, ASubclassOfNoWindowFailsAndLeavesTheObjectFree) {
  cSubclassingThunk thunk;
  thunk.AddBeforeMsgs({kWmSize});
  EXPECT_FALSE(thunk.Subclass(987654321, sink));
  EXPECT_EQ(thunk.hwnd(), 0);
  EXPECT_FALSE(thunk.Unsubclass());
  EXPECT_TRUE(thunk.CallOrigWndProc(kWmSize, 0, 0).IsEmpty());
  // The sink is not held after the failure.
  EXPECT_EQ(sink.use_count(), 1);
  ASSERT_TRUE(thunk.Subclass(hwnd, sink));
  // The before list filled ahead of the failed attempt still holds: nothing is added again, yet
  // the sink sees the message.
  EXPECT_EQ(SendMessage(hwnd, kWmSize, 0, 0), static_cast<LRESULT>(1000 + kWmSize));
  EXPECT_EQ(sink->before, std::vector<UINT>{kWmSize});
}

// Procedures are removed here in the order they were set, not in reverse. The second has the
// first's address as its original, so the first cannot vanish: it stays as a pass-through that no
// longer calls its sink.
TEST_F(subclass_rules, TheFirstOfTwoLeftInTheChainPassesMessagesOn) {
  auto second = std::make_shared<Sink>();
  auto first = std::make_unique<cSubclassingThunk>();
  cSubclassingThunk other;
  first->AddBeforeMsgs({kWmSize});
  other.AddBeforeMsgs({kWmSize});
  ASSERT_TRUE(first->Subclass(hwnd, sink));
  // Kept in a local, since the object that could tell the address is destroyed before the checks.
  const WNDPROC firstProc = first->ThunkAddress();
  ASSERT_TRUE(other.Subclass(hwnd, second));
  EXPECT_TRUE(first->Unsubclass());
  first.reset();
  EXPECT_TRUE(IsWindowProc(firstProc));  // still in the chain, under the second
  // The way is second procedure, pass-through, original; the 1000 + kWmSize shows that the last
  // link still works.
  EXPECT_EQ(SendMessage(hwnd, kWmSize, 0, 0), static_cast<LRESULT>(1000 + kWmSize));
  EXPECT_TRUE(sink->before.empty());
  EXPECT_EQ(second->before, std::vector<UINT>{kWmSize});
  // The window releases the pass-through with its last message.
  other.Unsubclass();
  DestroyWindow(hwnd);
  EXPECT_FALSE(IsWindowProc(firstProc));
  hwnd = 0;
}

TEST_F(subclass_rules, UnsubclassWithDontFreeInsideBeforeFinishesTheMessage) {
  cSubclassingThunk thunk;
  thunk.AddBeforeMsgs({kWmSize});
  const WNDPROC original = GetWindowLong(hwnd, kGwlWndProc);
  sink->onBefore = [&](bool&, LRESULT&, UINT&, WPARAM& w) {
    EXPECT_TRUE(thunk.Unsubclass());
    // Written after Unsubclass on purpose: the running message must still carry this change on to
    // the original, which gets wParam 9 instead of 1.
    w = 9;
  };
  // The third argument makes the thunk hold the sink weakly, the fourth is the don't-free flag;
  // here the sink is held strongly.
  ASSERT_TRUE(thunk.Subclass(hwnd, sink, false, true));
  const WNDPROC procedure = thunk.ThunkAddress();
  EXPECT_EQ(SendMessage(hwnd, kWmSize, 1, 2), static_cast<LRESULT>(1000 + kWmSize));
  EXPECT_EQ(OriginalCalls().back(), (Call{kWmSize, 9, 2}));
  EXPECT_EQ(GetWindowLong(hwnd, kGwlWndProc), original);
  EXPECT_EQ(thunk.hwnd(), 0);
  // Out of the chain: released once the running message returned, not leaked.
  EXPECT_FALSE(IsWindowProc(procedure));
  // The window has its original procedure back, so this message passes the sink by and its count
  // stays at 1.
  EXPECT_EQ(SendMessage(hwnd, kWmSize, 1, 2), static_cast<LRESULT>(1000 + kWmSize));
  EXPECT_EQ(sink->before.size(), 1u);
}

TEST_F(subclass_rules, TheWindowsDestructionEndsTheProcedure) {
  cSubclassingThunk thunk;
  thunk.AddBeforeMsgs({kWmNcDestroy});
  ASSERT_TRUE(thunk.Subclass(hwnd, sink));
  const WNDPROC procedure = thunk.ThunkAddress();
  DestroyWindow(hwnd);
  EXPECT_EQ(sink->before, std::vector<UINT>{kWmNcDestroy});
  EXPECT_FALSE(IsWindowProc(procedure));
  EXPECT_EQ(thunk.hwnd(), hwnd);  // kept until Unsubclass, which only resets
  EXPECT_TRUE(thunk.Unsubclass());
  EXPECT_EQ(thunk.hwnd(), 0);
  hwnd = 0;
}

// Here a is removed while b still lies over it, which leaves a as a pass-through. With don't-free
// on this family it outlives even the window, so the test frees it by hand at the end.
TEST_F(subclass_rules, OnThe9xFamilyAPassThroughWithDontFreeStays) {
  SetVersion({4, 10, 1, true});
  const HWND second = zvtest::MakeFakeWindow("ZvFake9x");
  cSubclassingThunk a, b;
  ASSERT_TRUE(a.Subclass(second, sink, false, true));
  ASSERT_TRUE(b.Subclass(second, sink));
  const WNDPROC procedure = a.ThunkAddress();
  a.Unsubclass();
  b.Unsubclass();
  DestroyWindow(second);
  EXPECT_TRUE(IsWindowProc(procedure));
  // The version set above is not tied to this fixture; it is put back so that later tests do not
  // run under it.
  SetVersion({});
  FreeWindowProc(procedure);
}

TEST_F(subclass_rules, ADeadWeakSinkIsNotCalled) {
  cSubclassingThunk thunk;
  thunk.SetAllBeforeMsgs(true);
  thunk.SetAllAfterMsgs(true);
  {
    auto weak = std::make_shared<Sink>();
    // Held weakly, the sink dies with the block's own pointer; the thunk stays on the window with
    // both flags set and must pass the next message straight on.
    ASSERT_TRUE(thunk.Subclass(hwnd, weak, true));
    SendMessage(hwnd, kWmSize, 0, 0);
    EXPECT_EQ(weak->before.size(), 1u);
  }
  // Freed: a call would read freed memory (the sanitizer build sees it).
  EXPECT_EQ(SendMessage(hwnd, kWmSize, 0, 0), static_cast<LRESULT>(1000 + kWmSize));
}

TEST_F(subclass_rules, AQtWheelArrivesAs522NegativeTowardsTheUser) {
  QWidget widget;
  widget.resize(50, 50);
  const HWND h = BindWidget(&widget, "ThunderForm");
  // Binding a widget a second time gives the handle it already has, not a new window.
  EXPECT_EQ(BindWidget(&widget, "ThunderForm"), h);
  cSubclassingThunk thunk;
  thunk.AddBeforeMsgs({kWmMouseWheel});
  std::vector<WPARAM> wheels;
  sink->onBefore = [&](bool& handled, LRESULT&, UINT&, WPARAM& w) {
    wheels.push_back(w);
    handled = true;
  };
  ASSERT_TRUE(thunk.Subclass(h, sink));
  QWheelEvent toUser(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &toUser);
  // An ASSERT, because wheels[0] is read next and exists only if the message arrived.
  ASSERT_EQ(sink->before, std::vector<UINT>{522});
  EXPECT_LT(wheels[0], 0);
  // The wheel step lies in the high word: -120 reads there as 65416 (0xFF88) and becomes -120
  // again as a signed 16-bit number.
  EXPECT_EQ(static_cast<std::int16_t>((wheels[0] >> 16) & 0xFFFF), -120);
  EXPECT_TRUE(toUser.isAccepted());
  // Not handled: the event reaches Qt.
  sink->onBefore = nullptr;
  QWheelEvent away(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &away);
  EXPECT_EQ(sink->before.size(), 2u);
}

// Qt events must come out as window messages in this order: show and hide each give a
// kWmShowWindow, the palette change gives kWmSysColorChange, and deleting the widget gives
// kWmDestroy before kWmNcDestroy.
TEST_F(subclass_rules, BoundWidgetsReportShowHideAndDestruction) {
  auto widget = std::make_unique<QWidget>();
  const HWND h = BindWidget(widget.get(), "ThunderForm");
  cSubclassingThunk thunk;
  thunk.AddAfterMsgs({kWmShowWindow, kWmDestroy, kWmNcDestroy, kWmSysColorChange});
  ASSERT_TRUE(thunk.Subclass(h, sink));
  widget->show();
  widget->hide();
  QEvent palette(QEvent::PaletteChange);
  QApplication::sendEvent(widget.get(), &palette);
  widget.reset();
  EXPECT_EQ(sink->after, (std::vector<UINT>{kWmShowWindow, kWmShowWindow, kWmSysColorChange,
                                            kWmDestroy, kWmNcDestroy}));
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace

namespace {

TEST_F(subclass_rules, AnMdiAreaAnswersWhichChildIsActive) {
  QMdiArea area;
  const HWND client = BindMdiClient(&area);
  EXPECT_EQ(GetClassName(client), "MDIClient");
  // With no child window yet, the answer is 0.
  EXPECT_EQ(SendMessage(client, kWmMdiGetActive, 0, 0), 0);
  // Not deleted here: addSubWindow puts the form under the sub-window, which the area owns and
  // destroys.
  auto* form = new QWidget;
  QMdiSubWindow* sub = area.addSubWindow(form);
  area.show();
  sub->show();
  area.setActiveSubWindow(sub);
  // The answer is the handle of the form inside, not that of the QMdiSubWindow framing it.
  EXPECT_EQ(SendMessage(client, kWmMdiGetActive, 0, 0), ctlhost::WindowHandle(form));
}

}  // namespace
