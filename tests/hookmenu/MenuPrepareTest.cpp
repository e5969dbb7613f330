#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hookmenu/zvMenuControl.h"
#include "tests/hookmenu/FakeWindow.h"

namespace {

using namespace winmsg;
using namespace menu;
using zv::zvMenuControl;

std::string Join(std::initializer_list<std::string> parts) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : "\x01") + p;
  return s;
}

// A form with File (Open, a separator, Exit) on its bar, and a pop-up of ten plain items.
struct Form {
  HWND hwnd = zvtest::MakeFakeWindow("ZvFakeForm");
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU tall = CreatePopupMenu();
  Form() {
    AppendMenu(file, 0, 101, "&Open...\tCtrl+O");
    AppendMenu(file, kMfSeparator, 0, "");
    AppendMenu(file, 0, 102, "&&More && E&xit");
    AppendMenu(bar, kMfPopup, file, "&File");
    for (int i = 1; i <= 10; ++i) {
      AppendMenu(tall, 0, 300 + i, "Item " + std::to_string(i));
      if (i == 3) AppendMenu(tall, kMfSeparator, 0, "");
    }
    AppendMenu(bar, kMfPopup, tall, "&Tall");
    SetMenu(hwnd, bar);
  }
  ~Form() {
    DestroyWindow(hwnd);
    DestroyMenu(bar);
  }
  UINT Type(HMENU m, int p) {
    MenuItemInfo info;
    info.fMask = kMiimFType | kMiimData;
    GetMenuItemInfo(m, static_cast<UINT>(p), true, &info);
    return info.fType;
  }
  std::intptr_t Data(HMENU m, int p) {
    MenuItemInfo info;
    info.fMask = kMiimData;
    GetMenuItemInfo(m, static_cast<UINT>(p), true, &info);
    return info.dwItemData;
  }
};

TEST(menu_prepare, InitMakesTheBarOwnerDrawnAndKeepsEachItemsEntry) {
  Form f;
  auto control = zvMenuControl::Create();
  control->Init(f.hwnd);
  ASSERT_EQ(control->ItemEntries().size(), 2u);
  EXPECT_EQ(control->ItemEntries()[0], Join({std::to_string(f.bar), "&File", "0", "1", "0"}));
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(f.Type(f.bar, p), kMftOwnerDraw);
    EXPECT_EQ(f.Data(f.bar, p), p + 1);
  }
  // The pop-up when it opens: the separator keeps its kind.
  SendMessage(f.hwnd, kWmInitMenuPopup, f.file, 0);
  ASSERT_EQ(control->ItemEntries().size(), 5u);
  EXPECT_EQ(control->ItemEntries()[2],
            Join({std::to_string(f.file), "&Open...\tCtrl+O", "0", "0", "101"}));
  EXPECT_EQ(f.Type(f.file, 1), kMftOwnerDraw | kMftSeparator);
  EXPECT_EQ(f.Data(f.file, 2), 5);
  // Opened again: nothing new.
  SendMessage(f.hwnd, kWmInitMenuPopup, f.file, 0);
  EXPECT_EQ(control->ItemEntries().size(), 5u);
  // Mnemonics: "&&" is no mnemonic; the last single "&" marks it.
  LRESULT result = 0;
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 'x', f.file), 0x20000 + 2);
  EXPECT_FALSE(control->pvHandleMenuChar(f.file, 'm', result));
  // Upper case finds nothing: the form's own procedure answers.
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 'X', f.file),
            static_cast<LRESULT>(1000 + kWmMenuChar));
  // The form's end gives every item its own look back.
  DestroyWindow(f.hwnd);
  EXPECT_TRUE(control->ItemEntries().empty());
  MenuItemInfo info;
  info.fMask = kMiimFType | kMiimString | kMiimData;
  GetMenuItemInfo(f.file, 0, true, &info);
  EXPECT_EQ(info.fType, kMftString);
  EXPECT_EQ(info.text, "&Open...\tCtrl+O");
  EXPECT_EQ(info.dwItemData, 0);
  EXPECT_EQ(f.Type(f.file, 1), kMftSeparator);
  EXPECT_EQ(zv::cMenuHook::Current(), nullptr);
}

// A form's end leaves no control current, also when another form's control prepared a menu
// after it: the next menu to open makes its own control current again.
TEST(menu_prepare, AFormsEndLeavesNoControlCurrent) {
  Form a, b;
  auto first = zvMenuControl::Create();
  auto second = zvMenuControl::Create();
  first->Init(a.hwnd);
  second->Init(b.hwnd);
  ASSERT_EQ(zv::cMenuHook::Current(), second);
  DestroyWindow(a.hwnd);
  EXPECT_EQ(zv::cMenuHook::Current(), nullptr);
  SendMessage(b.hwnd, kWmInitMenuPopup, b.file, 0);
  EXPECT_EQ(zv::cMenuHook::Current(), second);
}

