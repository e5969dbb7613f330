/*
 * Keeps menus in one process-wide table keyed by integer handles, and beside them the bar of a
 * window and the callback that redraws it. Calls that take a menu handle look it up there first,
 * so a handle that is not in the table makes them fail instead of touching freed memory. Locate
 * turns a position or a command identifier into an item, and the get, set and remove calls work on
 * the item it finds. Pointers to items lead into a menu's vector and hold good until that menu
 * gains or loses an item.
 */
#include "platform/menu/Menu.h"

#include <algorithm>
#include <map>
#include <vector>

namespace menu {

namespace {

struct Item {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HMENU sub = 0;
  std::intptr_t data = 0;
  std::string text;
  gdi::HBITMAP bitmap = 0;
  winmsg::Rect rect;
  // False until a window reports a rectangle, and again after ClearMenuItemRects; rect means
  // nothing meanwhile.
  bool placed = false;
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
  HWND window = 0;
  gdi::HBRUSH back = 0;
};

struct Table {
  // A std::map keeps its entries in place while others are added, so a Menu pointer stays valid
  // until its own handle is erased.
  std::map<HMENU, Menu> menus;
  std::map<HWND, HMENU> bars;
  std::map<HWND, std::function<void()>> painters;
  // Handles go up by 4 (0x30010, 0x30014, 0x30018) and a destroyed one is not handed out again, so
  // a stale handle does not come to name a newer menu.
  HMENU next = 0x30010;
};
Table& T() {
  static Table table;
  return table;
}

Menu* Find(HMENU h) {
  auto it = T().menus.find(h);
  return it == T().menus.end() ? nullptr : &it->second;
}

// The item by position, or by identifier in the menu and then its submenus (depth first, as
// the platform searches); *owner gets the menu that holds it.
Item* Locate(HMENU h, UINT item, bool byPosition, HMENU* owner = nullptr) {
  Menu* m = Find(h);
  if (!m) return nullptr;
  if (byPosition) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = h;
    return &m->items[item];
  }
  // Plain items of this level come first, then the submenus, and submenu items by their own
  // identifier last: a command wins over a submenu item with the same number.
  for (Item& i : m->items) {
    if (!i.sub && i.id == item) {
      if (owner) *owner = h;
      return &i;
    }
  }
  for (Item& i : m->items) {
    if (!i.sub) continue;
    if (Item* found = Locate(i.sub, item, false, owner)) return found;
  }
  // A submenu item carries an identifier too.
  for (Item& i : m->items) {
    if (i.sub && i.id == item) {
      if (owner) *owner = h;
      return &i;
    }
  }
  return nullptr;
}

HMENU New(bool popup) {
  const HMENU h = T().next;
  T().next += 4;
  T().menus[h].popup = popup;
  return h;
}

}  // namespace

HMENU CreateMenu() {
  return New(false);
}
HMENU CreatePopupMenu() {
  return New(true);
}

bool DestroyMenu(HMENU h) {
  Menu* m = Find(h);
  if (!m) return false;
  // The submenu handles are copied out because the erase below frees the items that hold them.
  std::vector<HMENU> subs;
  for (const Item& i : m->items)
    if (i.sub) subs.push_back(i.sub);
  // Erased before the submenus are visited, so a submenu that leads back to this menu no longer
  // finds it and the recursion ends.
  T().menus.erase(h);
  for (HMENU s : subs) DestroyMenu(s);
  return true;
}

bool IsMenu(HMENU h) {
  return Find(h) != nullptr;
}
bool IsPopupMenu(HMENU h) {
  Menu* m = Find(h);
  return m && m->popup;
}

