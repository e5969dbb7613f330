/*
 * Turns a form's menu items into owner-drawn ones, measures them and answers the menu messages of
 * the form. pvInitMenu records each item's original text, type and identifier in entries_ and puts
 * the entry's 1-based number into the item's data; measuring, mnemonics and pvRestoreMenus find
 * the entry through that number. Init subclasses the form and its MDI client, after which Before
 * receives their messages and passes them to the other methods. In an MDI frame the active child
 * is asked first, through a registered message, so that a control there can do the work.
 */
#include "hookmenu/zvMenuControl.h"

#include <QString>

#include <algorithm>
#include <cctype>

#include "hookmenu/cMemDC.h"
#include "platform/gdi/System.h"

namespace zv {

using namespace winmsg;
using menu::HMENU;

namespace {

// Joins the five fields of an entry. A menu text that holds this character would give more than
// five parts, and ParseEntry would then return a default Entry.
constexpr char kSep = '\x01';

// Yields one part more than there are separators; an empty string gives a single empty part, which
// is how ParseEntry tells an emptied entry from a full one.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : s) {
    if (c == kSep) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Text without a leading number, or a number out of range, gives 0 instead of an exception.
long ToLong(const std::string& s) {
  try {
    return std::stol(s);
  } catch (...) {
    return 0;
  }
}

// The mnemonic: "&&" set aside, the first character after the last single "&".
int Mnemonic(const std::string& text) {
  std::string plain;
  int last = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      ++i;
      // One placeholder character stands for the pair, so last stays a valid index into plain:
      // "A&&B&C" gives four characters with last = 3, the C.
      plain += '\x02';
      continue;
    }
    if (text[i] == '&') {
      last = static_cast<int>(plain.size());
      continue;
    }
    plain += text[i];
  }
  // No single "&", or one at the very end with nothing after it, means no mnemonic.
  if (last < 0 || last >= static_cast<int>(plain.size())) return -1;
  const char c = plain[static_cast<std::size_t>(last)];
  if (c == '\x02') return '&';
  // The whole character, not its first byte: "&Åpne" has the mnemonic Å.
  const QString rest =
      QString::fromUtf8(plain.data() + last, static_cast<int>(plain.size()) - last);
  return rest.isEmpty() ? static_cast<unsigned char>(c) : static_cast<int>(rest.toUcs4().value(0));
}

}  // namespace

std::shared_ptr<zvMenuControl> zvMenuControl::Create() {
  // The first control starts the process's menu hook.
  cMenuHook::Instance();
  auto control = std::shared_ptr<zvMenuControl>(new zvMenuControl());
  const winmsg::OsVersion v = GetVersionEx();
  // Major and minor version in one number: 4.10 gives 4 * 256 + 10 = 1034, the limit pvInitMenu
  // compares with. A failed query gives 0 and so takes the path for older systems.
  control->osVersion_ = v.ok ? v.major * 256 + v.minor : 0;
  // Windows that register the same name get the same message number, which lets the controls of an
  // MDI frame and its child talk to each other.
  control->initMenuMsg_ = RegisterWindowMessage("InitMenuMsg");
  // Whoever changes the font object, the metrics follow.
  std::weak_ptr<zvMenuControl> weak = control;
  // The listener holds a weak reference because the font belongs to the control; a counted one
  // would form a cycle and the control would never be freed. While copyingFont_ is set, changes
  // are passed over.
  control->font_.AddListener([weak](const std::string&) {
    if (auto c = weak.lock(); c && !c->copyingFont_) c->pvInitMetrics();
  });
  return control;
}

// The order is menu, text, type, bar flag, identifier, as pvInitMenu writes them. Anything but
// five fields gives a default Entry.
zvMenuControl::Entry zvMenuControl::ParseEntry(const std::string& entry) {
  const auto f = Split(entry);
  Entry e;
  if (f.size() != 5) return e;
  e.menu = ToLong(f[0]);
  e.text = f[1];
  e.type = static_cast<UINT>(ToLong(f[2]));
  e.bar = f[3] == "1";
  e.id = static_cast<UINT>(ToLong(f[4]));
  return e;
}

void zvMenuControl::SetTextMeasure(TextMeasure measure) {
  measure_ = std::move(measure);
  // Item heights come from the measured text, so a new measure makes the old metrics stale.
  pvInitMetrics();
}

const ctlhost::StdFont& zvMenuControl::MeasuringFont() const {
  return useSystemFont_ ? systemFont_ : font_;
}

