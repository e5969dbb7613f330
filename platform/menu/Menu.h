#pragma once
// Menus as handles, in the shape the programs call them: items with a type, a state, a
// command identifier, a submenu, item data and a text ("&" marks the mnemonic, a tab the
// start of the shortcut text). Items are found by position or, searching submenus too, by
// command identifier. The windows that show a menu record where each item lies, which
// GetMenuItemRect reads back.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/winmsg/WinMsg.h"

namespace menu {

using HMENU = std::intptr_t;
using winmsg::HWND;
using winmsg::UINT;

// MENUITEMINFO mask bits.
constexpr UINT kMiimState = 0x0001;
constexpr UINT kMiimId = 0x0002;
constexpr UINT kMiimSubMenu = 0x0004;
constexpr UINT kMiimType = 0x0010;  // the type and, for text items, the text
constexpr UINT kMiimData = 0x0020;
constexpr UINT kMiimString = 0x0040;
constexpr UINT kMiimBitmap = 0x0080;
constexpr UINT kMiimFType = 0x0100;

// Item types.
constexpr UINT kMftString = 0x0000;
constexpr UINT kMftBitmap = 0x0004;
constexpr UINT kMftMenuBarBreak = 0x0020;
constexpr UINT kMftMenuBreak = 0x0040;
constexpr UINT kMftOwnerDraw = 0x0100;
constexpr UINT kMftRadioCheck = 0x0200;
constexpr UINT kMftSeparator = 0x0800;
constexpr UINT kMftRightOrder = 0x2000;
constexpr UINT kMftRightJustify = 0x4000;

// Item states.
constexpr UINT kMfsGrayed = 0x0003;
constexpr UINT kMfsChecked = 0x0008;
constexpr UINT kMfsHilite = 0x0080;
constexpr UINT kMfsDefault = 0x1000;

// Flags of the older calls.
constexpr UINT kMfByCommand = 0x0000;
constexpr UINT kMfGrayed = 0x0001;
constexpr UINT kMfDisabled = 0x0002;
constexpr UINT kMfChecked = 0x0008;
constexpr UINT kMfPopup = 0x0010;
constexpr UINT kMfByPosition = 0x0400;
constexpr UINT kMfSeparator = 0x0800;
constexpr UINT kMfSysMenu = 0x2000;

struct MenuItemInfo {
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = 0;
  std::intptr_t dwItemData = 0;
  std::string text;
  gdi::HBITMAP hbmpItem = 0;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// With its submenus.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);
bool IsPopupMenu(HMENU menu);

// Inserts before the item (position, or command identifier); a position past the end appends.
bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MenuItemInfo& info);
// flags: kMfPopup (idOrSubMenu is the submenu), kMfSeparator, kMfGrayed, kMfChecked.
bool AppendMenu(HMENU menu, UINT flags, std::intptr_t idOrSubMenu, const std::string& text);
bool RemoveMenu(HMENU menu, UINT item, UINT flags);

// -1 for no menu.
int GetMenuItemCount(HMENU menu);
// 0xFFFFFFFF for a submenu or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// Fills the fields the mask names; false for no item.
bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MenuItemInfo* info);
bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MenuItemInfo& info);
// Type and state bits of the item; a submenu's item count in the high byte of the low word
// with kMfPopup; 0xFFFFFFFF for no item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// MENUINFO: only the background brush is kept; with kMimApplyToSubmenus it goes to the
// submenus too. The brush stays the caller's.
constexpr UINT kMimBackground = 0x00000002;
constexpr UINT kMimApplyToSubmenus = 0x80000000;
struct MenuInfo {
  UINT cbSize = 28;
  UINT fMask = 0;
  gdi::HBRUSH hbrBack = 0;
};
bool SetMenuInfo(HMENU menu, const MenuInfo& info);
// Fills hbrBack when the mask asks for it; 0 when none was set.
bool GetMenuInfo(HMENU menu, MenuInfo* info);

// The menu bar of a window.
HMENU GetMenu(HWND hwnd);
bool SetMenu(HWND hwnd, HMENU menu);
// Asks the window's bar to be drawn again.
bool DrawMenuBar(HWND hwnd);
// The bar strip of a window says how it redraws.
void SetMenuBarPainter(HWND hwnd, std::function<void()> redraw);

// Where the windows showing a menu put its item (screen coordinates).
void SetMenuItemRect(HMENU menu, int position, const winmsg::Rect& rect);
void ClearMenuItemRects(HMENU menu);
bool GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, winmsg::Rect* rect);

// The window that shows the menu as a pop-up now (0 for none).
void SetMenuWindow(HMENU menu, HWND hwnd);
HWND MenuWindow(HMENU menu);

// Menus alive now, for leak tests.
std::size_t LiveMenuCount();

}  // namespace menu