bool InsertMenuItem(HMENU h, UINT item, bool byPosition, const MenuItemInfo& info) {
  Menu* m = Find(h);
  if (!m) return false;
  // The end of the menu is the default place; it stands when no item has the identifier asked for.
  std::size_t at = m->items.size();
  if (byPosition) {
    at = std::min<std::size_t>(item, m->items.size());
  } else {
    for (std::size_t p = 0; p < m->items.size(); ++p)
      if (m->items[p].id == item) at = p;
  }
  Item it;
  if (info.fMask & (kMiimType | kMiimFType)) it.type = info.fType;
  if (info.fMask & kMiimState) it.state = info.fState;
  if (info.fMask & kMiimId) it.id = info.wID;
  if (info.fMask & kMiimSubMenu) it.sub = info.hSubMenu;
  if (info.fMask & kMiimData) it.data = info.dwItemData;
  if (info.fMask & (kMiimString | kMiimType)) it.text = info.text;
  if (info.fMask & kMiimBitmap) it.bitmap = info.hbmpItem;
  // Inserting may move the whole vector, so item pointers taken earlier from this menu are void
  // afterwards.
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), it);
  return true;
}

bool AppendMenu(HMENU h, UINT flags, std::intptr_t idOrSubMenu, const std::string& text) {
  MenuItemInfo info;
  info.fMask = kMiimFType | kMiimState | kMiimId | kMiimString;
  info.fType = flags & kMfSeparator ? kMftSeparator : kMftString;
  // The older grayed flag is one bit (0x1) while the grayed state has two (0x3), so the flags are
  // translated and not copied.
  info.fState = (flags & kMfGrayed ? kMfsGrayed : 0) | (flags & kMfChecked ? kMfsChecked : 0);
  // The argument is either a submenu or an identifier; a pop-up item keeps identifier 0.
  if (flags & kMfPopup) {
    info.fMask |= kMiimSubMenu;
    info.hSubMenu = idOrSubMenu;
  } else {
    info.wID = static_cast<UINT>(idOrSubMenu);
  }
  info.text = text;
  // InsertMenuItem cuts this position down to the item count, which appends.
  return InsertMenuItem(h, 0xFFFFFFFF, true, info);
}

// Takes the item out but leaves a submenu it held alive in the table, unlike DestroyMenu.
bool RemoveMenu(HMENU h, UINT item, UINT flags) {
  HMENU owner = 0;
  Item* it = Locate(h, item, flags & kMfByPosition, &owner);
  if (!it) return false;
  // A search by identifier may have ended in a submenu, so the erase has to work on the menu that
  // holds the item, not on h.
  Menu* m = Find(owner);
  m->items.erase(m->items.begin() + (it - m->items.data()));
  return true;
}

