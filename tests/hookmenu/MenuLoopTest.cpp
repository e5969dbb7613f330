#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "hookmenu/zvMenuControl.h"
#include "platform/menu/MenuWindows.h"

namespace {

using namespace winmsg;
using zv::zvMenuControl;

// A form with File (Open, a separator, Recent with one file, Exit) and its bar strip, its
// menus drawn by a menu control.
struct LoopForm {
  QWidget widget;
  HWND hwnd = BindWidget(&widget, "ThunderRT6FormDC");
  menu::FormMenus menus;
  menu::MenuBarStrip* strip = nullptr;
  std::shared_ptr<zvMenuControl> control = zvMenuControl::Create();
  std::vector<std::string> clicks;
  LoopForm() {
    widget.resize(300, 200);
    auto* layout = new QVBoxLayout(&widget);
    menu::MenuControl& file = menus.Add("mnuFile", "&File");
    menus.Add("mnuOpen", "&Open", &file).Click = [this] { clicks.push_back("Open"); };
    menus.Add("mnuSep", "-", &file);
    menu::MenuControl& recent = menus.Add("mnuRecent", "&Recent", &file);
    menus.Add("mnuMru", "&1 a.dat", &recent, 0).Click = [this] { clicks.push_back("Mru"); };
    menus.Add("mnuExit", "E&xit", &file).Click = [this] { clicks.push_back("Exit"); };
    menu::MenuControl& edit = menus.Add("mnuEdit", "&Edit");
    menus.Add("mnuUndo", "&Undo", &edit).Click = [this] { clicks.push_back("Undo"); };
    menus.Attach(hwnd);
    strip = new menu::MenuBarStrip(hwnd, &widget);
    layout->addWidget(strip);
    widget.show();
    control->InitProperties(hwnd);
    strip->Relayout();
    QApplication::processEvents();
  }
  ~LoopForm() {
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    QApplication::processEvents();
  }
  void Key(int key, const QString& text = {}) {
    if (!strip->InMenuLoop()) return;
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(popup, &e);
    QApplication::processEvents();
  }
};

TEST(menu_loop, ArrowsAndEnterRunTheCommandAndEndTheLoop) {
  LoopForm f;
  ASSERT_TRUE(f.strip->OpenItem(0));
  EXPECT_TRUE(f.strip->InMenuLoop());
  EXPECT_TRUE(f.control->InMenuLoop());
  ASSERT_EQ(f.strip->OpenPopups().size(), 1u);
  EXPECT_EQ(f.control->PopupWindows(), f.strip->OpenPopups());
  f.Key(Qt::Key_Down);  // Open
  f.Key(Qt::Key_Down);  // the separator is passed over: Recent
  f.Key(Qt::Key_Down);  // Exit
  f.Key(Qt::Key_Return);
  EXPECT_EQ(f.clicks, std::vector<std::string>{"Exit"});
  EXPECT_FALSE(f.strip->InMenuLoop());
  EXPECT_FALSE(f.control->InMenuLoop());
  EXPECT_TRUE(f.control->PopupWindows().empty());
  QApplication::processEvents();
  EXPECT_EQ(menu::LivePopupWindowCount(), 0);
}

TEST(menu_loop, RightOpensTheSubmenuAndEscClosesOneLevel) {
  LoopForm f;
  f.strip->OpenItem(0);
  f.Key(Qt::Key_Down);
  f.Key(Qt::Key_Down);
  f.Key(Qt::Key_Right);
  ASSERT_EQ(f.strip->OpenPopups().size(), 2u);
  EXPECT_EQ(f.control->PopupWindows().size(), 2u);
  f.Key(Qt::Key_Escape);
  EXPECT_EQ(f.strip->OpenPopups().size(), 1u);
  EXPECT_TRUE(f.strip->InMenuLoop());
  f.Key(Qt::Key_Right);
  f.Key(Qt::Key_Return);
  EXPECT_EQ(f.clicks, std::vector<std::string>{"Mru"});
  EXPECT_FALSE(f.strip->InMenuLoop());
}

// Left and Right, or the mouse over another bar item, open the next menu; one bar item is
// marked open at a time.
TEST(menu_loop, AnotherBarItemOpensInPlace) {
  LoopForm f;
  const menu::HMENU bar = menu::GetMenu(f.hwnd);
  auto hilited = [&] {
    std::vector<int> on;
    for (int p = 0; p < menu::GetMenuItemCount(bar); ++p)
      if (menu::GetMenuState(bar, static_cast<UINT>(p), menu::kMfByPosition) & menu::kMfsHilite)
        on.push_back(p);
    return on;
  };
  f.strip->OpenItem(0);
  EXPECT_EQ(hilited(), std::vector<int>{0});
  f.Key(Qt::Key_Right);
  EXPECT_EQ(f.strip->OpenItemPosition(), 1);
  EXPECT_EQ(hilited(), std::vector<int>{1});
  EXPECT_EQ(f.control->PopupWindows(), f.strip->OpenPopups());
  // The mouse over File while Edit is open.
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  const QPoint over = f.strip->mapToGlobal(f.strip->ItemRect(0).center());
  QMouseEvent move(QEvent::MouseMove, popup->mapFromGlobal(over), over, Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(popup, &move);
  QApplication::processEvents();
  EXPECT_EQ(f.strip->OpenItemPosition(), 0);
  EXPECT_EQ(hilited(), std::vector<int>{0});
  ASSERT_EQ(f.strip->OpenPopups().size(), 1u);
  EXPECT_EQ(menu::MenuWindow(menu::GetSubMenu(bar, 0)), f.strip->OpenPopups()[0]);
  f.Key(Qt::Key_Escape);
  EXPECT_TRUE(hilited().empty());
  EXPECT_FALSE(f.strip->InMenuLoop());
}

// The open pop-up lays out its owner-drawn items as wide as the widest measure the control
// gave, and the room of a check mark (its width less one) on top, as the platform does.
TEST(menu_loop, PopupItemsAreTheMeasureAndTheCheckMarkRoomWide) {
  LoopForm f;
  ASSERT_TRUE(f.strip->OpenItem(0));
  const menu::HMENU file = menu::GetSubMenu(menu::GetMenu(f.hwnd), 0);
  int widest = 0;
  for (int p = 0; p < menu::GetMenuItemCount(file); ++p) {
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimData | menu::kMiimId | menu::kMiimFType;
    ASSERT_TRUE(menu::GetMenuItemInfo(file, static_cast<UINT>(p), true, &info));
    ASSERT_TRUE(info.fType & menu::kMftOwnerDraw);
    MeasureItemStruct mis;
    mis.CtlType = kOdtMenu;
    mis.itemID = info.wID;
    mis.itemData = info.dwItemData;
    ASSERT_EQ(SendMessage(f.hwnd, kWmMeasureItem, 0, mis.lparam()), 1);
    widest = std::max(widest, static_cast<int>(mis.itemWidth));
  }
  ASSERT_GT(widest, 0);
  Rect item;
  ASSERT_TRUE(menu::GetMenuItemRect(f.hwnd, file, 0, &item));
  EXPECT_EQ(item.right - item.left, widest + 13 - 1);
  // The bar's items get no such room.
  const menu::HMENU bar = menu::GetMenu(f.hwnd);
  menu::MenuItemInfo info;
  info.fMask = menu::kMiimData | menu::kMiimId;
  ASSERT_TRUE(menu::GetMenuItemInfo(bar, 0, true, &info));
  MeasureItemStruct mis;
  mis.CtlType = kOdtMenu;
  mis.itemID = info.wID;
  mis.itemData = info.dwItemData;
  ASSERT_EQ(SendMessage(f.hwnd, kWmMeasureItem, 0, mis.lparam()), 1);
  ASSERT_TRUE(menu::GetMenuItemRect(f.hwnd, bar, 0, &item));
  EXPECT_EQ(item.right - item.left, static_cast<int>(mis.itemWidth));
}

TEST(menu_loop, AMnemonicRunsItsItemThroughTheControl) {
  LoopForm f;
  f.strip->OpenItem(0);
  f.Key(Qt::Key_X, "x");
  EXPECT_EQ(f.clicks, std::vector<std::string>{"Exit"});
  EXPECT_FALSE(f.strip->InMenuLoop());
  // Upper case finds nothing; the menu stays open.
  f.strip->OpenItem(0);
  f.Key(Qt::Key_X, "X");
  EXPECT_TRUE(f.strip->InMenuLoop());
  EXPECT_EQ(f.clicks.size(), 1u);
}

// An MDI frame with a QMdiArea and an active child form, each with a menu control: the child's
// control prepares and measures the frame's menus; the frame's control only forwards.
TEST(menu_loop, TheActiveMdiChildsControlPreparesTheFramesMenus) {
  QWidget frame;
  frame.resize(400, 300);
  auto* layout = new QVBoxLayout(&frame);
  auto* area = new QMdiArea(&frame);
  layout->addWidget(area);
  const HWND frameHwnd = BindWidget(&frame, "ThunderMDIForm");
  BindMdiClient(area);
  menu::FormMenus menus;
  menu::MenuControl& file = menus.Add("mnuFile", "&File");
  menus.Add("mnuOpen", "&Open", &file);
  menus.Add("mnuExit", "E&xit", &file);
  menus.Attach(frameHwnd);
  auto* child = new QWidget;
  QMdiSubWindow* sub = area->addSubWindow(child);
  frame.show();
  sub->show();
  area->setActiveSubWindow(sub);
  const HWND childHwnd = BindWidget(child, "ThunderRT6FormDC");
  auto childControl = zvMenuControl::Create();
  childControl->Init(childHwnd);
  auto frameControl = zvMenuControl::Create();
  frameControl->Init(frameHwnd);
  const menu::HMENU bar = menu::GetMenu(frameHwnd);
  const menu::HMENU fileMenu = menu::GetSubMenu(bar, 0);
  // Init prepared the bar before it subclassed the MDI client: that item is the frame's. The
  // pop-up, opened with the child active, is prepared by the child's control.
  ASSERT_EQ(frameControl->ItemEntries().size(), 1u);
  SendMessage(frameHwnd, kWmInitMenuPopup, fileMenu, 0);
  EXPECT_EQ(frameControl->ItemEntries().size(), 1u);
  ASSERT_EQ(childControl->ItemEntries().size(), 2u);
  EXPECT_EQ(zvMenuControl::ParseEntry(childControl->ItemEntries()[0]).menu, fileMenu);
  // Measuring goes to the child too.
  menu::MenuItemInfo info;
  info.fMask = menu::kMiimData | menu::kMiimId;
  menu::GetMenuItemInfo(fileMenu, 0, true, &info);
  MeasureItemStruct mis;
  mis.CtlType = kOdtMenu;
  mis.itemID = info.wID;
  mis.itemData = info.dwItemData;
  EXPECT_EQ(SendMessage(frameHwnd, kWmMeasureItem, 0, mis.lparam()), 1);
  EXPECT_GT(mis.itemHeight, 0u);
  // The menu loop: the child's control learns the bar and the frame.
  SendMessage(frameHwnd, kWmEnterMenuLoop, 0, 0);
  EXPECT_TRUE(childControl->InMenuLoop());
  EXPECT_FALSE(frameControl->InMenuLoop());
  EXPECT_EQ(childControl->MenuBar(), bar);
  EXPECT_EQ(childControl->FrameWindow(), frameHwnd);
  SendMessage(frameHwnd, kWmExitMenuLoop, 0, 0);
  EXPECT_FALSE(childControl->InMenuLoop());
}

}  // namespace