gdi::Rect zvMenuControl::MeasureText(const std::string& text) const {
  return MeasureText(MeasuringFont(), text);
}

// A measure set by SetTextMeasure takes precedence. Otherwise a 1 by 1 memory device context is
// enough, since the calculate flag only works out the rectangle and draws nothing.
gdi::Rect zvMenuControl::MeasureText(const ctlhost::StdFont& font, const std::string& text) const {
  if (measure_) return measure_(font, text);
  cMemDC dc;
  dc.Init(1, 1);
  dc.SetFont(&font);
  int l = 0, t = 0, r = 0, b = 0;
  dc.DrawText(text, l, t, r, b, gdi::kDtCalcRect | gdi::kDtSingleLine);
  return {l, t, r, b};
}

// Name and size are replaced by the control's, while the styles add up: a bold font merged with an
// italic control font comes out bold and italic.
void zvMenuControl::MergeControlFont(ctlhost::StdFont& font) const {
  const bool bold = font.Bold() || font_.Bold();
  const bool italic = font.Italic() || font_.Italic();
  const bool underline = font.Underline() || font_.Underline();
  const bool strike = font.Strikethrough() || font_.Strikethrough();
  font.SetName(font_.Name());
  font.SetSize(font_.Size());
  font.SetBold(bold);
  font.SetItalic(italic);
  font.SetUnderline(underline);
  font.SetStrikethrough(strike);
}

// Gives c1 the weight a out of 255 and c2 the rest, for each colour channel, rounded to the
// nearest whole number. With a = 128, channels 200 and 101 give 38427 / 255, that is 150 with 177
// left over, so 151. The result is a fixed RGB value that no longer follows the system colours,
// which is why kWmSysColorChange rebuilds the palette.
gdi::ColorRef zvMenuControl::pvBlendColour(std::uint32_t c1, std::uint32_t c2, int a) {
  const gdi::ColorRef x = gdi::ResolveOleColor(c1) & 0xFFFFFF;
  const gdi::ColorRef y = gdi::ResolveOleColor(c2) & 0xFFFFFF;
  gdi::ColorRef r = 0;
  for (int shift : {0, 8, 16}) {
    const int v = a * static_cast<int>((x >> shift) & 0xFF) +
                  (255 - a) * static_cast<int>((y >> shift) & 0xFF);
    int q = v / 255;
    const int rest = v % 255;
    if (rest * 2 > 255 || (rest * 2 == 255 && (q & 1))) ++q;
    r |= static_cast<gdi::ColorRef>(q) << shift;
  }
  return r;
}

void zvMenuControl::pvInitMetrics() {
  // If no system menu font can be had, the previous systemFont_ stays. This must come before the
  // text is measured below.
  if (auto f = cMemDC::SystemMenuFont()) systemFont_ = *f;
  metrics_.edge = gdi::GetSystemMetrics(gdi::kSmCxEdge);
  metrics_.frame = gdi::GetSystemMetrics(gdi::kSmCxDlgFrame);
  const gdi::HDC screen = gdi::GetScreenDC();
  // Bits per pixel times planes is the colour depth; at 8 bits or fewer, or in high contrast,
  // blended colours are avoided and only system colours are used.
  metrics_.plain =
      gdi::GetDeviceCaps(screen, gdi::kBitsPixel) * gdi::GetDeviceCaps(screen, gdi::kPlanes) < 9 ||
      pvHighContrast();
  gdi::ReleaseDC(screen);
  // The palette: system colours as OLE colours until they are drawn.
  auto sys = [](int index) { return 0x80000000u | static_cast<std::uint32_t>(index); };
  const bool hc = pvHighContrast();
  Palette& p = palette_;
  if (metrics_.plain) {
    p.selectionBorder = sys(gdi::kColorBtnText);
    p.selectionFill = hc ? sys(gdi::kColorHighlight) : sys(gdi::kColorWindow);
    p.selectionText = hc ? sys(gdi::kColorHighlightText) : sys(gdi::kColorWindowText);
    p.selectedCheckFill = p.selectionFill;
    p.menuBorder = sys(gdi::kColorBtnText);
    p.iconColumn = sys(gdi::kColorBtnFace);
    p.itemText = sys(gdi::kColorMenuText);
    p.checkFill = p.selectionFill;
    p.disabledCheckBorder = sys(gdi::kColorBtnText);
    p.disabledCheckFill = p.selectionFill;
  } else {
    p.selectionBorder = sys(gdi::kColorHighlight);
    // About 27 percent highlight (70 / 255) over the window colour. The fills below build on this
    // value, so it has to be set first.
    p.selectionFill = pvBlendColour(sys(gdi::kColorHighlight), sys(gdi::kColorWindow), 70);
    p.selectionText = sys(gdi::kColorMenuText);
    // Two half blends in a row leave about a quarter of the highlight colour over the selection
    // fill.
    p.selectedCheckFill = pvBlendColour(
        pvBlendColour(sys(gdi::kColorHighlight), p.selectionFill, 128), p.selectionFill, 128);
    p.menuBorder = sys(gdi::kColorBtnShadow);
    p.iconColumn = pvBlendColour(sys(gdi::kColorBtnFace), sys(gdi::kColorWindow), 214);
    p.itemText = sys(gdi::kColorWindowText);
    p.checkFill = pvBlendColour(sys(gdi::kColorWindow), p.selectionFill, 128);
    p.disabledCheckBorder = sys(gdi::kColorBtnShadow);
    p.disabledCheckFill = pvBlendColour(p.iconColumn, sys(gdi::kColorWindow), 128);
  }
  // Set after the branches because selectionText differs between them.
  p.checkMark = p.selectionText;
  p.disabledText = sys(gdi::kColorGrayText);
  p.menuBar = gdi::FlatMenus() ? gdi::GetSysColor(gdi::kColorMenuBar) : sys(gdi::kColorMenu);
  p.menuBackground = sys(gdi::kColorWindow);
  const gdi::Rect abch = MeasureText("ABCH");
  // Seven pixels are added to the text and to the icon, and the taller wins: 13-pixel text and a
  // 16-pixel icon give 20 and 23, so items are 23 high.
  metrics_.textHeight = abch.bottom - abch.top + 7;
  metrics_.itemHeight = std::max(metrics_.textHeight, bitmapSize_ + 7);
  pvInitMenu(menuBar_, true);
}

