#include <gtest/gtest.h>

#include <string>

#include "hookmenu/zvMenuControl.h"
#include "platform/gdi/System.h"
#include "tests/hookmenu/FakeWindow.h"

namespace {

using namespace winmsg;
using namespace menu;
using zv::zvMenuControl;

// Every text is 13 pixels high; "Item one\tCtrl+1" is 80 wide in one line; anything else 8 a
// character.
gdi::Rect FakeMeasure(const ctlhost::StdFont&, const std::string& text) {
  const int w = text == "Item one\tCtrl+1" ? 80 : static_cast<int>(text.size()) * 8;
  return {0, 0, w, 13};
}

struct MeasuredForm {
  HWND hwnd = zvtest::MakeFakeWindow("ZvMeasureForm");
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  std::shared_ptr<zvMenuControl> control = zvMenuControl::Create();
  MeasuredForm() {
    AppendMenu(file, 0, 11, "Item one\tCtrl+1");
    AppendMenu(file, kMfSeparator, 0, "");
    AppendMenu(file, 0, 12, "&&Save && &Exit");
    AppendMenu(bar, kMfPopup, file, "Item one\tCtrl+1");
    SetMenu(hwnd, bar);
    control->SetTextMeasure(&FakeMeasure);
    control->Init(hwnd);
    SendMessage(hwnd, kWmInitMenuPopup, file, 0);
  }
  ~MeasuredForm() {
    DestroyWindow(hwnd);
    DestroyMenu(bar);
  }
  // WM_MEASUREITEM for the item at the position; the answer and the record.
  std::pair<LRESULT, MeasureItemStruct> Measure(HMENU m, int p) {
    MenuItemInfo info;
    info.fMask = kMiimData | kMiimId;
    GetMenuItemInfo(m, static_cast<UINT>(p), true, &info);
    MeasureItemStruct mis;
    mis.CtlType = kOdtMenu;
    mis.itemID = info.wID;
    mis.itemData = info.dwItemData;
    const LRESULT r = SendMessage(hwnd, kWmMeasureItem, 0, mis.lparam());
    return {r, mis};
  }
};

TEST(menu_measure, HeightsFollowTheTextAndTheBitmapSize) {
  MeasuredForm f;
  EXPECT_EQ(f.control->CurrentMetrics().textHeight, 20);
  EXPECT_EQ(f.control->CurrentMetrics().itemHeight, 23);
  EXPECT_EQ(f.control->CurrentMetrics().edge, 2);
  EXPECT_EQ(f.control->CurrentMetrics().frame, 3);
  f.control->SetBitmapSize(24);
  EXPECT_EQ(f.control->CurrentMetrics().itemHeight, 31);
  f.control->SetBitmapSize(16);
  EXPECT_EQ(f.Measure(f.file, 1).second.itemHeight, 2u);
  EXPECT_EQ(f.Measure(f.file, 0).second.itemHeight, 23u);
}

TEST(menu_measure, WidthsOfPopupBarSeparatorAndForeignItems) {
  MeasuredForm f;
  AppendMenu(f.file, 0, 13, "Wide\tW");
  SendMessage(f.hwnd, kWmInitMenuPopup, f.file, 0);
  struct Case {
    const char* name;
    HMENU menu;
    int position;
    UINT width;
  };
  // The whole text with its tab and shortcut in one line, and two item heights and 8 more
  // on a pop-up item, 2 on the bar; never its parts apart.
  for (const Case& c : {Case{"pop-up", f.file, 0, 80 + 46 + 8},
                        Case{"parts wider", f.file, 3, 48 + 46 + 8}, Case{"bar", f.bar, 0, 82}}) {
    SCOPED_TRACE(c.name);
    auto [handled, mis] = f.Measure(c.menu, c.position);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(mis.itemWidth, c.width);
  }
  // An item whose data names an entry of another identifier: 50 wide, left to the form.
  MeasureItemStruct foreign;
  foreign.CtlType = kOdtMenu;
  foreign.itemID = 999;
  foreign.itemData = 1;
  EXPECT_EQ(SendMessage(f.hwnd, kWmMeasureItem, 0, foreign.lparam()),
            static_cast<LRESULT>(1000 + kWmMeasureItem));
  EXPECT_EQ(foreign.itemWidth, 50u);
  // Another control type, or a number that is no record: nothing written.
  MeasureItemStruct list;
  list.CtlType = 2;
  SendMessage(f.hwnd, kWmMeasureItem, 0, list.lparam());
  EXPECT_EQ(list.itemWidth, 0u);
  SendMessage(f.hwnd, kWmMeasureItem, 0, 12345);
}

TEST(menu_measure, ThePaletteBlendsSystemColours) {
  EXPECT_EQ(zvMenuControl::pvBlendColour(0x80000000u | gdi::kColorBtnFace,
                                         0x80000000u | gdi::kColorWindow, 214),
            gdi::FromHex(0xDBD8D1));
  // Whole channels over 255 never give an exact half: plain rounding to the nearer.
  EXPECT_EQ(zvMenuControl::pvBlendColour(0xFFFFFF, 0x000000, 0), 0u);
  EXPECT_EQ(zvMenuControl::pvBlendColour(0xFFFFFF, 0x000000, 255), 0xFFFFFFu);
  EXPECT_EQ(zvMenuControl::pvBlendColour(0x0000FF, 0x000000, 70), 0x000046u);   // 70.0
  EXPECT_EQ(zvMenuControl::pvBlendColour(0x000001, 0x000000, 128), 0x000001u);  // 0.502 up
  EXPECT_EQ(zvMenuControl::pvBlendColour(0x000000, 0x0000FF, 128), 0x00007Fu);
  MeasuredForm f;
  const auto& p = f.control->ComputedPalette();
  EXPECT_EQ(p.iconColumn, gdi::FromHex(0xDBD8D1));
  EXPECT_EQ(p.selectionBorder, 0x80000000u | gdi::kColorHighlight);
  EXPECT_EQ(p.menuBar, 0x80000000u | gdi::kColorMenu);  // no flat menus here
  // At 8 bits the plain palette: system colours only.
  gdi::SetDisplayBitsPerPixel(8);
  f.control->SetBitmapSize(16);
  EXPECT_TRUE(f.control->CurrentMetrics().plain);
  EXPECT_EQ(f.control->ComputedPalette().iconColumn, 0x80000000u | gdi::kColorBtnFace);
  EXPECT_EQ(f.control->ComputedPalette().selectionFill, 0x80000000u | gdi::kColorWindow);
  gdi::SetDisplayBitsPerPixel(32);
  f.control->SetBitmapSize(16);
  EXPECT_FALSE(f.control->CurrentMetrics().plain);
}

TEST(menu_measure, MnemonicsAfterDoubledAmpersands) {
  MeasuredForm f;
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 'e', f.file), 0x20000 + 2);
  // Only the lower-cased mnemonic matches the character given.
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 'E', f.file),
            static_cast<LRESULT>(1000 + kWmMenuChar));
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 's', f.file),
            static_cast<LRESULT>(1000 + kWmMenuChar));
}

// Norwegian captions: the mnemonic is the whole letter after "&", lower-cased as a letter.
TEST(menu_measure, NorwegianMnemonics) {
  MeasuredForm f;
  AppendMenu(f.file, 0, 13, "\xC3\x85&pne fil");        // "Åpne fil": p
  AppendMenu(f.file, 0, 14, "Lagre &\xC3\x98yeblikk");  // "Lagre Øyeblikk": Ø
  SendMessage(f.hwnd, kWmInitMenuPopup, f.file, 0);
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 'p', f.file), 0x20000 + 3);
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 0xF8, f.file), 0x20000 + 4);  // ø
  EXPECT_EQ(SendMessage(f.hwnd, kWmMenuChar, 0xD8, f.file),                // Ø
            static_cast<LRESULT>(1000 + kWmMenuChar));
  EXPECT_EQ(zvMenuControl::EventCaption("&\xC3\x85pne\tCtrl+O"), "\xC3\x85pne");
}

}  // namespace
