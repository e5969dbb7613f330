#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "hookmenu/cMemDC.h"
#include "hookmenu/zvMenuControl.h"
#include "platform/gdi/System.h"
#include "tests/hookmenu/FakeWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace winmsg;
using ctlhost::StdPicture;
using zv::zvMenuControl;

constexpr UINT kOdsSelected = 0x1;

gdi::Rect FakeMeasure(const ctlhost::StdFont&, const std::string& text) {
  return {0, 0, static_cast<int>(text.size()) * 7, 13};
}

// A form with File (Open with an icon, Check checked, a separator, Recent with a submenu,
// Gone grayed) on its bar; items drawn into a white surface of their own.
struct DrawForm {
  HWND hwnd = zvtest::MakeFakeWindow("ZvDrawForm");
  menu::FormMenus menus;
  menu::MenuControl& file = menus.Add("mnuFile", "&File");
  menu::MenuControl& open = menus.Add("mnuOpen", "&Open\tCtrl+O", &file);
  menu::MenuControl& check = menus.Add("mnuCheck", "&Check", &file);
  menu::MenuControl& sep = menus.Add("mnuSep", "-", &file);
  menu::MenuControl& recent = menus.Add("mnuRecent", "&Recent", &file);
  menu::MenuControl& mru = menus.Add("mnuMru", "&1 a.txt", &recent, 0);
  menu::MenuControl& gone = menus.Add("mnuGone", "&Gone", &file);
  std::shared_ptr<zvMenuControl> control = zvMenuControl::Create();
  QImage image{200, 40, QImage::Format_RGB32};
  gdi::HDC dc = 0;
  std::vector<std::string> highlights;
  DrawForm() {
    check.SetChecked(true);
    gone.SetEnabled(false);
    menus.Attach(hwnd);
    control->SetTextMeasure(&FakeMeasure);
    control->Highlight = [this](const std::string& c) { highlights.push_back(c); };
    control->Init(hwnd);
    SendMessage(hwnd, kWmInitMenuPopup, Popup(), 0);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(0xFFFF0000);
    control->SetBitmap(open, StdPicture::FromImage(icon, StdPicture::kBitmap));
    dc = gdi::CreateImageDC(&image);
  }
  ~DrawForm() {
    gdi::DeleteDC(dc);
    DestroyWindow(hwnd);
  }
  menu::HMENU Bar() { return menu::GetMenu(hwnd); }
  menu::HMENU Popup() { return menu::GetSubMenu(menu::GetMenu(hwnd), 0); }
  // Draws the item at the position into (l, t, r, b) of a white surface.
  LRESULT Draw(menu::HMENU m, int p, UINT itemState, Rect rc = {10, 5, 150, 28}) {
    image.fill(Qt::white);
    gdi::SelectClipRgn(dc, 0);  // each paint of a menu has a context of its own
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimData | menu::kMiimId;
    menu::GetMenuItemInfo(m, static_cast<UINT>(p), true, &info);
    DrawItemStruct dis;
    dis.CtlType = kOdtMenu;
    dis.itemID = info.wID;
    dis.itemData = info.dwItemData;
    dis.itemState = itemState;
    dis.hwndItem = m;
    dis.hDC = static_cast<std::uint32_t>(dc);
    dis.rcItem = rc;
    return SendMessage(hwnd, kWmDrawItem, 0, dis.lparam());
  }
  QColor At(int x, int y) const { return QColor(image.pixel(x, y)); }
};