// Returns false when the item cannot be matched to an entry, and Before then leaves the message
// unhandled.
bool zvMenuControl::pvMeasureItem(LPARAM lParam) {
  MeasureItemStruct* mis = Payload<MeasureItemStruct>(lParam);
  if (!mis || mis->CtlType != kOdtMenu) return false;
  const std::intptr_t data = mis->itemData;
  Entry e;
  if (data >= 1 && data <= static_cast<std::intptr_t>(entries_.size()))
    e = ParseEntry(entries_[static_cast<std::size_t>(data - 1)]);
  // The data number alone is not trusted: the identifier must agree with the entry too.
  if (e.id != mis->itemID || e.menu == 0) {
    mis->itemWidth = 50;
    return false;
  }
  mis->itemHeight = (e.type & menu::kMftSeparator) ? 2 : static_cast<UINT>(metrics_.itemHeight);
  // The whole text, tab and shortcut included, in one line; the platform widens a pop-up
  // item by its check-mark room on top of this.
  const gdi::Rect r = MeasureText(e.text);
  const int w = r.right - r.left;
  // Pop-up items get room for two item heights plus 8 beside the text: 60 wide at height 23 gives
  // 60 + 46 + 8 = 114, against 62 on the bar.
  mis->itemWidth = static_cast<UINT>(e.bar ? w + 2 : w + 2 * metrics_.itemHeight + 8);
  return true;
}

// Needs a control made by Create, since shared_from_this requires a shared owner. The menu bar is
// looked up before pvInitMetrics, which prepares it.
void zvMenuControl::Init(HWND hwnd) {
  form_ = hwnd;
  menuBar_ = menu::GetMenu(hwnd);
  formSub_ = std::make_unique<cSubclassingThunk>();
  mdiSub_ = std::make_unique<cSubclassingThunk>();
  pvInitMetrics();  // prepares the bar too
  auto self = shared_from_this();
  formSub_->Subclass(hwnd, self, false, true);
  formSub_->AddBeforeMsgs({kWmInitMenuPopup, kWmMeasureItem, kWmDrawItem, kWmMdiSetMenu,
                           kWmNcCalcSize, kWmMenuSelect, kWmSysColorChange, kWmNcDestroy,
                           initMenuMsg_, kWmEnterMenuLoop, kWmExitMenuLoop, kWmMenuChar});
  // Without an MDI client mdiSub_ still exists but is not attached; Before needs both objects and
  // returns at once if either is missing.
  if (const HWND client = FindWindowEx(hwnd, 0, "MDIClient", "")) {
    mdiSub_->Subclass(client, self, false, true);
    mdiSub_->AddBeforeMsgs({kWmMdiSetMenu});
  }
}