int GetMenuItemCount(HMENU h) {
  Menu* m = Find(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position) {
  Item* it = position < 0 ? nullptr : Locate(h, static_cast<UINT>(position), true);
  return !it || it->sub ? 0xFFFFFFFF : it->id;
}

HMENU GetSubMenu(HMENU h, int position) {
  Item* it = position < 0 ? nullptr : Locate(h, static_cast<UINT>(position), true);
  return it ? it->sub : 0;
}

bool GetMenuItemInfo(HMENU h, UINT item, bool byPosition, MenuItemInfo* info) {
  Item* it = Locate(h, item, byPosition);
  if (!it || !info) return false;
  const UINT mask = info->fMask;
  if (mask & (kMiimType | kMiimFType)) info->fType = it->type;
  if (mask & kMiimState) info->fState = it->state;
  if (mask & kMiimId) info->wID = it->id;
  if (mask & kMiimSubMenu) info->hSubMenu = it->sub;
  if (mask & kMiimData) info->dwItemData = it->data;
  if (mask & kMiimBitmap) info->hbmpItem = it->bitmap;
  // The old mask gives the text only for text items; an owner-drawn item's "text" is its data.
  const bool oldText =
      (mask & kMiimType) && !(it->type & (kMftOwnerDraw | kMftBitmap | kMftSeparator));
  if ((mask & kMiimString) || oldText) info->text = it->text;
  return true;
}

bool SetMenuItemInfo(HMENU h, UINT item, bool byPosition, const MenuItemInfo& info) {
  Item* it = Locate(h, item, byPosition);
  if (!it) return false;
  const UINT mask = info.fMask;
  if (mask & (kMiimType | kMiimFType)) it->type = info.fType;
  if (mask & kMiimState) it->state = info.fState;
  if (mask & kMiimId) it->id = info.wID;
  if (mask & kMiimSubMenu) it->sub = info.hSubMenu;
  if (mask & kMiimData) it->data = info.dwItemData;
  if (mask & kMiimBitmap) it->bitmap = info.hbmpItem;
  // With the old mask the incoming type decides whether there is a text, not the type the item had
  // before.
  if ((mask & kMiimString) ||
      ((mask & kMiimType) && !(info.fType & (kMftOwnerDraw | kMftBitmap | kMftSeparator))))
    it->text = info.text;
  return true;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  Item* it = Locate(h, item, flags & kMfByPosition);
  if (!it) return 0xFFFFFFFF;
  const UINT bits = it->type | it->state;
  // A checked item whose submenu has three items gives 0x300 | 0x08 | 0x10 = 0x318.
  if (it->sub)
    return (static_cast<UINT>(GetMenuItemCount(it->sub)) << 8) | (bits & 0xFF) | kMfPopup;
  return bits;
}

bool SetMenuInfo(HMENU h, const MenuInfo& info) {
  Menu* m = Find(h);
  if (!m || info.cbSize != 28) return false;  // the 32-bit record's size
  if (info.fMask & kMimBackground) {
    m->back = info.hbrBack;
    // The same record goes down, so the brush reaches submenus at any depth.
    if (info.fMask & kMimApplyToSubmenus)
      for (const Item& i : m->items)
        if (i.sub) SetMenuInfo(i.sub, info);
  }
  return true;
}

bool GetMenuInfo(HMENU h, MenuInfo* info) {
  const Menu* m = Find(h);
  if (!m || !info) return false;
  if (info->fMask & kMimBackground) info->hbrBack = m->back;
  return true;
}

HMENU GetMenu(HWND hwnd) {
  auto it = T().bars.find(hwnd);
  // DestroyMenu leaves the window's entry behind, so a bar that has died is answered as 0 here.
  return it == T().bars.end() || !IsMenu(it->second) ? 0 : it->second;
}

bool SetMenu(HWND hwnd, HMENU h) {
  // Handle 0 is accepted and takes the bar off the window.
  if (h && !IsMenu(h)) return false;
  // Stored before the redraw, because the painter asks GetMenu for the bar to show.
  T().bars[hwnd] = h;
  DrawMenuBar(hwnd);
  return true;
}

bool DrawMenuBar(HWND hwnd) {
  auto it = T().painters.find(hwnd);
  if (it == T().painters.end() || !it->second) return GetMenu(hwnd) != 0;
  // Runs a copy, so a redraw that replaces or clears the window's painter does not destroy the
  // function while it runs.
  const auto redraw = it->second;
  redraw();
  return true;
}

void SetMenuBarPainter(HWND hwnd, std::function<void()> redraw) {
  if (redraw) {
    T().painters[hwnd] = std::move(redraw);
  } else {
    T().painters.erase(hwnd);
  }
}

void SetMenuItemRect(HMENU h, int position, const winmsg::Rect& rect) {
  Item* it = position < 0 ? nullptr : Locate(h, static_cast<UINT>(position), true);
  if (!it) return;
  it->rect = rect;
  it->placed = true;
}

void ClearMenuItemRects(HMENU h) {
  if (Menu* m = Find(h))
    for (Item& i : m->items) i.placed = false;
}

bool GetMenuItemRect(HWND, HMENU h, UINT position, winmsg::Rect* rect) {
  Item* it = Locate(h, position, true);
  if (!it || !it->placed || !rect) return false;
  *rect = it->rect;
  return true;
}

void SetMenuWindow(HMENU h, HWND hwnd) {
  if (Menu* m = Find(h)) m->window = hwnd;
}

HWND MenuWindow(HMENU h) {
  Menu* m = Find(h);
  return m ? m->window : 0;
}

std::size_t LiveMenuCount() {
  return T().menus.size();
}

}  // namespace menu