QColor Rgb(std::uint32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

TEST(menu_draw, TheOpenBarItemCastsItsShadowOnTheRight) {
  DrawForm f;
  f.control->SetDrawStyle(zvMenuControl::MS_Custom);
  f.control->SetUserProperty("UserTopMenuBackColour", com::Value(0xFFFFFF));
  ASSERT_EQ(f.Draw(f.Bar(), 0, kOdsSelected, {10, 5, 50, 24}), 1);
  // Columns r, r + 1, r + 2 from row t + 3 down to b - 1.
  for (int y : {8, 15, 23}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(f.At(50, y), QColor(0xBF, 0xBF, 0xBF));
    EXPECT_EQ(f.At(51, y), QColor(0xD4, 0xD4, 0xD4));
    EXPECT_EQ(f.At(52, y), QColor(0xEA, 0xEA, 0xEA));
  }
  EXPECT_EQ(f.At(50, 7), QColor(Qt::white));
  EXPECT_EQ(f.At(50, 24), QColor(Qt::white));
  EXPECT_EQ(f.At(53, 15), QColor(Qt::white));
  // No shadow without DisplayShadow.
  f.control->SetDisplayShadow(false);
  f.Draw(f.Bar(), 0, kOdsSelected, {10, 5, 50, 24});
  EXPECT_EQ(f.At(50, 15), QColor(Qt::white));
}

TEST(menu_draw, CustomColoursOfZeroPaintBarBoxAndSideBarBlack) {
  DrawForm f;
  f.control->SetDrawStyle(zvMenuControl::MS_Custom);
  f.Draw(f.Bar(), 0, 0, {10, 5, 50, 24});
  EXPECT_EQ(f.At(12, 6), QColor(Qt::black));  // the bar behind the item
  f.Draw(f.Popup(), 1, kOdsSelected);
  EXPECT_EQ(f.At(12, 10), QColor(Qt::black));   // the side bar
  EXPECT_EQ(f.At(140, 10), QColor(Qt::black));  // inside the selection box
  EXPECT_EQ(f.highlights.back(), "Check");
}

TEST(menu_draw, DefaultPopupItemsHaveTheirIconColumnIconAndCheckMark) {
  DrawForm f;
  const int H = f.control->CurrentMetrics().itemHeight;
  ASSERT_EQ(H, 23);
  // Open: the icon column, the icon in its block, the text area white.
  ASSERT_EQ(f.Draw(f.Popup(), 0, 0), 1);
  EXPECT_EQ(f.At(11, 6), QColor(0xDB, 0xD8, 0xD1));
  EXPECT_EQ(f.At(10 + 10, 5 + 10), QColor(255, 0, 0));
  EXPECT_EQ(f.At(10 + H + 5, 7), QColor(Qt::white));
  // Check: the box and its seven strokes, two rows each.
  f.Draw(f.Popup(), 1, 0);
  const int l = 10, t = 5, c = H / 2, x1 = l + c - 2, yc = t + c;
  const QColor mark = Rgb(gdi::GetSysColor(gdi::kColorMenuText));
  std::vector<std::pair<int, int>> strokes;
  for (int k = 0; k <= 2; ++k) strokes.push_back({x1 + k, yc + k - 1});
  for (int k = 1; k <= 4; ++k) strokes.push_back({x1 + 2 + k, yc - k + 1});
  for (const auto& [x, y] : strokes) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(f.At(x, y), mark);
    EXPECT_EQ(f.At(x, y + 1), mark);
    EXPECT_NE(f.At(x, y + 2), mark);
  }
  // The box's border in the selection border colour.
  const int S = 16, x0 = (H - S - 1) / 2, y0 = (H - S - 5) / 2;
  EXPECT_EQ(f.At(l + x0, t + y0 + 5), Rgb(gdi::GetSysColor(gdi::kColorHighlight)));
  // A grayed item under the mouse: no box, no Highlight.
  f.highlights.clear();
  f.Draw(f.Popup(), 4, kOdsSelected);
  EXPECT_EQ(f.At(140, 10), QColor(Qt::white));
  EXPECT_TRUE(f.highlights.empty());
  // The submenu arrow: its tip at r - H / 3 - 4 on the middle row.
  f.Draw(f.Popup(), 3, 0);
  const int cy = (5 + 28 - 1) / 2, tip = 150 - H / 3 - 4;
  EXPECT_NE(f.At(tip, cy), QColor(Qt::white));
  EXPECT_EQ(f.At(tip + 1, cy), QColor(Qt::white));
  EXPECT_NE(f.At(tip - 2, cy - 2), QColor(Qt::white));
  // The item is cut out of the clip, so the platform's arrow drawn later cannot cover it.
  EXPECT_EQ(gdi::SetPixel(f.dc, 100, 10, 0), 0xFFFFFFFFu);
  EXPECT_NE(gdi::SetPixel(f.dc, 100, 30, 0), 0xFFFFFFFFu);
  // The separator: one line at the middle less one.
  f.Draw(f.Popup(), 2, 0, {10, 5, 150, 7});
  EXPECT_EQ(f.At(10 + H + 12, 5), Rgb(gdi::GetSysColor(gdi::kColorBtnShadow)));
  EXPECT_EQ(f.At(10 + H + 12, 6), QColor(Qt::white));
}