// Asks the client's original procedure directly. Gives 0 for a form without an MDI client or with
// no active child, and the callers then do the work themselves.
HWND zvMenuControl::ActiveMdiChild() {
  if (!mdiSub_ || !mdiSub_->hwnd()) return 0;
  const com::Value v = mdiSub_->CallOrigWndProc(kWmMdiGetActive, 0, 0);
  return v.IsEmpty() ? 0 : v.ToLong();
}

// Can run over the same menu repeatedly: items already owner-drawn keep their entry, and only
// others get a new one.
void zvMenuControl::pvInitMenu(HMENU m, bool bar) {
  if (m) {
    const HWND child = ActiveMdiChild();
    // A child whose control knows the message answers 1 and has then prepared the menu itself, so
    // doing it here as well would record the items twice.
    if (child && SendMessage(child, initMenuMsg_, bar && m == menuBar_ ? 1 : 0, m) == 1) {
      return;
    }
    const int count = menu::GetMenuItemCount(m);
    int n = 0;
    const bool old = osVersion_ < 1034;
    for (int p = 0; p < count; ++p) {
      menu::MenuItemInfo info;
      info.fMask = old ? menu::kMiimType | menu::kMiimData | menu::kMiimId
                       : menu::kMiimFType | menu::kMiimData | menu::kMiimId | menu::kMiimString;
      if (!menu::GetMenuItemInfo(m, static_cast<UINT>(p), true, &info)) continue;
      UINT stored = info.fType;
      std::intptr_t data = info.dwItemData;
      // The live type no longer shows the original one, so it is taken from the entry the data
      // points to.
      if (info.fType & menu::kMftOwnerDraw) {
        if (data >= 1 && data <= static_cast<std::intptr_t>(entries_.size()))
          stored = ParseEntry(entries_[static_cast<std::size_t>(data - 1)]).type;
      } else {
        std::string entry = std::to_string(m) + kSep + info.text + kSep +
                            std::to_string(info.fType) + kSep + (bar ? "1" : "0") + kSep +
                            std::to_string(info.wID);
        entries_.push_back(std::move(entry));
        // The size after the push is the new entry's 1-based number; 0 stays free to mean no
        // entry.
        data = static_cast<std::intptr_t>(entries_.size());
      }
      const bool separator = stored & menu::kMftSeparator;
      UINT type = separator ? (info.fType & (menu::kMftRightJustify | menu::kMftSeparator)) |
                                  menu::kMftOwnerDraw
                            : menu::kMftOwnerDraw;
      // Starts a new column after each autoColumn_ items of a pop-up; separators are not counted.
      // With autoColumn_ = 3 and seven items, items 4 and 7 begin columns.
      if (autoColumn_ > 0 && !bar && !separator) {
        if (n == autoColumn_) {
          type |= menu::kMftMenuBreak;
          n = 0;
        }
        ++n;
      }
      menu::MenuItemInfo write;
      write.fMask =
          (old ? menu::kMiimType : menu::kMiimFType | menu::kMiimBitmap) | menu::kMiimData;
      write.fType = type;
      write.dwItemData = data;
      write.hbmpItem = 0;
      menu::SetMenuItemInfo(m, static_cast<UINT>(p), true, write);
    }
  }
  cMenuHook::SetCurrent(weak_from_this());
}

// Gives the items of menu m their recorded type and text back and empties their entries; 0 means
// all menus.
void zvMenuControl::pvRestoreMenus(HMENU m) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].empty()) continue;
    const Entry e = ParseEntry(entries_[i]);
    if (m && e.menu != m) continue;
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimFType | menu::kMiimString | menu::kMiimData;
    info.fType = e.type;
    info.text = e.text;
    info.dwItemData = 0;
    // The item whose data names this entry; separators and submenu items share identifiers.
    const auto data = static_cast<std::intptr_t>(i + 1);
    // Stays -1 when no owner-drawn item carries this number; the item is then addressed by its
    // identifier instead.
    int position = -1;
    const int count = menu::GetMenuItemCount(e.menu);
    for (int p = 0; p < count && position < 0; ++p) {
      menu::MenuItemInfo item;
      item.fMask = menu::kMiimData | menu::kMiimFType;
      if (menu::GetMenuItemInfo(e.menu, static_cast<UINT>(p), true, &item) &&
          (item.fType & menu::kMftOwnerDraw) && item.dwItemData == data)
        position = p;
    }
    if (position >= 0)
      menu::SetMenuItemInfo(e.menu, static_cast<UINT>(position), true, info);
    else
      menu::SetMenuItemInfo(e.menu, e.id, false, info);
    // An emptied place keeps the later entries where the other items' data point.
    entries_[i].clear();
  }
  while (!entries_.empty() && entries_.back().empty()) entries_.pop_back();
}

