/*
 * Checks how a hook thunk hands calls to its sink and how the shared menu hook reports popup
 * windows. The sink's Before sees a call first and may answer it; otherwise the next hook in the
 * chain runs and After may change its result. Fake windows record what reaches their procedure,
 * which shows whether a message went on unchanged. The menu hook keeps one current client across
 * tests, so the popup test clears it at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hookmenu/cHookingThunk.h"
#include "tests/hookmenu/FakeWindow.h"

namespace {

using namespace winmsg;
using zv::cHookingThunk;
using zv::cMenuHook;

// Marks the answer so that the result alone shows the path taken: After adds 1 to what the chain
// returned, a handled Before sets 55.
struct HookSink : zv::IHookingSink {
  int before = 0;
  int after = 0;
  bool handle = false;
  void After(LRESULT& r, int, WPARAM, LPARAM) override {
    ++after;
    r += 1;
  }
  void Before(bool& handled, LRESULT& r, int&, WPARAM&, LPARAM&) override {
    ++before;
    if (handle) {
      handled = true;
      r = 55;
    }
  }
};

struct PopupClient : zv::IMenuHookClient {
  std::vector<HWND> hooked;
  void pvHookPopup(HWND h) override { hooked.push_back(h); }
};

TEST(hook_rules, ASecondHookIsRefusedAndTheFirstStays) {
  auto sink = std::make_shared<HookSink>();
  cHookingThunk thunk;
  EXPECT_FALSE(thunk.Unhook());
  ASSERT_TRUE(thunk.Hook(kWhCallWndProc, sink));
  const HHOOK first = thunk.ThunkAddress();
  EXPECT_FALSE(thunk.Hook(kWhCallWndProc, sink));
  EXPECT_EQ(thunk.ThunkAddress(), first);
  EXPECT_EQ(thunk.HookType(), kWhCallWndProc);
  const HWND h = zvtest::MakeFakeWindow();
  // Creating the window may already have sent messages through the hook, so counting restarts
  // here. One kWmSize must then count once, which a second installed hook would break.
  sink->before = 0;
  SendMessage(h, kWmSize, 0, 0);
  EXPECT_EQ(sink->before, 1);
  DestroyWindow(h);
  EXPECT_TRUE(thunk.Unhook());
  cHookingThunk refused;
  EXPECT_FALSE(refused.Hook(13, sink));  // a type the layer does not offer
}

TEST(hook_rules, AHandledBeforeSkipsTheNextHookAndAfter) {
  int nextCalls = 0;
  // Set before the thunk hooks, so the thunk's later hook runs first and this one is next. Its 10
  // plus After's 1 makes the 11 below.
  const HHOOK next = SetWindowsHookEx(kWhCallWndProc, [&](int, WPARAM, LPARAM) -> LRESULT {
    ++nextCalls;
    return 10;
  });
  auto sink = std::make_shared<HookSink>();
  cHookingThunk thunk;
  ASSERT_TRUE(thunk.Hook(kWhCallWndProc, sink));
  // Not handled: the next hook's answer, then After's change.
  EXPECT_EQ(CallHookProc(thunk.ThunkAddress(), kHcAction, 0, 0), 11);
  EXPECT_EQ(nextCalls, 1);
  sink->handle = true;
  EXPECT_EQ(CallHookProc(thunk.ThunkAddress(), kHcAction, 0, 0), 55);
  EXPECT_EQ(nextCalls, 1);
  EXPECT_EQ(sink->after, 1);
  // Negative codes reach the sink too.
  EXPECT_EQ(CallHookProc(thunk.ThunkAddress(), -1, 0, 0), 55);
  EXPECT_EQ(sink->before, 3);
  thunk.Unhook();
  UnhookWindowsHookEx(next);
}

TEST(hook_rules, RecordReadersReadOnlyLiveRecords) {
  EXPECT_EQ(cHookingThunk::STR(0), "");
  Text text;
  text.text = "Fil";
  EXPECT_EQ(cHookingThunk::STR(text.lparam()), "Fil");
  LPARAM gone = 0;
  {
    CwpStruct cwp;
    cwp.message = kWmPaint;
    cwp.hwnd = 42;
    EXPECT_EQ(cHookingThunk::CWPSTRUCT(cwp.lparam()).message, kWmPaint);
    EXPECT_EQ(cHookingThunk::STR(cwp.lparam()), "");  // a record of another kind
    gone = cwp.lparam();
  }
  // The number outlived its record, so the reader gives an empty record with hwnd 0, not the 42
  // stored above.
  EXPECT_EQ(cHookingThunk::CWPSTRUCT(gone).hwnd, 0);
  EXPECT_EQ(cHookingThunk::CWPSTRUCT(12345).hwnd, 0);
}

TEST(hook_rules, PopupMenuWindowsGoToTheCurrentControlOnly) {
  auto hook = cMenuHook::Instance();
  ASSERT_NE(hook->Hooking()->ThunkAddress(), 0);
  auto client = std::make_shared<PopupClient>();
  RegisterClass("#32768", [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m; });
  WindowSpec popup;
  popup.className = "#32768";
  popup.rect = {0, 0, 10, 10};
  // No control is current: neither creation nor later messages are handed on.
  cMenuHook::SetCurrent({});
  const HWND early = CreateWindow(popup);
  SendMessage(early, 0x01E2, 0, 0);
  EXPECT_TRUE(client->hooked.empty());
  cMenuHook::SetCurrent(client);
  SendMessage(early, kWmPaint, 0, 0);
  EXPECT_TRUE(client->hooked.empty());
  // Another class, and other messages: the message goes on unchanged.
  const HWND fake = zvtest::MakeFakeWindow();
  EXPECT_EQ(SendMessage(fake, kWmCreate, 7, 8), static_cast<LRESULT>(1000 + kWmCreate));
  EXPECT_EQ(zvtest::OriginalCalls().back(), (zvtest::Call{kWmCreate, 7, 8}));
  EXPECT_TRUE(client->hooked.empty());
  const HWND late = CreateWindow(popup);
  EXPECT_EQ(SendMessage(late, 0x01E2, 0, 0), 0x01E2);
  // The window late is listed once for its creation and once for 0x01E2; the kWmPaint sent to
  // early added nothing.
  EXPECT_EQ(client->hooked, (std::vector<HWND>{late, late}));
  // A control that went away is no longer current.
  client.reset();
  // The test held the only owning pointer, so the hook must not keep its client alive.
  EXPECT_EQ(cMenuHook::Current(), nullptr);
  for (HWND h : {early, late, fake}) DestroyWindow(h);
  cMenuHook::SetCurrent({});
}

}  // namespace