// A disabled item's icon: as it is in the normal style, half blended into the icon column's
// colour in the XP style.
TEST(menu_draw, ADisabledItemsIconFadesInTheXpStyleOnly) {
  DrawForm f;
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(0xFFFF0000);
  f.control->SetBitmap(f.gone, StdPicture::FromImage(icon, StdPicture::kBitmap));
  const int gone = 4;
  const QColor red(255, 0, 0);
  const QColor faded = Rgb(zvMenuControl::pvBlendColour(f.control->ComputedPalette().iconColumn,
                                                        0x0000FF, 128));
  ASSERT_NE(faded, red);
  for (int style : {zvMenuControl::DS_NORMAL, zvMenuControl::DS_XP}) {
    SCOPED_TRACE(style);
    f.control->SetMenuDrawStyle(style);
    ASSERT_EQ(f.Draw(f.Popup(), gone, 0), 1);
    // The icon's block starts at (l + 4, t + 2) with H 23 and BitmapSize 16; the picture
    // sits one pixel in.
    const QColor want = style == zvMenuControl::DS_XP ? faded : red;
    for (auto [x, y] : {std::pair{15, 8}, std::pair{22, 15}, std::pair{30, 23}})
      EXPECT_EQ(f.At(x, y), want) << x << "," << y;
    // An enabled item's icon never fades.
    ASSERT_EQ(f.Draw(f.Popup(), 0, 0), 1);
    EXPECT_EQ(f.At(22, 15), red);
  }
}

TEST(menu_draw, RightToLeftMirrorsColumnCheckAndArrow) {
  DrawForm f;
  f.control->SetRightToLeft(true);
  const int H = f.control->CurrentMetrics().itemHeight;
  const int l = 10, t = 5, r = 150;
  f.Draw(f.Popup(), 1, 0);
  EXPECT_EQ(f.At(r - 3, t + 1), QColor(0xDB, 0xD8, 0xD1));
  EXPECT_EQ(f.At(l + 1, t + 1), QColor(Qt::white));
  const int c = H / 2, x1 = r - c - 6, yc = t + c;
  const QColor mark = Rgb(gdi::GetSysColor(gdi::kColorMenuText));
  EXPECT_EQ(f.At(x1, yc - 1), mark);
  EXPECT_EQ(f.At(x1 + 6, yc - 3), mark);
  f.Draw(f.Popup(), 3, 0);
  const int cy = (t + 28 - 1) / 2, tip = l + (2 * H) / 3 - 4;
  EXPECT_NE(f.At(tip, cy), QColor(Qt::white));
  EXPECT_EQ(f.At(tip - 1, cy), QColor(Qt::white));
}

TEST(menu_draw, AFontHandlersColourStaysUntilTheColoursChange) {
  DrawForm f;
  f.control->SetDrawStyle(zvMenuControl::MS_Custom);
  f.control->SetUseSystemFont(false);
  std::vector<std::string> captions;
  f.control->CustomDrawItemFont = [&](ctlhost::StdFont&, std::string& caption,
                                      std::uint32_t& fore) {
    captions.push_back(caption);
    if (captions.size() == 1) fore = 0x0000FF;
  };
  f.Draw(f.Popup(), 0, 0);
  f.Draw(f.Popup(), 1, 0);  // the handler leaves the colour
  EXPECT_EQ(captions, (std::vector<std::string>{"Open", "Check"}));
  bool red = false;
  for (int y = 5; y < 28 && !red; ++y)
    for (int x = 40; x < 140 && !red; ++x) red = f.At(x, y) == QColor(255, 0, 0);
  EXPECT_TRUE(red);
  EXPECT_EQ(f.control->ComputedPalette().itemText, 0x0000FFu);
  SendMessage(f.hwnd, kWmSysColorChange, 0, 0);
  EXPECT_EQ(f.control->ComputedPalette().itemText, 0x80000000u | gdi::kColorWindowText);
}

TEST(menu_draw, AForeignItemIsLeftToTheForm) {
  DrawForm f;
  DrawItemStruct dis;
  dis.CtlType = kOdtMenu;
  dis.itemID = 9999;
  dis.itemData = 1;
  dis.hwndItem = f.Bar();
  dis.hDC = static_cast<std::uint32_t>(f.dc);
  dis.rcItem = {0, 0, 20, 20};
  EXPECT_EQ(SendMessage(f.hwnd, kWmDrawItem, 0, dis.lparam()),
            static_cast<LRESULT>(1000 + kWmDrawItem));
  ASSERT_FALSE(f.highlights.empty());
  EXPECT_EQ(f.highlights.back(), "");
}