// Restoring one menu leaves the other items' data naming their own entries; items that share
// an identifier (the bar's submenu items, separators) each get their own look back.
TEST(menu_prepare, RestoringOneMenuKeepsTheOthersEntriesAndSharedIdentifiers) {
  Form f;
  auto control = zvMenuControl::Create();
  control->Init(f.hwnd);
  SendMessage(f.hwnd, kWmInitMenuPopup, f.file, 0);
  SendMessage(f.hwnd, kWmInitMenuPopup, f.tall, 0);
  const std::size_t all = control->ItemEntries().size();
  ASSERT_EQ(all, 2u + 3u + 11u);
  control->pvRestoreMenus(f.file);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(f.Data(f.file, p), 0);
  EXPECT_EQ(f.Type(f.file, 1), kMftSeparator);
  for (int p = 0; p < GetMenuItemCount(f.tall); ++p) {
    const std::intptr_t data = f.Data(f.tall, p);
    ASSERT_GE(data, 1);
    ASSERT_LE(data, static_cast<std::intptr_t>(control->ItemEntries().size()));
    const auto e = zvMenuControl::ParseEntry(control->ItemEntries()[data - 1]);
    EXPECT_EQ(e.menu, f.tall);
    EXPECT_EQ(e.id, p == 3 ? 0u : GetMenuItemID(f.tall, p));
  }
  // Opened again: new entries, the tall ones untouched.
  SendMessage(f.hwnd, kWmInitMenuPopup, f.file, 0);
  EXPECT_EQ(zvMenuControl::ParseEntry(control->ItemEntries()[f.Data(f.file, 0) - 1]).id, 101u);
  control->pvRestoreMenus(0);
  EXPECT_TRUE(control->ItemEntries().empty());
  for (HMENU m : {f.bar, f.file, f.tall}) {
    for (int p = 0; p < GetMenuItemCount(m); ++p) {
      EXPECT_FALSE(f.Type(m, p) & kMftOwnerDraw) << m << " " << p;
      EXPECT_EQ(f.Data(m, p), 0);
    }
  }
  MenuItemInfo info;
  info.fMask = kMiimString;
  GetMenuItemInfo(f.bar, 1, true, &info);
  EXPECT_EQ(info.text, "&Tall");
}

TEST(menu_prepare, AutoColumnBreaksEveryNItemsButNotOnTheBar) {
  Form f;
  auto control = zvMenuControl::Create();
  control->SetAutoColumn(4);
  control->Init(f.hwnd);
  SendMessage(f.hwnd, kWmInitMenuPopup, f.tall, 0);
  std::vector<int> breaks;  // 1-based among the plain items
  int plain = 0;
  for (int p = 0; p < GetMenuItemCount(f.tall); ++p) {
    const UINT type = f.Type(f.tall, p);
    if (type & kMftSeparator) {
      EXPECT_FALSE(type & kMftMenuBreak);
      continue;
    }
    ++plain;
    if (type & kMftMenuBreak) breaks.push_back(plain);
  }
  EXPECT_EQ(breaks, (std::vector<int>{5, 9}));
  for (int p = 0; p < 2; ++p) EXPECT_FALSE(f.Type(f.bar, p) & kMftMenuBreak);
  // Computed again on the next opening: still the same.
  SendMessage(f.hwnd, kWmInitMenuPopup, f.tall, 0);
  EXPECT_TRUE(f.Type(f.tall, 5) & kMftMenuBreak);
}

TEST(menu_prepare, TheActiveChildsControlAnswersTheProtocol) {
  Form frame;
  HWND active = 0;
  RegisterClass("MDIClient", [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    return m == kWmMdiGetActive ? active : 0;
  });
  WindowSpec spec;
  spec.className = "MDIClient";
  spec.parent = frame.hwnd;
  const HWND client = CreateWindow(spec);
  const HWND child = zvtest::MakeFakeWindow("ZvFakeChild");
  auto childControl = zvMenuControl::Create();
  childControl->Init(child);
  std::vector<WPARAM> selects;
  auto frameControl = zvMenuControl::Create();
  frameControl->Init(frame.hwnd);
  EXPECT_EQ(frameControl->ItemEntries().size(), 2u);  // no child yet: the frame prepared it
  active = child;
  const UINT msg = childControl->InitMenuMsg();
  EXPECT_EQ(msg, frameControl->InitMenuMsg());
  EXPECT_GE(msg, 0xC000u);
  for (WPARAM command = 0; command <= 5; ++command) {
    EXPECT_EQ(SendMessage(child, msg, command, command == 4 ? frame.hwnd : frame.file), 1)
        << command;
  }
  EXPECT_EQ(childControl->FrameWindow(), frame.hwnd);
  EXPECT_EQ(SendMessage(frame.hwnd, 0x0400, 0, 0), 1000 + 0x400);  // no control: the form's
  // The frame forwards: entering the loop hands the child the bar and the frame.
  SendMessage(frame.hwnd, kWmEnterMenuLoop, 0, 0);
  EXPECT_TRUE(childControl->InMenuLoop());
  EXPECT_FALSE(frameControl->InMenuLoop());
  EXPECT_EQ(childControl->MenuBar(), frame.bar);
  // The child's control sees the selection as coming from the frame.
  zv::cSubclassingThunk spy;
  struct Spy : zv::ISubclassingSink {
    std::vector<WPARAM>* out;
    void After(LRESULT&, HWND, UINT, WPARAM, LPARAM) override {}
    void Before(bool&, LRESULT&, HWND&, UINT& m, WPARAM& w, LPARAM&) override {
      if (m == kWmMenuSelect) out->push_back(w);
    }
  };
  auto sink = std::make_shared<Spy>();
  sink->out = &selects;
  spy.AddBeforeMsgs({kWmMenuSelect});
  spy.Subclass(child, sink);
  SendMessage(frame.hwnd, kWmMenuSelect, static_cast<WPARAM>(0x8090) << 16 | 1, frame.bar);
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0], ((static_cast<WPARAM>(0x8090) << 16 | 1) & 0x2000FFFF) | 0x02000000);
  EXPECT_EQ(childControl->SelectionState().itemMenu, frame.bar);
  SendMessage(frame.hwnd, kWmExitMenuLoop, 0, 0);
  EXPECT_FALSE(childControl->InMenuLoop());
  spy.Unsubclass();
  DestroyWindow(child);
  DestroyWindow(client);
}

}  // namespace