// Looks for the first item whose mnemonic matches and leaves result untouched when there is none.
// Items without an entry and separators are passed over.
bool zvMenuControl::pvHandleMenuChar(HMENU m, int character, LRESULT& result) const {
  const int count = menu::GetMenuItemCount(m);
  for (int p = 0; p < count; ++p) {
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimData;
    if (!menu::GetMenuItemInfo(m, static_cast<UINT>(p), true, &info)) return false;
    if (info.dwItemData <= 0 || info.dwItemData > static_cast<std::intptr_t>(entries_.size()))
      continue;
    const Entry e = ParseEntry(entries_[static_cast<std::size_t>(info.dwItemData - 1)]);
    if (e.type & menu::kMftSeparator) continue;
    const int mn = Mnemonic(e.text);
    if (mn < 0) continue;
    if (static_cast<int>(QChar::toLower(static_cast<char32_t>(mn))) == character) {
      // The high word 2 tells Windows to execute the item, and the low word is its position:
      // position 3 gives 0x20003.
      result = 0x20000 + p;
      return true;
    }
  }
  return false;
}

// An empty caption is sent when the menu loop ends.
void zvMenuControl::RaiseHighlight(const std::string& caption) {
  if (Highlight) Highlight(caption);
}

std::vector<HWND> zvMenuControl::PopupWindows() const {
  std::vector<HWND> r;
  for (const auto& p : popups_) r.push_back(p.hwnd);
  return r;
}

void zvMenuControl::MenuSelect(bool& handled, LRESULT& result, WPARAM wParam, LPARAM lParam) {
  const HWND popup = popups_.empty() ? 0 : popups_.back().hwnd;
  // The newest pop-up is not on screen yet, so the message is posted again to be handled later.
  // The flag allows this once in a row; without it a pop-up that stays hidden would keep the
  // message going round forever.
  if (popup && !IsWindowVisible(popup) && !reposted_) {
    reposted_ = true;
    PostMessage(form_, kWmMenuSelect, wParam, lParam);
    result = 0;
    handled = true;
    return;
  }
  reposted_ = false;
  const HMENU m = lParam;
  const UINT item = static_cast<UINT>(wParam & 0xFFFF);
  const HMENU sub = menu::GetSubMenu(m, static_cast<int>(item));
  // An item without a submenu leaves its own menu here.
  selection_.subMenu = sub ? sub : m;
  if (wParam & 0x20000000) {
    selection_.itemMenu = 0;
  } else {
    // The bar's rectangle is asked of the window that shows it: the frame when the message was
    // forwarded by a frame's control, marked by 0x02000000, otherwise this form. Other menus use
    // the newest pop-up.
    const HWND window = m == menuBar_ ? ((wParam & 0x02000000) ? frameWindow_ : form_) : popup;
    selection_.itemRect = {};
    menu::GetMenuItemRect(window, m, item, &selection_.itemRect);
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimFType;
    selection_.rightJustified =
        menu::GetMenuItemInfo(m, item, true, &info) && (info.fType & menu::kMftRightJustify);
    selection_.itemMenu = m;
  }
  // Passes the selection on with the item, the 0x20000000 flag and the forwarding mark only:
  // 0x80800003 goes out as 0x02000003.
  if (const HWND child = ActiveMdiChild())
    SendMessage(child, kWmMenuSelect, (wParam & 0x2000FFFF) | 0x02000000, lParam);
}

