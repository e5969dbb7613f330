// The pop-up menu windows the control takes over: a thinner frame of its own painted from an
// off-screen image (border, icon column strip, the opening towards the open bar item and the
// shadow over a copy of the screen behind), and their position against the bar item.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cmath>

#include "hookmenu/cMemDC.h"
#include "hookmenu/zvMenuControl.h"
#include "platform/gdi/System.h"

namespace zv {

using namespace winmsg;
using menu::HMENU;

namespace {

constexpr UINT kWmPrintClient = 0x0318;

// Sets the top bit to mark the value as a system colour index, not an RGB colour: index 5 becomes
// 0x80000005.
std::uint32_t Sys(int index) {
  return 0x80000000u | static_cast<std::uint32_t>(index);
}

QImage DefaultGrab(int x, int y, int w, int h) {
  // The screen as X shows it; elsewhere the desktop's own colour.
  if (QGuiApplication::platformName() == "xcb") {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QImage shot = screen->grabWindow(0, x, y, w, h).toImage();
      if (!shot.isNull()) return shot.convertToFormat(QImage::Format_RGB32);
    }
  }
  QImage plain(w, h, QImage::Format_RGB32);
  const gdi::ColorRef c = gdi::GetSysColor(gdi::kColorBackground);
  // A ColorRef keeps red in its low byte while qRgb takes red first, so 0x00D8E9EC unpacks to red
  // 0xEC, green 0xE9, blue 0xD8.
  plain.fill(qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  return plain;
}

// One grab function shared by the whole program, returned by reference so that SetScreenGrab can
// replace it.
zvMenuControl::ScreenGrab& Grab() {
  static zvMenuControl::ScreenGrab grab = &DefaultGrab;
  return grab;
}

// Mixes black into the pixel already there, so a pixel visited twice darkens twice. Weights
// rounding to 0 or less are skipped, which lets the shadow loops start where their ramps are still
// zero or negative.
void Darken(cMemDC& dc, int x, int y, double w) {
  const int weight = static_cast<int>(std::nearbyint(w));
  if (weight <= 0) return;
  dc.SetPixel(x, y, zvMenuControl::pvBlendColour(0, dc.GetPixel(x, y), weight));
}

}  // namespace

void zvMenuControl::SetScreenGrab(ScreenGrab grab) {
  Grab() = grab ? std::move(grab) : ScreenGrab(&DefaultGrab);
}

zvMenuControl::Popup* zvMenuControl::FindPopup(HWND hwnd) {
  for (Popup& p : popups_)
    if (p.hwnd == hwnd) return &p;
  return nullptr;
}

bool zvMenuControl::HasFrameImage(HWND hwnd) const {
  for (const Popup& p : popups_)
    if (p.hwnd == hwnd) return p.frame != nullptr;
  return false;
}

// Does nothing outside the menu loop. A window already in popups_ keeps its subclasser, but its
// styles are read and stripped again.
void zvMenuControl::pvHookPopup(HWND hwnd) {
  if (!inMenuLoop_) return;
  Popup* popup = FindPopup(hwnd);
  if (!popup) {
    Popup p;
    p.hwnd = hwnd;
    p.sub = std::make_unique<cSubclassingThunk>();
    // Held weakly: the control owns its subclassers.
    p.sub->Subclass(hwnd, shared_from_this(), true, true);
    p.sub->AddBeforeMsgs({kWmEraseBkgnd, kWmNcCalcSize, kWmNcPaint, kWmWindowPosChanging, kWmPrint,
                          kWmShowWindow, kWmDestroy});
    popups_.push_back(std::move(p));
    popup = &popups_.back();
  }
  popup->style = static_cast<std::uint32_t>(GetWindowLong(hwnd, kGwlStyle));
  popup->exStyle = static_cast<std::uint32_t>(GetWindowLong(hwnd, kGwlExStyle));
  SetWindowLong(hwnd, kGwlExStyle, popup->exStyle & ~(kWsExDlgModalFrame | kWsExWindowEdge));
  SetWindowLong(hwnd, kGwlStyle, popup->style & 0xFF7FFFFFu);
  const std::uint32_t cls = GetClassStyle(hwnd);
  // Class styles belong to the window class, so this also takes the system shadow from other
  // windows of that class. The frame image paints its own.
  if (cls & kCsDropShadow) SetClassStyle(hwnd, cls & ~kCsDropShadow);
  // The frame-changed flag makes the window work out its client area again, which brings
  // kWmNcCalcSize to PopupBefore. The subclasser must therefore be in place by now.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               kSwpFrameChanged | kSwpNoActivate | kSwpNoZOrder | kSwpNoMove | kSwpNoSize);
}

void zvMenuControl::PopupBefore(bool& handled, LRESULT& result, HWND hwnd, UINT msg, WPARAM wParam,
                                LPARAM lParam) {
  if (!FindPopup(hwnd)) return;
  switch (msg) {
    case kWmNcCalcSize: {
      printing_ = false;
      handled = true;
      result = 0;
      // Without the parameter block there is nothing to write back.
      NcCalcSizeParams* nc = wParam ? Payload<NcCalcSizeParams>(lParam) : nullptr;
      if (!nc) break;
      const Rect& first = nc->rgrc[0];
      // A window at (0, 0)-(200, 100) gets the client area (1, 2)-(196, 98). The offset of 1 and 2
      // is repeated in the kWmEraseBkgnd and kWmPrint cases and must change with them.
      const Rect client{first.left + 1, first.top + 2, first.right - 4, first.bottom - 2};
      nc->rgrc[0] = client;
      nc->rgrc[2] = client;
      break;
    }
    case kWmNcPaint: {
      // Set by kWmPrint and cleared by the size and erase messages. While it is set, this message
      // is left unhandled.
      if (printing_) break;
      Rect wr;
      GetWindowRect(hwnd, &wr);
      if (cMemDC* frame = pvBuildPopupFrame(hwnd)) {
        const gdi::HDC dc = GetWindowDC(hwnd);
        const int W = wr.right - wr.left, Hh = wr.bottom - wr.top;
        // The frame outside the client part (1, 2)-(W - 6, Hh - 4): its four edges, copied
        // as such rather than through a clip, which would cost a copy of the surface per blit.
        frame->BitBlt(dc, 0, 0, W, 2, 0, 0);
        frame->BitBlt(dc, 0, Hh - 4, W, 4, 0, Hh - 4);
        // The side strips fill the height between the top and bottom ones: with Hh = 100 they
        // cover rows 2 to 95.
        frame->BitBlt(dc, 0, 2, 1, Hh - 6, 0, 2);
        frame->BitBlt(dc, W - 6, 2, 6, Hh - 6, W - 6, 2);
        gdi::ReleaseDC(dc);
      }
      handled = true;
      result = 0;
      break;
    }
    case kWmEraseBkgnd:
      printing_ = false;
      // The client origin lies at (1, 2) in the window, so drawing at (-1, -2) lines the frame
      // image up with the window's corner.
      if (cMemDC* frame = pvBuildPopupFrame(hwnd))
        frame->BitBlt(static_cast<gdi::HDC>(wParam), -1, -2);
      handled = true;
      result = 1;
      break;
    case kWmPrint: {
      printing_ = true;
      const auto dc = static_cast<gdi::HDC>(wParam);
      if (cMemDC* frame = pvBuildPopupFrame(hwnd)) frame->BitBlt(dc, 0, 0);
      gdi::Point origin;
      gdi::GetViewportOrgEx(dc, &origin);
      // Moves the origin to the client corner so that the original procedure, asked for its client
      // drawing alone, paints inside the frame just copied. The origin is put back afterwards.
      gdi::SetViewportOrgEx(dc, origin.x + 1, origin.y + 2, nullptr);
      const com::Value v = FindPopup(hwnd)->sub->CallOrigWndProc(kWmPrintClient, wParam, lParam);
      result = v.IsEmpty() ? 0 : v.ToLong();
      gdi::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
      gdi::SelectClipRgn(dc, 0);
      handled = true;
      break;
    }
    case kWmWindowPosChanging:
      // Changes the position in place and leaves handled alone, so the message goes on with the
      // new values.
      if (WindowPos* pos = Payload<WindowPos>(lParam)) PositionPopup(hwnd, *pos);
      break;
    case kWmShowWindow:
      // A non-zero low word means the window is being shown. Hiding falls through and releases the
      // pop-up just as destruction does.
      if (wParam & 0xFFFF) break;
      [[fallthrough]];
    case kWmDestroy: {
      // The original procedure has to run first, because ReleasePopup destroys the subclasser it
      // is called through.
      const com::Value v = FindPopup(hwnd)->sub->CallOrigWndProc(msg, wParam, lParam);
      result = v.IsEmpty() ? 0 : v.ToLong();
      handled = true;
      ReleasePopup(hwnd);
      break;
    }
    default:
      break;
  }
}

void zvMenuControl::ReleasePopup(HWND hwnd) {
  Popup* p = FindPopup(hwnd);
  if (!p) return;
  const winmsg::OsVersion v = GetVersionEx();
  const bool nt = v.ok && v.platformId == kVerPlatformWin32Nt;
  if (!(nt && osVersion_ > 1024)) {
    // Where pop-up windows are used again, they get their border back.
    SetWindowLong(hwnd, kGwlStyle, p->style | kWsVisible | kWsBorder);
    SetWindowLong(hwnd, kGwlExStyle, p->exStyle | kWsExDlgModalFrame | kWsExWindowEdge);
  }
  p->sub->Unsubclass();
  // The screen copy lives only in the frame image and goes with it: a frame image kept for
  // the next pop-up is wiped first, to the black of a new bitmap.
  for (auto it = popups_.begin(); it != popups_.end(); ++it) {
    if (it->hwnd == hwnd) {
      if (it->frame) {
        it->frame->FillRect(0, 0, -1, -1, 0);
        // Keeps the larger image by area, the newer one on a tie: a 150 x 300 frame replaces a 200
        // x 100 spare. The loser is freed.
        if (!spareFrame_ || spareFrame_->Width() * spareFrame_->Height() <=
                                it->frame->Width() * it->frame->Height())
          spareFrame_ = std::move(it->frame);
      }
      popups_.erase(it);
      break;
    }
  }
  RaiseHighlight("");
}

// Adjusts pos and leaves behind what pvBuildPopupFrame needs later: barOffset_, the distance from
// the pop-up's left edge to the bar item's, and popupX_ and popupY_, where the screen is copied
// from.
void zvMenuControl::PositionPopup(HWND hwnd, WindowPos& pos) {
  upward_ = false;
  if (pos.flags & kSwpNoMove) return;
  int x = pos.x;
  int y = pos.y;
  if (selection_.itemMenu) {
    Rect wr;
    GetWindowRect(hwnd, &wr);
    const Rect& it = selection_.itemRect;
    int g = 0;
    if (selection_.itemMenu == menuBar_) {
      int& o = barOffset_;
      // An item at 100 with the pop-up at 80 gives an offset of 20, while a pop-up at 97 is within
      // the tolerance of 5 and gets 0.
      if (x < it.left - 5) {
        o = it.left - x;
      } else if (it.left < 0) {
        x = it.left;
        o = 0;
      } else if (x > it.left + wr.left - 1) {
        o = it.left + wr.left - x;
      } else {
        o = 0;
      }
      if (it.right > gdi::GetSystemMetrics(gdi::kSmCxScreen)) o = it.left - x;
      if (y > it.bottom - 1) {
        y = it.bottom - 1;
      } else {
        upward_ = autoColumn_ > 0;
        y = it.top - (wr.bottom - wr.top) + 4;
      }
      g = 5;
    } else {
      const int screen = gdi::GetSystemMetrics(gdi::kSmCyScreen);
      // A submenu lines up with its item if it fits, else it moves up to end at the screen's
      // bottom. With height 300, item top 600 and screen 768, y becomes 468.
      y = (wr.bottom - wr.top) + it.top < screen ? it.top : screen - (wr.bottom - wr.top);
      g = 3;
    }
    if (selection_.rightJustified) x += g;
    // Comes last, so a menu taller than the screen loses its end and not its first items.
    if (y < 0) y = 0;
    pos.x = x;
    pos.y = y;
  }
  popupX_ = x;
  popupY_ = y;
}

// Paints over one border row so that the pop-up looks joined to its bar item. Here e and f are the
// submenu's first and last items and it is the bar item. The results rb and value tell the caller
// where the bottom shadow ends and how wide a gap to leave.
void zvMenuControl::pvJoinBarItem(cMemDC& frame, const Rect& e, const Rect& f, const Rect& it,
                                  bool rightJustified, int limit, int Hb, int& rb, int& value) {
  const int o = barOffset_;
  const int F = metrics_.frame;
  if (!upward_) {
    // Tests for room below the bar: with screen 768, it.bottom 40, items from 42 to 242 and F = 3,
    // the sum is 246, so the top row is opened.
    if (gdi::GetSystemMetrics(gdi::kSmCyScreen) >= it.bottom + f.bottom + 2 * F - e.top) {
      if (rightJustified)
        frame.FillRect(limit + it.left - it.right + 1, 0, o + limit - 2, 1, palette_.iconColumn);
      else
        frame.FillRect(o + 1, 0, o + it.right - it.left - 1, 1, palette_.iconColumn);
      value = 0;
      return;
    }
    if (it.top >= f.bottom) return;
    if (rightJustified) {
      frame.FillRect(limit + it.left - it.right + 1, Hb - 1, limit - 1, Hb, palette_.iconColumn);
      rb += it.left - it.right - 3;
      return;
    }
  }
  frame.FillRect(o + 1, Hb - 1, o + it.right - it.left - 1, Hb, palette_.iconColumn);
  value = it.right - it.left - 2;
}

int zvMenuControl::FrameImageCount() const {
  int n = spareFrame_ ? 1 : 0;
  for (const Popup& p : popups_) n += p.frame ? 1 : 0;
  return n;
}

// Builds the image at the first paint message and returns the same one until ReleasePopup. It
// returns null for an unknown window or when the bitmap can't be made.
cMemDC* zvMenuControl::pvBuildPopupFrame(HWND hwnd) {
  Popup* popup = FindPopup(hwnd);
  if (!popup) return nullptr;
  if (popup->frame) return popup->frame.get();
  Rect wr;
  GetWindowRect(hwnd, &wr);
  const int W = wr.right - wr.left;
  const int Hh = wr.bottom - wr.top;
  std::unique_ptr<cMemDC> frame = std::move(spareFrame_);
  if (!frame || !frame->Reuse(W, Hh)) {
    frame = std::make_unique<cMemDC>();
    if (!frame->Init(W, Hh)) return nullptr;
  }
  const int F = metrics_.frame;
  const int H = metrics_.itemHeight;
  // The body ends at limit and Hb, and the margins beyond hold the shadow. W = 200, Hh = 100 and F
  // = 3 give 195 and 97, leaving 5 columns and 3 rows.
  const int limit = W - 2 * F + 1;
  const int Hb = Hh - 2 * F + 3;
  int rb = limit + 2;
  int value = 0;
  // The screen behind the window: only its right and bottom margins ever show, under the
  // shadow, so only they are copied.
  const auto behind = [&](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    QImage shot = Grab()(popupX_ + x, popupY_ + y, w, h);
    const gdi::HDC source = gdi::CreateImageDC(&shot);
    frame->LoadBlt(source, 0, 0, x, y, w, h);
    // The DC was made on the local image, so it goes before shot does.
    gdi::DeleteDC(source);
  };
  behind(limit, 0, W - limit, Hb);
  behind(0, Hb, W, Hh - Hb);
  const bool custom = drawStyle_ == MS_Custom;
  frame->Rectangle(0, 0, limit, Hb, Sys(gdi::kColorWindow), 0,
                   custom ? user_.menuBorder : palette_.menuBorder, 0);
  frame->FillRect(1, 2, H + 4, Hb - 2, palette_.iconColumn);
  // A reference to the member, so the changes below outlast this call.
  int& o = barOffset_;
  if (o < 2) o = 0;
  const std::uint32_t join =
      custom && user_.useGradient ? palette_.menuBackground : palette_.iconColumn;
  const int bar = menu::GetMenuItemCount(menuBar_);
  for (int p = 0; p < bar; ++p) {
    const UINT state = menu::GetMenuState(menuBar_, static_cast<UINT>(p), menu::kMfByPosition);
    // The failure value has the highlight bit set too, so it must be ruled out first.
    if (state == 0xFFFFFFFF || !(state & menu::kMfsHilite)) continue;
    const HMENU sub = menu::GetSubMenu(menuBar_, p);
    if (!sub || sub != selection_.subMenu) continue;
    const HWND ref = frameWindow_ ? frameWindow_ : form_;
    Rect e, f, it;
    menu::GetMenuItemRect(ref, sub, 0, &e);
    // An empty submenu would give -1, a huge unsigned position, hence the floor of 0.
    menu::GetMenuItemRect(ref, sub, static_cast<UINT>(std::max(0, menu::GetMenuItemCount(sub) - 1)),
                          &f);
    menu::GetMenuItemRect(ref, menuBar_, static_cast<UINT>(p), &it);
    menu::MenuItemInfo info;
    info.fMask = menu::kMiimFType;
    const bool right = menu::GetMenuItemInfo(menuBar_, static_cast<UINT>(p), true, &info) &&
                       (info.fType & menu::kMftRightJustify);
    if (osVersion_ == 1280 || osVersion_ == 1281) {
      pvJoinBarItem(*frame, e, f, it, right, limit, Hb, rb, value);
      continue;
    }
    // Cuts the opening short when the item reaches past the pop-up: with wr.right 300 and an item
    // from 250 to 350 it ends at o + 44, not o + 99.
    const int x2 =
        wr.right < it.right + 5 ? o + wr.right - it.left - 6 : o + it.right - it.left - 1;
    if (e.bottom < wr.bottom) {
      if (right)
        frame->FillRect(limit + it.left - it.right + 1, 0, limit - 1, 1, palette_.iconColumn);
      else
        frame->FillRect(o + 1, 0, x2, 1, join);
      // The opening is in the top row, so the bottom shadow needs no gap and runs the full width.
      o = 0;
    } else {
      if (right) {
        frame->FillRect(limit + it.left - it.right + 1, Hb - 1, limit - 1, Hb, palette_.iconColumn);
        rb += it.left - it.right - 3;
      } else {
        frame->FillRect(o + 1, Hb - 1, x2, Hb, join);
        if (it.left < f.left) ++o;
        value = it.right - it.left - 2;
      }
    }
  }
  // Together with the + 3 below, this starts the shadow at the opening's right end. An item 50
  // wide at o = 10 gives value 46 and a start of 59. With no opening the start is 1.
  value -= 2;
  if (displayShadow_) {
    if (metrics_.plain) {
      frame->FillRect(value + o + 3, Hb, rb, Hb + 2, Sys(gdi::kColorBtnShadow));
      frame->FillRect(limit, 3, limit + 2, Hb, Sys(gdi::kColorBtnShadow));
      if (o > 2) frame->FillRect(3, Hb, o, Hb + 2, Sys(gdi::kColorBtnShadow));
    } else {
      // Fades the shadow in over four pixels: 0.25 at 3, 0.5 at 4, 0.75 at 5 and full from 6 on.
      auto a = [](int v) { return v < 7 ? (v - 2) / 4.0 : 1.0; };
      // Fades it out past the body: 0.75 at limit, 0.5 and then 0.25 at limit + 2, the usual rb.
      auto edge = [limit](int x) { return x >= limit ? (limit - x + 3) / 4.0 : 1.0; };
      for (int i = 0; i < 3; ++i) {
        // The three lines of shadow get weaker outwards, with weights of 64, about 42.7 and about
        // 21.3.
        const double K = 64 - i * 64 / 3.0;
        for (int x = value + o + 3; x <= rb; ++x) Darken(*frame, x, Hb + i, K * a(x) * edge(x));
        for (int y = 3; y <= Hb - 1; ++y) Darken(*frame, limit + i, y, K * a(y));
        // The part of the shadow left of the opening, needed when the pop-up starts well before
        // its bar item.
        if (o > 2)
          for (int x = 3; x <= o; ++x) Darken(*frame, x, Hb + i, K * a(x) * edge(x));
      }
    }
  }
  popup->frame = std::move(frame);
  return popup->frame.get();
}

}  // namespace zv