// The File menu drawn with real fonts: each item's caption and shortcut, measured in the font
// the drawing really used, fit between the icon column and the right margin of the pop-up,
// whose width is its widest item's measure and the check-mark room the platform adds to it.
// Also with a bold control font, and in Norwegian.
TEST(menu_draw, EveryItemsTextFitsThePopupWidth) {
  struct Case {
    const char* name;
    bool bold;
    std::vector<const char*> items;
  };
  const std::vector<Case> cases = {
      {"plain", false, {"&Add/change Unit", "&Open\tCtrl+O", "E&xit"}},
      {"bold", true, {"&Add/change Unit", "&Open\tCtrl+O", "E&xit"}},
      {"nb", false, {"&Legg til/endre enhet", "Å&pne\tCtrl+Ø", "&Avslutt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND hwnd = zvtest::MakeFakeWindow("ZvFitForm");
    menu::FormMenus menus;
    menu::MenuControl& file = menus.Add("mnuFile", "&File");
    for (std::size_t i = 0; i < c.items.size(); ++i)
      menus.Add("mnuItem" + std::to_string(i), c.items[i], &file);
    menus.Attach(hwnd);
    auto control = zvMenuControl::Create();
    control->SetUseSystemFont(false);
    control->SetDrawStyle(zvMenuControl::MS_Custom);
    control->SetFont(ctlhost::StdFont("Tahoma", 8, c.bold));
    std::vector<ctlhost::StdFont> drawnIn;
    control->CustomDrawItemFont = [&](ctlhost::StdFont& font, std::string&, std::uint32_t&) {
      drawnIn.push_back(font);
    };
    control->Init(hwnd);
    const menu::HMENU popup = menu::GetSubMenu(menu::GetMenu(hwnd), 0);
    SendMessage(hwnd, kWmInitMenuPopup, popup, 0);
    const int n = menu::GetMenuItemCount(popup);
    std::vector<MeasureItemStruct> measured(static_cast<std::size_t>(n));
    std::vector<menu::MenuItemInfo> infos(static_cast<std::size_t>(n));
    int width = 0, height = 0;
    for (int p = 0; p < n; ++p) {
      auto& info = infos[static_cast<std::size_t>(p)];
      info.fMask = menu::kMiimData | menu::kMiimId;
      menu::GetMenuItemInfo(popup, static_cast<UINT>(p), true, &info);
      auto& mis = measured[static_cast<std::size_t>(p)];
      mis.CtlType = kOdtMenu;
      mis.itemID = info.wID;
      mis.itemData = info.dwItemData;
      ASSERT_EQ(SendMessage(hwnd, kWmMeasureItem, 0, mis.lparam()), 1);
      width = std::max(width, static_cast<int>(mis.itemWidth));
      height += static_cast<int>(mis.itemHeight);
    }
    width += gdi::GetSystemMetrics(gdi::kSmCxMenuCheck) - 1;
    // The items drawn one under the other, as the pop-up lays them out.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const gdi::HDC dc = gdi::CreateImageDC(&image);
    const int H = control->CurrentMetrics().itemHeight;
    int y = 0;
    for (int p = 0; p < n; ++p) {
      const auto& mis = measured[static_cast<std::size_t>(p)];
      DrawItemStruct dis;
      dis.CtlType = kOdtMenu;
      dis.itemID = mis.itemID;
      dis.itemData = mis.itemData;
      dis.hwndItem = popup;
      dis.hDC = static_cast<std::uint32_t>(dc);
      dis.rcItem = {0, y, width, y + static_cast<int>(mis.itemHeight)};
      gdi::SelectClipRgn(dc, 0);
      ASSERT_EQ(SendMessage(hwnd, kWmDrawItem, 0, dis.lparam()), 1);
      y += static_cast<int>(mis.itemHeight);
    }
    gdi::DeleteDC(dc);
    image.save(QString::fromStdString(
        (testsupport::ArtifactsDir() / (std::string("menu-fit-") + c.name + ".png")).string()));
    ASSERT_EQ(drawnIn.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const std::string text = c.items[i];
      SCOPED_TRACE(text);
      EXPECT_EQ(drawnIn[i].Bold(), c.bold);
      zv::cMemDC probe;
      probe.Init(1, 1);
      probe.SetFont(&drawnIn[i]);
      const auto textWidth = [&](const std::string& s) {
        int l = 0, t = 0, r = 0, b = 0;
        probe.DrawText(s, l, t, r, b, gdi::kDtCalcRect | gdi::kDtSingleLine);
        return r - l;
      };
      const std::size_t tab = text.find('\t');
      int need = textWidth(text.substr(0, tab));
      if (tab != std::string::npos) need += textWidth(text.substr(tab + 1)) + 1;
      // The text is drawn from H + 10 to H short of the pop-up's right edge.
      EXPECT_LE(need, width - 2 * H - 10);
    }
    DestroyWindow(hwnd);
  }
}

}  // namespace