void zvMenuControl::Before(bool& handled, LRESULT& result, HWND& hWnd, UINT& uMsg, WPARAM& wParam,
                           LPARAM& lParam) {
  if (!formSub_ || !mdiSub_) return;
  // Anything not from the form or the MDI client comes from a subclassed pop-up window.
  if (hWnd != form_ && hWnd != mdiSub_->hwnd()) {
    PopupBefore(handled, result, hWnd, uMsg, wParam, lParam);
    return;
  }
  const HWND child = ActiveMdiChild();
  if (uMsg == initMenuMsg_) {
    handled = true;
    // The 1 tells the sender that a control lives in this window; pvInitMenu and the menu loop
    // cases test for it.
    result = 1;
    // The low word is the command. 0 and 1 prepare a pop-up or the bar, 2 and 3 end and begin the
    // menu loop, 4 names the frame window and 5 carries a typed character in the high word.
    switch (wParam & 0xFFFF) {
      case 0:
        pvInitMenu(lParam, false);
        break;
      case 1:
        pvInitMenu(lParam, true);
        break;
      case 2:
        inMenuLoop_ = false;
        break;
      case 3:
        inMenuLoop_ = true;
        // The child takes over the frame's bar, so its later comparisons with menuBar_ recognise
        // the menu being used.
        menuBar_ = lParam;
        break;
      case 4:
        frameWindow_ = lParam;
        break;
      case 5: {
        LRESULT r = 1;
        // No match still answers 1, because the frame's control reads 0 as unhandled.
        if (!pvHandleMenuChar(lParam, static_cast<int>((wParam >> 16) & 0xFFFF), r)) r = 1;
        result = r;
        break;
      }
      default:
        break;
    }
    return;
  }
  switch (uMsg) {
    case kWmSysColorChange:
      pvInitMetrics();
      break;
    case kWmDrawItem:
    case kWmMeasureItem:
      // For these two messages a nonzero wParam is the identifier of a child control, not a menu.
      if (wParam != 0) break;
      if (child && SendMessage(child, uMsg, wParam, lParam) != 0) {
        handled = true;
        result = 1;
        break;
      }
      if (uMsg == kWmDrawItem ? pvDrawItem(lParam) : pvMeasureItem(lParam)) {
        handled = true;
        result = 1;
      }
      break;
    case kWmNcDestroy: {
      // The menus are put back first, while the entries and the window still exist.
      pvRestoreMenus(0);
      for (auto& p : popups_) p.sub->Unsubclass();
      popups_.clear();
      spareFrame_.reset();
      icons_.clear();
      // Held for the rest of this call: the subclassers hold the counted references.
      auto self = shared_from_this();
      formSub_->Unsubclass();
      mdiSub_->Unsubclass();
      cMenuHook::SetCurrent({});
      break;
    }
    case kWmNcCalcSize:
      // The bar may be attached after Init, so it is looked up again until one is found.
      if (!menuBar_) menuBar_ = menu::GetMenu(form_);
      if (menuBar_) pvInitMenu(menuBar_, true);
      break;
    case kWmInitMenuPopup: {
      // The original procedure runs first, as a program often fills or changes its pop-up there;
      // preparing the menu earlier would miss those items. Having run, it must not run again,
      // hence handled.
      const com::Value v = formSub_->CallOrigWndProc(uMsg, wParam, lParam);
      result = v.IsEmpty() ? 0 : v.ToLong();
      handled = true;
      pvInitMenu(wParam, false);
      break;
    }
    case kWmMenuSelect:
      MenuSelect(handled, result, wParam, lParam);
      break;
    case kWmMenuChar:
      if (child) {
        // The character moves to the high word and command 5 fills the low one: "f" (0x66) is sent
        // as 0x00660005.
        result = SendMessage(child, initMenuMsg_, (wParam & 0xFFFF) * 65536 + 5, lParam);
        handled = result != 0;
      } else {
        handled = pvHandleMenuChar(lParam, static_cast<int>(wParam & 0xFFFF), result);
      }
      break;
    case kWmEnterMenuLoop:
      if (child) {
        // The child must first answer to command 3 before it is told which window holds the bar,
        // which MenuSelect there needs for the item rectangle.
        if (SendMessage(child, initMenuMsg_, 3, menuBar_) == 1)
          SendMessage(child, initMenuMsg_, 4, form_);
        handled = true;
        result = 1;
      } else {
        inMenuLoop_ = true;
      }
      break;
    case kWmExitMenuLoop:
      if (child) {
        if (SendMessage(child, initMenuMsg_, 2, 0) == 1) {
          handled = true;
          result = 1;
          RaiseHighlight("");
        }
      } else {
        inMenuLoop_ = false;
        RaiseHighlight("");
      }
      break;
    case kWmMdiSetMenu:
      if (static_cast<HMENU>(wParam) != menuBar_) {
        // The old menus are restored before menuBar_ changes, and the new bar then starts with
        // fresh entries. Setting the same menu again does nothing.
        pvRestoreMenus(0);
        menuBar_ = wParam;
        pvInitMenu(menuBar_, true);
      }
      break;
    default:
      break;
  }
}

}  // namespace zv
