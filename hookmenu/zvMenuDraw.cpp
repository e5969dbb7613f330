// The menu control's item drawing: bar items with the open item's shadow, pop-up items with
// icon column, check box or mark, icon, texts, separator and submenu arrow, each drawn off
// screen and copied to the menu's surface in one blit.
#include <cmath>

#include "hookmenu/cMemDC.h"
#include "hookmenu/zvMenuControl.h"
#include "platform/gdi/System.h"
#include "platform/registry/Registry.h"

namespace zv {

using namespace winmsg;
using menu::HMENU;

namespace {

constexpr UINT kOdsSelected = 0x1;
constexpr UINT kOdsHotLight = 0x40;
// Marks clear pixels in the icon images: they are filled with it first, the disabled blend skips
// it, and TransBlt leaves it out.
constexpr std::uint32_t kKey = 0xFF00FF;

std::uint32_t Sys(int index) {
  return 0x80000000u | static_cast<std::uint32_t>(index);
}

// Rounds down where int division rounds towards zero, so centring stays even for negative
// differences: FloorDiv(-1, 2) is -1, not 0.
int FloorDiv(int a, int b) {
  return static_cast<int>(std::floor(static_cast<double>(a) / b));
}

// A pixel darkened by weight w.
void Darken(cMemDC& dc, int x, int y, int w) {
  if (w <= 0) return;
  // Black gets w of 255 parts and the pixel the rest: at w = 64 a channel of 255 becomes 191.
  dc.SetPixel(x, y, zvMenuControl::pvBlendColour(0, dc.GetPixel(x, y), w));
}

}  // namespace

// True when the system reports high contrast or, failing that, when the user's current appearance
// scheme has a name that begins with "High Contrast". A missing key or value counts as no.
bool zvMenuControl::pvHighContrast() const {
  if (gdi::HighContrast()) return true;
  reg::HKey key = 0;
  if (reg::RegOpenKeyEx(reg::kHkeyCurrentUser, "Control Panel\\Appearance", 0, reg::kKeyRead,
                        &key) != reg::kErrorSuccess)
    return false;
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  std::string value;
  // The first query fetches just the size and the second the data; the text is then cut to the
  // size returned, less one closing NUL.
  if (reg::RegQueryValueEx(key, "Current", &type, nullptr, &size) == reg::kErrorSuccess &&
      size > 0) {
    std::string buffer(size, '\0');
    if (reg::RegQueryValueEx(key, "Current", &type, reinterpret_cast<std::uint8_t*>(&buffer[0]),
                             &size) == reg::kErrorSuccess) {
      buffer.resize(size);
      if (!buffer.empty() && buffer.back() == '\0') buffer.pop_back();
      value = buffer;
    }
  }
  reg::RegCloseKey(key);
  return value.compare(0, 13, "High Contrast") == 0;
}

// Draws the picture centred at its own size on a square filled with the key colour. Without a
// picture the whole square stays clear.
std::unique_ptr<cMemDC> zvMenuControl::pvIconImage(const ctlhost::Picture& picture,
                                                   std::int64_t mask) const {
  const int side = bitmapSize_ + 2;
  auto dc = std::make_unique<cMemDC>();
  dc->Init(side, side);
  dc->Cls(kKey);
  if (!picture) return dc;
  // Picture sizes are in HIMETRIC, 2540 to the inch; they go through twips at 1440 to the inch and
  // 15 to the pixel. A width of 423 gives 15.99, so 16 pixels.
  const int w = static_cast<int>(std::nearbyint(picture->Width() * 1440.0 / 2540.0 / 15.0));
  const int h = static_cast<int>(std::nearbyint(picture->Height() * 1440.0 / 2540.0 / 15.0));
  // A picture larger than the square gets a negative offset and loses its edges evenly: 32 pixels
  // in a square of 18 start at -7.
  dc->PaintPicture(picture, FloorDiv(side - w, 2), FloorDiv(side - h, 2), w, h, 0, 0, gdi::kSrcCopy,
                   mask);
  return dc;
}

std::unique_ptr<cMemDC> zvMenuControl::pvDisabledIconImage(const ctlhost::Picture& picture,
                                                           std::int64_t mask) const {
  auto dc = pvIconImage(picture, mask);
  if (menuDrawStyle_ != DS_XP) return dc;
  for (int y = 0; y <= bitmapSize_; ++y)
    for (int x = 0; x <= bitmapSize_; ++x) {
      const std::uint32_t p = dc->GetPixel(x, y);
      // About half icon column colour, half icon. Key pixels must stay exact, or TransBlt would
      // paint them.
      if (p != kKey) dc->SetPixel(x, y, pvBlendColour(palette_.iconColumn, p, 128));
    }
  return dc;
}

// Checks that the item belongs to this control, finds its state, then lets DrawBarItem or
// DrawPopupItem paint into a bitmap that is copied back. False means that nothing was drawn.
bool zvMenuControl::pvDrawItem(LPARAM lParam) {
  DrawItemStruct* dis = Payload<DrawItemStruct>(lParam);
  if (!dis || dis->CtlType != kOdtMenu) return false;
  const winmsg::OsVersion v = GetVersionEx();
  UINT itemID = dis->itemID;
  // Off the NT platform, or when the version can't be read, the identifier is compared by its low
  // 16 bits.
  if (!(v.ok && v.platformId == kVerPlatformWin32Nt)) itemID &= 0xFFFF;
  const std::intptr_t data = dis->itemData;
  Entry e;
  // Item data is a 1-based index into entries_. Zero or a value past the end leaves the entry
  // empty, and the test below then refuses it because its menu is 0.
  if (data >= 1 && data <= static_cast<std::intptr_t>(entries_.size()))
    e = ParseEntry(entries_[static_cast<std::size_t>(data - 1)]);
  if (e.id != itemID || e.menu == 0 || e.menu != dis->hwndItem) {
    RaiseHighlight("");
    return false;
  }
  // The state of this very item: separators and submenu items share identifiers, so the item
  // is found by its data first.
  UINT state = 0xFFFFFFFF;
  const int count = menu::GetMenuItemCount(e.menu);
  for (int p = 0; p < count && state == 0xFFFFFFFF; ++p) {
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimData;
    if (menu::GetMenuItemInfo(e.menu, static_cast<UINT>(p), true, &info) && info.dwItemData == data)
      state = menu::GetMenuState(e.menu, static_cast<UINT>(p), menu::kMfByPosition);
  }
  if (state == 0xFFFFFFFF) state = menu::GetMenuState(e.menu, itemID, menu::kMfByCommand);
  if (state == 0xFFFFFFFF) state = 0;

  const Rect& rc = dis->rcItem;
  const gdi::HDC target = static_cast<gdi::HDC>(dis->hDC);
  cMemDC dc;
  // Three extra columns hold the shadow of an open bar item. The surface is loaded first, so
  // pixels the drawing leaves alone are copied back unchanged.
  if (!dc.Init(rc.right - rc.left + 3, rc.bottom - rc.top + 1, target)) return false;
  dc.LoadBlt(target, rc.left, rc.top);
  // Lets the drawing methods use the coordinates of rcItem: with rc.left = 40, x = 40 lands in the
  // bitmap's column 0. The origin must be reset before the copy back.
  gdi::SetViewportOrgEx(dc.hDC(), -rc.left, -rc.top, nullptr);
  dc.SetBackStyle(1);
  std::uint32_t textColour = palette_.itemText;
  std::shared_ptr<ctlhost::StdFont> font;
  if (!useSystemFont_) {
    font = dc.Font();
    if (!font) font = std::make_shared<ctlhost::StdFont>();
    MergeControlFont(*font);
    if (drawStyle_ == MS_Custom && !e.text.empty() && CustomDrawItemFont) {
      std::string caption = EventCaption(e.text);
      CustomDrawItemFont(*font, caption, textColour);
    }
    dc.SetFont(font.get());
  }
  // Taken after the font event but before the item's state changes the colour. It is stored in
  // palette_.itemText at the end, so a colour set by the handler is also the next item's starting
  // colour.
  const std::uint32_t keptTextColour = textColour;
  bool arrow = false;
  if (e.bar)
    DrawBarItem(dc, *dis, state, e, textColour);
  else
    arrow = DrawPopupItem(dc, *dis, state, e, font.get(), textColour);
  gdi::SetViewportOrgEx(dc.hDC(), 0, 0, nullptr);
  dc.BitBlt(target, rc.left, rc.top);
  // The system draws its own submenu arrow after the item; with the rectangle clipped out, it
  // can't paint over the one drawn here.
  if (arrow) gdi::ExcludeClipRect(target, rc.left, rc.top, rc.right, rc.bottom);
  palette_.itemText = keptTextColour;
  return true;
}

void zvMenuControl::DrawBarItem(cMemDC& dc, const DrawItemStruct& dis, UINT state, const Entry& e,
                                std::uint32_t& textColour) {
  const bool custom = drawStyle_ == MS_Custom;
  const int l = dis.rcItem.left, t = dis.rcItem.top, r = dis.rcItem.right, b = dis.rcItem.bottom;
  const std::uint32_t barColour = custom ? user_.topMenuBack : palette_.menuBar;
  const std::uint32_t selectedText = custom ? user_.selectedItemFore : palette_.selectionText;
  // Reaches over the three shadow columns as well: this wipes the shadow of an item that has
  // closed and keeps repeated drawing from darkening the same pixels again.
  dc.FillRect(l, t, r + 3, b, barColour);
  const bool open = dis.itemState & kOdsSelected;
  if (state & menu::kMfGrayed) {
    textColour = palette_.disabledText;
  } else if (open) {
    dc.Rectangle(l, t, r, b, custom ? user_.topMenuSelected : palette_.iconColumn, 0,
                 custom ? user_.menuBorder : palette_.menuBorder, 0);
    // Inset by one pixel, so the border of the box just drawn stays visible.
    if (custom && user_.useTopMenuGradient)
      dc.FillGradient(l + 1, t + 1, r - 1, b - 1, user_.gradientOne, user_.gradientTwo, true);
    textColour = selectedText;
  } else if (dis.itemState & kOdsHotLight) {
    dc.Rectangle(l, t, r, b, custom ? user_.topMenuHot : palette_.selectionFill, 0,
                 custom ? user_.topMenuHotBorder : palette_.selectionBorder, 0);
    textColour = selectedText;
  }
  dc.SetForeColor(textColour);
  int tl = l, tt = t, tr = r, tb = b;
  dc.DrawText(e.text, tl, tt, tr, tb, gdi::kDtCenter | gdi::kDtVCenter | gdi::kDtSingleLine);
  if (displayShadow_ && open) {
    if (metrics_.plain) {
      dc.FillRect(r, t + 3, r + 2, b, Sys(gdi::kColorBtnShadow));
    } else {
      // The shadow fades over three columns to the right of the item; on a white bar they become
      // 191, 212 and 234.
      const int weights[3] = {64, 43, 21};
      for (int i = 0; i < 3; ++i)
        for (int y = t + 3; y <= b - 1; ++y) Darken(dc, r + i, y, weights[i]);
    }
  }
}

// Paints in layers, each over the one before, so the order of the steps matters. Returns true when
// it drew a submenu arrow, which tells pvDrawItem to clip the item out.
bool zvMenuControl::DrawPopupItem(cMemDC& dc, const DrawItemStruct& dis, UINT state, const Entry& e,
                                  ctlhost::StdFont* font, std::uint32_t& textColour) {
  const bool custom = drawStyle_ == MS_Custom;
  const int l = dis.rcItem.left, t = dis.rcItem.top, r = dis.rcItem.right, b = dis.rcItem.bottom;
  const int H = metrics_.itemHeight;
  const int S = bitmapSize_;
  const bool mirrored = rightToLeft_ || (e.type & menu::kMftRightJustify);
  const bool separator = e.type & menu::kMftSeparator;
  const std::uint32_t border = custom ? user_.menuBorder : palette_.menuBorder;
  // 1. The icon.
  std::unique_ptr<cMemDC> icon;
  if (!separator) {
    if (const IconEntry* entry = pvFindIcon(e.text); entry && entry->picture) {
      icon = (state & menu::kMfDisabled) ? pvDisabledIconImage(entry->picture, entry->mask)
                                         : pvIconImage(entry->picture, entry->mask);
    }
  }
  // 2. The icon column.
  const int cl = mirrored ? r - H - 4 : l;
  const int cr = mirrored ? r - 1 : l + H + 3;
  if (custom && user_.useGradient)
    dc.FillGradient(cl, t, cr, b, user_.gradientOne, user_.gradientTwo, false);
  else
    dc.FillRect(cl, t, cr, b, custom ? user_.sideBar : palette_.iconColumn);
  // 3. The last item of the menu or of a column.
  const int count = menu::GetMenuItemCount(e.menu);
  bool last = count > 0 && menu::GetMenuItemID(e.menu, count - 1) == e.id;
  menu::MenuItemInfo next;
  next.fMask = menu::kMiimFType;
  if (menu::GetMenuItemInfo(e.menu, e.id + 1, false, &next) && (next.fType & menu::kMftMenuBreak))
    last = true;
  // The text area is filled again below, so the lasting effect is that the icon column ends one
  // pixel short of the bottom.
  if (last) dc.FillRect(l, b - 1, r - 1, b, palette_.menuBackground);
  // 4. The text area; 5. the column line.
  if (mirrored)
    dc.FillRect(l, t, r - H - 4, b, palette_.menuBackground);
  else
    dc.FillRect(l + H + 3, t, r - 1, b, palette_.menuBackground);
  if (autoColumn_ > 0) dc.FillRect(r - 1, t, r, b, border);
  // 6. A separator is a line only.
  if (separator) {
    // One pixel high, starting 7 pixels clear of the icon column. Returning here keeps separators
    // from getting a selection box, check or text.
    const int m = FloorDiv(t + b, 2);
    if (mirrored)
      dc.FillRect(l, m - 1, r - H - 11, m, border);
    else
      dc.FillRect(l + H + 10, m - 1, r, m, border);
    return false;
  }
  // 7. Text colour and selection box.
  const bool selected = dis.itemState & kOdsSelected;
  // Grey comes first, so a selected but greyed item gets no box and raises no highlight.
  if (state & menu::kMfGrayed) {
    textColour = palette_.disabledText;
  } else if (selected) {
    std::uint32_t fill = custom ? user_.selectedMenuBack : palette_.selectionFill;
    std::uint32_t edge = custom ? user_.selectedMenuBorder : palette_.selectionBorder;
    if (custom && !useSystemFont_) {
      std::uint32_t fore = textColour;
      fill = user_.selectedMenuBack;
      edge = user_.selectedMenuBorder;
      // The handler may change the font, text colour, fill and border, so it must run before the
      // box is drawn, and the font is set again afterwards.
      if (CustomDrawItemHoverFont && font) {
        std::string caption = EventCaption(e.text);
        CustomDrawItemHoverFont(*font, caption, fore, fill, edge);
        dc.SetFont(font);
      }
      textColour = fore;
    } else {
      textColour = custom ? user_.selectedItemFore : palette_.selectionText;
    }
    dc.Rectangle(l + 1, t, r - 2, b - 1, fill, 0, edge, 0);
    if (!e.text.empty()) RaiseHighlight(EventCaption(e.text));
  }
  // 8. The check box.
  if (state & menu::kMfChecked) {
    // With H = 22 and S = 16, x0 is 2 and y0 is 0, giving a box 20 pixels square at l + 2, t. A
    // lower item can make y0 negative.
    const int x0 = FloorDiv(H - S - 1, 2);
    const int y0 = FloorDiv(H - S - 5, 2);
    const int bl = mirrored ? r + x0 - H - 4 : l + x0;
    std::uint32_t fill, edge;
    if (custom) {
      fill = user_.checkBack;
      edge = user_.checkBorder;
    } else if (state & menu::kMfDisabled) {
      fill = palette_.disabledCheckFill;
      edge = palette_.disabledCheckBorder;
    } else {
      fill = selected ? palette_.selectedCheckFill : palette_.checkFill;
      edge = palette_.selectionBorder;
    }
    dc.Rectangle(bl, t + y0, bl + S + 4, t + y0 + S + 4, fill, 0, edge, 0);
  }
  // 9. The icon over it; 10. else the check mark.
  if (icon) {
    // Puts the icon image one pixel inside the check box on both axes: with H = 22 and S = 16, at
    // l + 3, t + 1 and 18 pixels square.
    const int i0 = FloorDiv(H - S - 1, 2) - 1;
    const int x = mirrored ? r + i0 - H - 2 : l + i0 + 2;
    icon->TransBlt(dc.hDC(), x, t + i0, S + 2, S + 2, 0, 0, kKey);
  } else if (state & menu::kMfChecked) {
    const int c = H / 2;
    const int x1 = mirrored ? r - c - 6 : l + c - 2;
    const int yc = t + c;
    // The mark is seven columns, each two pixels high: three step down to the right, then four
    // step up. It keeps this shape when mirrored; just its place changes.
    for (int k = 0; k <= 2; ++k)
      dc.FillRect(x1 + k, yc + k - 1, x1 + k + 1, yc + k + 1, palette_.checkMark);
    for (int k = 1; k <= 4; ++k)
      dc.FillRect(x1 + 2 + k, yc - k + 1, x1 + 3 + k, yc - k + 3, palette_.checkMark);
  }
  // 11. The texts.
  dc.SetForeColor(textColour);
  const std::size_t tab = e.text.find('\t');
  const std::string caption = e.text.substr(0, tab);
  std::string shortcut;
  // The shortcut runs from the first tab to a second one, if any: "Save\tCtrl+S" gives "Save" and
  // "Ctrl+S". Without this test npos + 1 would wrap to 0 and repeat the whole text.
  if (tab != std::string::npos) {
    shortcut = e.text.substr(tab + 1);
    shortcut = shortcut.substr(0, shortcut.find('\t'));
  }
  // Caption and shortcut share one rectangle and are aligned to opposite ends of it. With H = 22,
  // l = 0 and r = 200 it runs from 32 to 178, or 22 to 167 mirrored, leaving H pixels at the far
  // end for the arrow.
  const int xl = mirrored ? l + H : l + H + 10;
  const int xr = mirrored ? r - H - 11 : r - H;
  const unsigned line = gdi::kDtSingleLine | gdi::kDtVCenter;
  int a = xl, bt = t, c = xr, d = b - 1;
  dc.DrawText(caption, a, bt, c, d, line | (mirrored ? gdi::kDtRight : 0));
  if (!shortcut.empty()) {
    a = xl, bt = t, c = xr, d = b - 1;
    dc.DrawText(shortcut, a, bt, c, d, line | (mirrored ? 0 : gdi::kDtRight));
  }
  // 12. The submenu arrow.
  if (!(state & menu::kMfPopup)) return false;
  const int cy = FloorDiv(t + b - 1, 2);
  const int tip = mirrored ? l + (2 * H) / 3 - 4 : r - H / 3 - 4;
  // Draws the triangle column by column, from the tall base to the one-pixel tip. A text height of
  // 13 gives k from 2 to 0, so heights of 5, 3 and 1; mirrored, it points left.
  for (int k = (metrics_.textHeight + 3) / 8; k >= 0; --k) {
    const int x = mirrored ? tip + k : tip - k;
    dc.FillRect(x, cy - k, x + 1, cy + k + 1, textColour);
  }
  return true;
}

}  // namespace zv
