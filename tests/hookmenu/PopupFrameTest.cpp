#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "hookmenu/cMemDC.h"
#include "hookmenu/zvMenuControl.h"
#include "platform/gdi/System.h"
#include "tests/hookmenu/FakeWindow.h"

namespace {

using namespace winmsg;
using zv::zvMenuControl;

gdi::Rect FakeMeasure(const ctlhost::StdFont&, const std::string& text) {
  return {0, 0, static_cast<int>(text.size()) * 7, 13};
}

// A form with File (two items) on its bar, in its menu loop; pop-up windows of the menu class
// made as the platform would, with the bar item at (40, 20)-(90, 40) on the screen.
struct PopupForm {
  HWND hwnd = zvtest::MakeFakeWindow("ZvPopupForm");
  menu::HMENU bar = menu::CreateMenu();
  menu::HMENU file = menu::CreatePopupMenu();
  std::shared_ptr<zvMenuControl> control = zvMenuControl::Create();
  std::vector<std::string> highlights;
  PopupForm() {
    menu::AppendMenu(file, 0, 11, "&Open");
    menu::AppendMenu(file, 0, 12, "E&xit");
    menu::AppendMenu(bar, menu::kMfPopup, file, "&File");
    menu::SetMenu(hwnd, bar);
    menu::SetMenuItemRect(bar, 0, {40, 20, 90, 40});
    menu::SetMenuItemRect(file, 0, {41, 41, 230, 64});
    menu::SetMenuItemRect(file, 1, {41, 64, 230, 87});
    RegisterClass("#32768",
                  [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
    zvMenuControl::SetScreenGrab([](int, int, int w, int h) {
      QImage white(w, h, QImage::Format_RGB32);
      white.fill(Qt::white);
      return white;
    });
    control->SetTextMeasure(&FakeMeasure);
    control->Highlight = [this](const std::string& c) { highlights.push_back(c); };
    control->Init(hwnd);
    SendMessage(hwnd, kWmEnterMenuLoop, 0, 0);
    // The bar item is open: hilited, and the selection names it.
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimState;
    info.fState = menu::kMfsHilite;
    menu::SetMenuItemInfo(bar, 0, true, info);
    SendMessage(hwnd, kWmMenuSelect, 0, bar);
  }
  ~PopupForm() {
    zvMenuControl::SetScreenGrab(nullptr);
    DestroyWindow(hwnd);
    menu::DestroyMenu(bar);
  }
  HWND NewPopup(Rect rect) {
    WindowSpec spec;
    spec.className = "#32768";
    spec.style = kWsPopup | kWsBorder;
    spec.exStyle = kWsExDlgModalFrame | kWsExWindowEdge;
    spec.rect = rect;
    return CreateWindow(spec);
  }
};

QColor Grey(int v) {
  return QColor(v, v, v);
}

TEST(popup_frame, AWindowOf200By300GetsItsFrameBorderAndSoftShadow) {
  PopupForm f;
  const HWND popup = f.NewPopup({40, 39, 240, 339});
  ASSERT_EQ(f.control->PopupWindows(), std::vector<HWND>{popup});
  // The border styles went; the client area is the thinner frame's.
  EXPECT_FALSE(GetWindowLong(popup, kGwlStyle) & kWsBorder);
  EXPECT_FALSE(GetWindowLong(popup, kGwlExStyle) & (kWsExDlgModalFrame | kWsExWindowEdge));
  // The client area spans x 1 to 195 and y 2 to 297 of the window.
  Rect client;
  GetClientRect(popup, &client);
  EXPECT_EQ(client, (Rect{0, 0, 195, 296}));
  NcCalcSizeParams nc;
  nc.rgrc[0] = {40, 39, 240, 339};
  EXPECT_EQ(SendMessage(popup, kWmNcCalcSize, 1, nc.lparam()), 0);
  EXPECT_EQ(nc.rgrc[0], (Rect{41, 41, 236, 337}));
  EXPECT_EQ(nc.rgrc[2], nc.rgrc[0]);
  ASSERT_EQ(f.control->CurrentMetrics().frame, 3);
  zv::cMemDC* frame = f.control->pvBuildPopupFrame(popup);
  ASSERT_NE(frame, nullptr);
  auto at = [&](int x, int y) {
    const std::uint32_t c = frame->GetPixel(x, y);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  };
  const QColor border(0x80, 0x80, 0x80);
  for (int y : {5, 150, 290}) {
    EXPECT_EQ(at(0, y), border);
    EXPECT_EQ(at(194, y), border);
  }
  for (int x : {60, 150, 190}) {
    EXPECT_EQ(at(x, 0), border);
    EXPECT_EQ(at(x, 296), border);
  }
  // The soft shadow's corner on white: 3/4, 2/4 and 1/4 of row 297's weight.
  EXPECT_EQ(at(195, 297), Grey(0xCF));
  EXPECT_EQ(at(196, 297), Grey(0xDF));
  EXPECT_EQ(at(197, 297), Grey(0xEF));
  EXPECT_EQ(at(198, 297), Grey(0xFF));
  EXPECT_EQ(at(195, 150), Grey(0xBF));  // the right shadow, full weight
  // The opening towards the open bar item, across the item less a pixel at each end.
  const QColor column(0xDB, 0xD8, 0xD1);
  EXPECT_EQ(at(1, 0), column);
  EXPECT_EQ(at(48, 0), column);
  EXPECT_EQ(at(49, 0), border);
  EXPECT_EQ(frame, f.control->pvBuildPopupFrame(popup));  // built once
  // Release: hidden, the frame image and the subclasser go.
  ShowWindow(popup, true);
  f.highlights.clear();
  ShowWindow(popup, false);
  EXPECT_FALSE(f.control->HasFrameImage(popup));
  EXPECT_TRUE(f.control->PopupWindows().empty());
  EXPECT_EQ(f.highlights, std::vector<std::string>{""});
  DestroyWindow(popup);
}

// WM_NCCALCSIZE of a taken-over window is the control's alone, with its parameter block or
// without one (then nothing is written).
TEST(popup_frame, FrameSizesAreNeverLeftToTheWindowsOwnProcedure) {
  PopupForm f;
  static std::vector<UINT> seen;
  RegisterClass("#32768", [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    seen.push_back(m);
    return 1000 + m;
  });
  const HWND popup = f.NewPopup({40, 39, 240, 339});
  ASSERT_EQ(f.control->PopupWindows(), std::vector<HWND>{popup});
  for (WPARAM calc : {0u, 1u}) {
    SCOPED_TRACE(calc);
    seen.clear();
    NcCalcSizeParams nc;
    nc.rgrc[0] = {40, 39, 240, 339};
    nc.rgrc[2] = {1, 2, 3, 4};
    EXPECT_EQ(SendMessage(popup, kWmNcCalcSize, calc, nc.lparam()), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kWmNcCalcSize), 0);
    EXPECT_EQ(nc.rgrc[0], calc ? (Rect{41, 41, 236, 337}) : (Rect{40, 39, 240, 339}));
    EXPECT_EQ(nc.rgrc[2], calc ? nc.rgrc[0] : (Rect{1, 2, 3, 4}));
  }
  DestroyWindow(popup);
}

// The form's end lets go of everything the control holds for it: the pop-up windows, the
// frame images (the one kept for the next pop-up too) and the icons.
TEST(popup_frame, TheFormsEndEmptiesPopupsFrameImagesAndIcons) {
  PopupForm f;
  f.control->SetBitmapCollection({{nullptr, 0xFF00FF, "#mnuOpen"}, {nullptr, 0, "#mnuExit"}});
  const HWND first = f.NewPopup({40, 39, 240, 339});
  const HWND second = f.NewPopup({240, 39, 340, 139});
  ASSERT_EQ(f.control->PopupWindows(), (std::vector<HWND>{first, second}));
  ASSERT_NE(f.control->pvBuildPopupFrame(first), nullptr);
  ASSERT_NE(f.control->pvBuildPopupFrame(second), nullptr);
  ShowWindow(first, true);
  ShowWindow(first, false);  // released: its image is kept for the next pop-up
  EXPECT_EQ(f.control->PopupWindows(), std::vector<HWND>{second});
  EXPECT_EQ(f.control->FrameImageCount(), 2);
  DestroyWindow(f.hwnd);
  f.hwnd = 0;
  EXPECT_TRUE(f.control->PopupWindows().empty());
  EXPECT_FALSE(f.control->HasFrameImage(second));
  EXPECT_EQ(f.control->FrameImageCount(), 0);
  EXPECT_TRUE(f.control->GetBitmapCollection().empty());
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(popup_frame, TheFourPositions) {
  PopupForm f;
  const int screenH = gdi::GetSystemMetrics(gdi::kSmCyScreen);
  struct Case {
    const char* name;
    bool fromBar;
    int autoColumn;
    Rect item;
    int x, y;
    int wantY;
  };
  const std::vector<Case> cases = {
      {"below the bar item", true, 0, {40, 20, 90, 40}, 40, 41, 39},
      {"above the bar item", true, 2, {40, 400, 90, 420}, 40, 100, 400 - 300 + 4},
      {"a submenu past the screen's bottom",
       false,
       0,
       {250, screenH - 100, 400, screenH - 80},
       250,
       screenH - 100,
       screenH - 300},
      {"above, past the top", true, 0, {40, 100, 90, 120}, 40, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.control->SetAutoColumn(c.autoColumn);
    const menu::HMENU m = c.fromBar ? f.bar : f.file;
    menu::SetMenuItemRect(m, 0, c.item);
    const HWND popup = f.NewPopup({0, 0, 200, 300});
    if (!c.fromBar) menu::SetMenuWindow(f.file, popup);
    ShowWindow(popup, true);
    SendMessage(f.hwnd, kWmMenuSelect, 0, m);
    SetWindowPos(popup, 0, c.x, c.y, 0, 0, kSwpNoSize | kSwpNoZOrder);
    Rect wr;
    GetWindowRect(popup, &wr);
    EXPECT_EQ(wr.top, c.wantY);
    EXPECT_EQ(wr.bottom - wr.top, 300);
    DestroyWindow(popup);
    EXPECT_TRUE(f.control->PopupWindows().empty());
  }
}

TEST(popup_frame, AWindowOutsideTheMenuLoopIsLeftAlone) {
  PopupForm f;
  SendMessage(f.hwnd, kWmExitMenuLoop, 0, 0);
  const HWND popup = f.NewPopup({0, 0, 100, 100});
  EXPECT_TRUE(f.control->PopupWindows().empty());
  EXPECT_TRUE(GetWindowLong(popup, kGwlStyle) & kWsBorder);
  EXPECT_EQ(f.control->pvBuildPopupFrame(popup), nullptr);
  DestroyWindow(popup);
}

}  // namespace
