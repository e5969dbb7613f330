/*
 * Shows menus on screen and runs them by mouse and keyboard. A MenuBarStrip draws the bar of its
 * owner window and holds one MenuLoop, which keeps the open pop-ups as a stack, the one under the
 * bar first and the innermost last. PopupWindow pairs a window of the menu class with a Qt widget
 * and hands its input to the loop. The owner is told by messages when the loop starts, a menu is
 * about to open, the selection moves and the loop ends, and it may measure and draw items itself.
 * End closes the whole stack before the chosen command is sent.
 */
#include "platform/menu/MenuWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "platform/ctlhost/StdFont.h"
#include "platform/gdi/System.h"
#include "platform/menu/MenuControls.h"

namespace menu {

using namespace winmsg;

namespace {

// Bits of itemState in the draw message; DrawItem also reads the selected and hot-light bits to
// choose the plain look.
constexpr UINT kOdsSelected = 0x1;
constexpr UINT kOdsGrayed = 0x2;
constexpr UINT kOdsChecked = 0x8;
constexpr UINT kOdsHotLight = 0x40;
constexpr UINT kWmSizingMenu = 0x01E2;
constexpr UINT kMfHilite = 0x0080;
constexpr UINT kMfMouseSelect = 0x8000;

// Counts pop-ups between Show and GiveBack; spare widgets waiting for reuse are not in it.
int gLivePopups = 0;

const QFont& MenuFont() {
  // Built on the first call and not at static initialisation, since Qt wants its application
  // object before a QFont.
  static const QFont font = ctlhost::StdFont("Tahoma", 8).ToQFont();
  return font;
}

struct ItemFacts {
  MenuItemInfo info;
  bool ownerDrawn = false;
  bool separator = false;
  bool grayed = false;
};

// Reads the item afresh at each call, since the owner may change it while it handles a message. A
// position without an item leaves the defaults: an enabled item with no text.
ItemFacts Facts(HMENU m, int p) {
  ItemFacts f;
  f.info.fMask = kMiimFType | kMiimState | kMiimId | kMiimSubMenu | kMiimData | kMiimString;
  GetMenuItemInfo(m, static_cast<UINT>(p), true, &f.info);
  f.ownerDrawn = f.info.fType & kMftOwnerDraw;
  f.separator = f.info.fType & kMftSeparator;
  f.grayed = f.info.fState & kMfsGrayed;
  return f;
}

std::string PlainText(const std::string& text) {
  // Without a tab, find gives npos and substr returns the whole text.
  return text.substr(0, text.find('\t'));
}

QSize MeasureItem(HWND owner, HMENU m, int p, bool bar) {
  const ItemFacts f = Facts(m, p);
  if (f.ownerDrawn) {
    MeasureItemStruct mis;
    mis.CtlType = kOdtMenu;
    mis.itemID = f.info.wID;
    mis.itemData = f.info.dwItemData;
    // The owner writes its size into the structure behind the lparam, so the answer is read from
    // mis afterwards.
    SendMessage(owner, kWmMeasureItem, 0, mis.lparam());
    // A pop-up item gets the room of a check mark on top of what its owner asked for.
    const int check = bar ? 0 : gdi::GetSystemMetrics(gdi::kSmCxMenuCheck) - 1;
    return {static_cast<int>(mis.itemWidth) + check, static_cast<int>(mis.itemHeight)};
  }
  const QFontMetrics fm(MenuFont());
  if (f.separator) return {10, 8};
  const std::size_t tab = f.info.text.find('\t');
  int w = fm.horizontalAdvance(QString::fromStdString(PlainText(f.info.text)));
  // Leaves a gap of 20 pixels between the text and the shortcut, which DrawPlain sets at the right
  // edge.
  if (tab != std::string::npos)
    w += 20 + fm.horizontalAdvance(QString::fromStdString(f.info.text.substr(tab + 1)));
  // The extra width has to cover the margins DrawPlain takes: 6 + 6 = 12 on the bar, 20 + 16 = 36
  // of the 50 in a pop-up.
  return {w + (bar ? 12 : 50), fm.height() + (bar ? 6 : 8)};
}

// The plain look of an item that nobody draws itself.
void DrawPlain(gdi::HDC dc, const ItemFacts& f, const Rect& r, bool selected, bool bar) {
  // A selected grayed item keeps the menu colour behind its gray text.
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(
      gdi::GetSysColor(selected && !f.grayed ? gdi::kColorHighlight : gdi::kColorMenu));
  gdi::FillRect(dc, r, brush);
  gdi::DeleteObject(brush);
  if (f.separator) {
    // Two pixels high around the middle: an item from 0 to 8 gets its line from 3 to 5.
    Rect line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
    gdi::DrawEdge(dc, &line, gdi::kEdgeEtched, gdi::kBfTop);
    return;
  }
  gdi::SetBkMode(dc, gdi::kTransparent);
  gdi::SetTextColor(dc, gdi::GetSysColor(f.grayed   ? gdi::kColorGrayText
                                         : selected ? gdi::kColorHighlightText
                                                    : gdi::kColorMenuText));
  const std::size_t tab = f.info.text.find('\t');
  Rect text{r.left + (bar ? 6 : 20), r.top, r.right - (bar ? 6 : 16), r.bottom};
  gdi::DrawTextEx(dc, PlainText(f.info.text), &text,
                  gdi::kDtSingleLine | gdi::kDtVCenter | (bar ? gdi::kDtCenter : 0));
  if (tab != std::string::npos) {
    Rect right = text;
    gdi::DrawTextEx(dc, f.info.text.substr(tab + 1), &right,
                    gdi::kDtSingleLine | gdi::kDtVCenter | gdi::kDtRight);
  }
  // Check mark and submenu arrow as strokes in the text colour, over the item's own fill.
  const gdi::ColorRef ink = gdi::GetSysColor(f.grayed   ? gdi::kColorGrayText
                                             : selected ? gdi::kColorHighlightText
                                                        : gdi::kColorMenuText);
  const gdi::HBRUSH pen = gdi::CreateSolidBrush(ink);
  const int cy = (r.top + r.bottom) / 2;
  if (f.info.fState & kMfsChecked) {
    const int x = r.left + 6;
    // The mark is built from columns three pixels high: three step down to the right, then four
    // step up.
    for (int k = 0; k <= 2; ++k) gdi::FillRect(dc, {x + k, cy + k - 1, x + k + 1, cy + k + 2}, pen);
    for (int k = 1; k <= 4; ++k)
      gdi::FillRect(dc, {x + 2 + k, cy - k + 1, x + 3 + k, cy - k + 4}, pen);
  }
  if (f.info.hSubMenu && !bar) {
    const int tip = r.right - 8;
    // Four columns of 7, 5, 3 and 1 pixels from left to right make a triangle pointing right.
    for (int k = 0; k <= 3; ++k) gdi::FillRect(dc, {tip - k, cy - k, tip - k + 1, cy + k + 1}, pen);
  }
  gdi::DeleteObject(pen);
}

void DrawItem(HWND owner, HMENU m, int p, gdi::HDC dc, const Rect& r, UINT itemState, bool bar) {
  const ItemFacts f = Facts(m, p);
  if (f.ownerDrawn) {
    DrawItemStruct dis;
    dis.CtlType = kOdtMenu;
    dis.itemID = f.info.wID;
    dis.itemAction = 1;
    dis.itemState =
        itemState | (f.grayed ? kOdsGrayed : 0) | (f.info.fState & kMfsChecked ? kOdsChecked : 0);
    // For a menu item this field carries the menu handle, not a window.
    dis.hwndItem = m;
    dis.hDC = static_cast<std::uint32_t>(dc);
    dis.rcItem = r;
    dis.itemData = f.info.dwItemData;
    // An owner that answers zero has not drawn the item, which then gets the plain look.
    if (SendMessage(owner, kWmDrawItem, 0, dis.lparam())) return;
  }
  DrawPlain(dc, f, r, itemState & (kOdsSelected | kOdsHotLight), bar);
}

// The position of the item whose "&" letter is ch, in either case, among the items that carry
// their own text; the others answer through WM_MENUCHAR to the owner. -1 for none.
int TextMnemonic(HMENU m, int ch) {
  for (int p = 0; p < GetMenuItemCount(m); ++p) {
    const ItemFacts f = Facts(m, p);
    if (f.ownerDrawn || f.separator) continue;
    // The text is UTF-8: an access letter may be æ, ø or å.
    const QString text = QString::fromStdString(PlainText(f.info.text));
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != u'&') continue;
      if (text[i + 1] == u'&') {
        // A doubled "&" is a literal ampersand, so both are passed over: "A && &B" answers to b.
        ++i;
        continue;
      }
      if (text[i + 1].toLower() == QChar(ch).toLower()) return p;
      // The first single "&" settles the item's letter; later ones do not count.
      break;
    }
  }
  return -1;
}

// The item of m for the access letter ch: its own text's, else the owner's WM_MENUCHAR answer
// (2 and a position: that item; 1: close the menu, answered as -2). -1 for none.
int MnemonicItem(HWND owner, HMENU m, int ch, bool popup) {
  const int own = TextMnemonic(m, ch);
  if (own >= 0) return own;
  // The low word holds the character, the high word kMfPopup when the menu is a pop-up.
  const LRESULT r = SendMessage(owner, kWmMenuChar,
                                static_cast<WPARAM>(ch | ((popup ? kMfPopup : 0) << 16)), m);
  // An answer of 0x00020003 means action 2, position 3. A position past the last item is treated
  // as no answer.
  const int action = static_cast<int>((r >> 16) & 0xFFFF);
  const int p = static_cast<int>(r & 0xFFFF);
  if (action == 2 && p < GetMenuItemCount(m)) return p;
  return action == 1 ? -2 : -1;
}

// The character typed, as the owner's WM_MENUCHAR gets it.
int TypedChar(const QString& text) {
  // Keys such as the arrows have no text and give 0, which callers take as no letter.
  return text.isEmpty() ? 0 : text.at(0).unicode();
}

// The bar item's open mark (MFS_HILITE), which the menu's owner reads.
void SetHilite(HMENU bar, int position, bool on) {
  if (position < 0) return;
  MenuItemInfo info;
  info.fMask = kMiimState;
  // The state is read first so that a checked or grayed mark survives the change.
  if (!GetMenuItemInfo(bar, static_cast<UINT>(position), true, &info)) return;
  info.fState = on ? (info.fState | kMfsHilite) : (info.fState & ~kMfsHilite);
  SetMenuItemInfo(bar, static_cast<UINT>(position), true, info);
}

// QRect's right and bottom are the last pixels inside, while Rect's lie one past them: a width of
// 10 from 0 has right 9 and becomes 10.
Rect ToRect(const QRect& r) {
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

}  // namespace

// One pop-up window of the loop: the window of the menu class and the Qt pop-up showing it.
class PopupWindow : public QWidget {
 public:
  // A pop-up of a closed menu when one is spare, else a new one; shown at once.
  static PopupWindow* Open(MenuLoop* loop, HMENU menu, QPoint at);
  ~PopupWindow() override;
  HWND hwnd() const { return hwnd_; }
  HMENU menu() const { return menu_; }
  int Selected() const { return selected_; }
  void Select(int position);
  // Frame, background and every item; or only the items given.
  void Repaint();
  void RepaintItems(std::initializer_list<int> positions);
  int ItemAt(QPoint global) const;
  bool Selectable(int p) const;

 protected:
  void DrawItems(const std::vector<int>& positions);
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent*) override;

 public:
  // Gives the window of the menu class back and hides; the widget is kept for the next
  // pop-up (a new top-level widget costs a new window and back store) or goes once Qt's
  // event returns.
  void Close();

 private:
  PopupWindow();
  void Show(MenuLoop* loop, HMENU menu, QPoint at);
  void GiveBack();
  MenuLoop* loop_ = nullptr;
  HMENU menu_ = 0;
  HWND hwnd_ = 0;
  Rect client_;              // in window coordinates
  std::vector<Rect> items_;  // in client coordinates
  // Holds the client area alone; the frame is in the window's own surface, and paintEvent puts the
  // two together.
  QImage client_image_;
  int selected_ = -1;
  // True whenever no window is held, also before the first Show, so GiveBack and Close then do
  // nothing.
  bool closing_ = true;
};

// Closed pop-ups kept for the next ones; deleted with the application.
std::vector<PopupWindow*>& SparePopups() {
  // Allocated and not freed, because the destructor of a pop-up still reaches for the list when
  // the application shuts down.
  static std::vector<PopupWindow*>* spare = [] {
    auto* list = new std::vector<PopupWindow*>;
    qAddPostRoutine([] {
      std::vector<PopupWindow*> gone;
      // Swapped out first: each destructor removes its widget from the spare list, which must not
      // be the list this loop walks.
      gone.swap(SparePopups());
      for (PopupWindow* p : gone) delete p;
    });
    return list;
  }();
  return *spare;
}
// With four widgets waiting, the next one closed is deleted.
constexpr std::size_t kSparePopups = 4;

class MenuLoop {
 public:
  explicit MenuLoop(MenuBarStrip* strip) : strip_(strip) {}
  // Ends a loop still running, which repaints the strip and sends messages to the owner, so the
  // strip must still be whole.
  ~MenuLoop() { End(0); }
  HWND Owner() const { return strip_->owner_; }
  bool Active() const { return active_; }
  void OpenBarItem(int position);
  // The same once the event being handled has returned: a pop-up shown from inside another
  // pop-up's event, which then closes, would be closed with it.
  void OpenBarItemLater(int position, bool selectFirst = false);
  void OpenSubmenu(PopupWindow* parent, int position);
  // Closes every pop-up from the given depth on.
  void CloseFrom(std::size_t depth);
  void PopupHidden(PopupWindow* popup);
  void Execute(HMENU menu, int position);
  void End(UINT command);
  void Key(PopupWindow* popup, QKeyEvent* e);
  // True when the point is over a bar item other than the open one, which then opens.
  bool BarHover(QPoint global);
  // Selects the first item of the innermost pop-up, as a menu opened by a key shows.
  void SelectFirst();
  // The open pop-ups as a stack: index 0 hangs from the bar, and the last one takes the keys.
  std::vector<PopupWindow*> popups;
  // The open menu came from the keyboard: the next one Left or Right opens shows its first
  // item selected too (one a click opened shows none, so that Down reaches the first).
  bool keyboard = false;

 private:
  MenuBarStrip* strip_;
  bool active_ = false;
  // Set while End closes the pop-ups, so that a nested End or a hide notice does nothing.
  bool ending_ = false;
};

PopupWindow::PopupWindow()
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
  // The widget outlives its closing, since it may serve the next pop-up.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The paint covers every pixel with the window's own image: no background fill first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt sends move events just while a button is held, and the selection has to
  // follow the bare pointer.
  setMouseTracking(true);
}

PopupWindow* PopupWindow::Open(MenuLoop* loop, HMENU menu, QPoint at) {
  std::vector<PopupWindow*>& spare = SparePopups();
  PopupWindow* p = nullptr;
  if (spare.empty()) {
    p = new PopupWindow;
  } else {
    p = spare.back();
    spare.pop_back();
  }
  p->Show(loop, menu, at);
  return p;
}

// Sets all state anew, since the widget may be a spare from another menu. The items are measured,
// the window of the menu class is made and asked for its client area, the item rectangles are
// recorded, and the widget is shown last.
void PopupWindow::Show(MenuLoop* loop, HMENU menu, QPoint at) {
  ++gLivePopups;
  loop_ = loop;
  menu_ = menu;
  hwnd_ = 0;
  items_.clear();
  selected_ = -1;
  closing_ = false;
  const HWND owner = loop->Owner();
  // Item sizes first: the window is made at its final size, as the platform does.
  int width = 0;
  int height = 0;
  std::vector<QSize> sizes;
  for (int p = 0; p < GetMenuItemCount(menu); ++p) {
    const QSize s = MeasureItem(owner, menu, p, false);
    sizes.push_back(s);
    width = std::max(width, s.width());
    height += s.height();
  }
  int y = 0;
  for (const QSize& s : sizes) {
    // Items take the width of the widest: sizes 100 x 20 and 140 x 20 give two rows 140 wide, at 0
    // to 20 and 20 to 40.
    items_.push_back({0, y, width, y + s.height()});
    y += s.height();
  }
  WindowSpec spec;
  spec.className = "#32768";
  spec.style = kWsPopup | kWsBorder;
  spec.exStyle = kWsExDlgModalFrame | kWsExWindowEdge;
  spec.rect = {at.x(), at.y(), at.x() + width + 6, at.y() + height + 6};
  spec.parent = owner;
  hwnd_ = CreateWindow(spec);
  SendMessage(hwnd_, kWmSizingMenu, 0, 0);
  // The window keeps the size of the platform's frame, three pixels each side; whoever took it
  // over may give it a client area of its own.
  const int w = width + 6;
  const int h = height + 6;
  NcCalcSizeParams nc;
  nc.rgrc[0] = {0, 0, w, h};
  // A window procedure that wants its own frame changes the rectangle in nc; an unchanged one
  // means that nobody did.
  SendMessage(hwnd_, kWmNcCalcSize, 1, nc.lparam());
  const Rect& c = nc.rgrc[0];
  const bool own = !(c.left == 0 && c.top == 0 && c.right == w && c.bottom == h);
  // For a window of 146 x 46 the usual client area is 3, 3 to 143, 43: exactly the 140 x 40 of the
  // items.
  client_ = own ? c : Rect{3, 3, w - 3, h - 3};
  SetWindowPos(hwnd_, 0, at.x(), at.y(), w, h, kSwpNoZOrder | kSwpNoActivate);
  SetMenuWindow(menu, hwnd_);
  Rect wr;
  // Read back after the move, because the window procedure may have chosen another place or size.
  GetWindowRect(hwnd_, &wr);
  setGeometry(wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top);
  for (std::size_t p = 0; p < items_.size(); ++p) {
    const Rect& r = items_[p];
    // Window origin, client origin and item offset add up: a window at 100, 200 with the usual
    // frame puts its first item at 103, 203.
    SetMenuItemRect(menu, static_cast<int>(p),
                    {wr.left + client_.left + r.left, wr.top + client_.top + r.top,
                     wr.left + client_.left + r.right, wr.top + client_.top + r.bottom});
  }
  // An empty menu would give a size of zero, and so a null image; one pixel is the least.
  const QSize clientSize(std::max(1, client_.right - client_.left),
                         std::max(1, client_.bottom - client_.top));
  if (client_image_.size() != clientSize) client_image_ = QImage(clientSize, QImage::Format_RGB32);
  ShowWindow(hwnd_, true);
  // Painted before the widget shows, so the first paint event finds finished images.
  Repaint();
  show();
}

PopupWindow::~PopupWindow() {
  auto& spare = SparePopups();
  // A spare deleted from elsewhere must not stay in the list, or Open would hand out a dead
  // widget.
  spare.erase(std::remove(spare.begin(), spare.end(), this), spare.end());
  GiveBack();
}

void PopupWindow::GiveBack() {
  if (closing_) return;
  // Set before anything else, since hiding and destroying the window send messages that could lead
  // back here.
  closing_ = true;
  --gLivePopups;
  // The window may already have been destroyed by someone else.
  if (IsWindow(hwnd_)) {
    if (IsWindowVisible(hwnd_)) ShowWindow(hwnd_, false);
    DestroyWindow(hwnd_);
  }
  ClearMenuItemRects(menu_);
  // Another pop-up may show the same menu by now; its entry must not be cleared.
  if (MenuWindow(menu_) == hwnd_) SetMenuWindow(menu_, 0);
  hwnd_ = 0;
  // The null loop makes the input handlers of the hidden widget return at once.
  loop_ = nullptr;
}

void PopupWindow::Close() {
  if (closing_) return;
  // Comes before hide, so that hideEvent finds closing_ set and does not report a closing from
  // outside.
  GiveBack();
  hide();
  auto& spare = SparePopups();
  if (spare.size() < kSparePopups) {
    spare.push_back(this);
  } else {
    // Close may be running inside an event of this very widget, so the deletion waits for the
    // event loop.
    deleteLater();
  }
}

bool PopupWindow::Selectable(int p) const {
  const ItemFacts f = Facts(menu_, p);
  // Grayed items can be selected; they are refused when it comes to executing them.
  return !f.separator;
}

void PopupWindow::Repaint() {
  if (!IsWindow(hwnd_)) return;
  QImage* surface = WindowSurface(hwnd_);
  if (!surface) return;
  // Whoever took the window over paints its frame (WM_NCPAINT) and background; a window left
  // to itself gets a classic raised frame.
  SendMessage(hwnd_, kWmNcPaint, 1, 0);
  // The owner of the window's look gets a device context on the client image, not on the surface
  // that holds the frame.
  const gdi::HDC client = gdi::CreateImageDC(&client_image_);
  // A zero answer means that nobody painted the background: the frame goes to the window surface
  // and the fill to the client image.
  if (!SendMessage(hwnd_, kWmEraseBkgnd, client, 0)) {
    const gdi::HDC window = GetWindowDC(hwnd_);
    Rect all{0, 0, surface->width(), surface->height()};
    const gdi::HBRUSH face = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::kColorMenu));
    gdi::FillRect(window, all, face);
    gdi::DrawEdge(window, &all, gdi::kEdgeRaised, gdi::kBfRect);
    gdi::ReleaseDC(window);
    gdi::FillRect(client, {0, 0, client_image_.width(), client_image_.height()}, face);
    gdi::DeleteObject(face);
  }
  gdi::DeleteDC(client);
  std::vector<int> all;
  for (std::size_t p = 0; p < items_.size(); ++p) all.push_back(static_cast<int>(p));
  DrawItems(all);
}

void PopupWindow::RepaintItems(std::initializer_list<int> positions) {
  DrawItems(std::vector<int>(positions));
}

void PopupWindow::DrawItems(const std::vector<int>& positions) {
  const gdi::HDC client = gdi::CreateImageDC(&client_image_);
  for (int p : positions) {
    // Select passes -1 for no item, before the first selection or after clearing it, so positions
    // out of range are skipped.
    if (p < 0 || p >= static_cast<int>(items_.size())) continue;
    // Each item's drawing starts from a whole clip, as a fresh paint does.
    gdi::SelectClipRgn(client, 0);
    DrawItem(loop_->Owner(), menu_, p, client, items_[static_cast<std::size_t>(p)],
             p == selected_ ? kOdsSelected : 0, false);
  }
  gdi::DeleteDC(client);
  // The drawing went to the image; this schedules the paint event that brings it to the screen.
  update();
}

void PopupWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The surface with the frame goes first and the client image on top, at the place the client
  // area was given.
  if (QImage* surface = WindowSurface(hwnd_)) painter.drawImage(0, 0, *surface);
  painter.drawImage(client_.left, client_.top, client_image_);
}

int PopupWindow::ItemAt(QPoint global) const {
  Rect wr;
  GetWindowRect(hwnd_, &wr);
  const int x = global.x() - wr.left - client_.left;
  const int y = global.y() - wr.top - client_.top;
  for (std::size_t p = 0; p < items_.size(); ++p) {
    const Rect& r = items_[p];
    // Right and bottom edges are outside, so a point on the border of two rows belongs to the
    // lower one.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(p);
  }
  return -1;
}

void PopupWindow::Select(int position) {
  if (position == selected_) return;
  const int previous = selected_;
  // Stored before the repaint, because DrawItems compares against selected_ to choose the look of
  // the old and the new item.
  selected_ = position;
  const ItemFacts f = position >= 0 ? Facts(menu_, position) : ItemFacts{};
  // Position 2 with a submenu gives flags 0x8090 and so the parameter 0x80900002.
  const UINT flags = position < 0 ? 0
                                  : (kMfHilite | (f.info.hSubMenu ? kMfPopup : 0) |
                                     (f.grayed ? kMfGrayed : 0) | kMfMouseSelect);
  SendMessage(loop_->Owner(), kWmMenuSelect,
              static_cast<WPARAM>((position < 0 ? 0xFFFF : position) | (flags << 16)), menu_);
  RepaintItems({previous, position});
}

void PopupWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!loop_) return;  // closed, kept for the next pop-up
  const QPoint global = e->globalPosition().toPoint();
  // Over another bar item: its menu opens in place of this one.
  if (loop_->BarHover(global)) return;
  for (PopupWindow* p : loop_->popups) {
    if (p == this || !p->geometry().contains(global)) continue;
    p->mouseMoveEvent(e);
    return;
  }
  const int p = ItemAt(global);
  // Separators and the frame leave the selection as it is, and moving within the selected item
  // does not reopen its submenu.
  if (p < 0 || !Selectable(p) || p == selected_) return;
  // Another item: the submenus opened from this window close.
  const auto it = std::find(loop_->popups.begin(), loop_->popups.end(), this);
  // For the pop-up at index 0 this closes everything from index 1 on.
  loop_->CloseFrom(static_cast<std::size_t>(it - loop_->popups.begin()) + 1);
  Select(p);
  if (Facts(menu_, p).info.hSubMenu) loop_->OpenSubmenu(this, p);
}

void PopupWindow::mousePressEvent(QMouseEvent* e) {
  if (!loop_) return;
  const QPoint global = e->globalPosition().toPoint();
  for (PopupWindow* p : loop_->popups)
    if (p->geometry().contains(global)) return;
  // Outside every pop-up: the loop ends (Qt closes the pop-up).
  QWidget::mousePressEvent(e);
}

void PopupWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (!loop_) return;
  const QPoint global = e->globalPosition().toPoint();
  for (PopupWindow* p : loop_->popups) {
    const int item = p->ItemAt(global);
    if (item < 0) continue;
    const ItemFacts f = Facts(p->menu_, item);
    // A release on a separator, a grayed item or an item with a submenu keeps the menu open.
    if (!f.separator && !f.grayed && !f.info.hSubMenu) loop_->Execute(p->menu_, item);
    // Execute has emptied the stack by now, so the loop over it must not go on.
    return;
  }
}

void PopupWindow::keyPressEvent(QKeyEvent* e) {
  if (!loop_) return;
  loop_->Key(this, e);
}

void PopupWindow::hideEvent(QHideEvent*) {
  // GiveBack sets closing_ beforehand, so just a hide that did not come from Close is reported.
  if (!closing_ && loop_) loop_->PopupHidden(this);
}

void MenuLoop::OpenBarItem(int position) {
  const HMENU bar = GetMenu(Owner());
  const HMENU sub = GetSubMenu(bar, position);
  // A bar item without a submenu opens nothing and leaves the current menu alone.
  if (!sub) return;
  // Sent once for the whole loop; moving on to a neighbouring bar item does not repeat it.
  if (!active_) {
    active_ = true;
    SendMessage(Owner(), kWmEnterMenuLoop, 0, 0);
  }
  CloseFrom(0);
  // The marks and open_ change before PaintItems, since an owner that draws its items reads the
  // mark then.
  SetHilite(bar, strip_->open_, false);
  SetHilite(bar, position, true);
  strip_->open_ = position;
  strip_->hot_ = -1;
  strip_->PaintItems();
  SendMessage(Owner(), kWmMenuSelect,
              static_cast<WPARAM>(position | ((kMfHilite | kMfPopup | kMfMouseSelect) << 16)), bar);
  // Comes before the pop-up is measured, so that the owner can still change the items.
  SendMessage(Owner(), kWmInitMenuPopup, sub, position);
  const QRect r = strip_->ItemRect(position);
  // QRect's bottom is the last row inside, so one more is the row just under the item: height 20
  // from 0 gives 19, then 20.
  const QPoint at = strip_->mapToGlobal(r.bottomLeft() + QPoint(0, 1));
  popups.push_back(PopupWindow::Open(this, sub, at));
}

void MenuLoop::OpenBarItemLater(int position, bool selectFirst) {
  // The strip may be gone when the queued call runs; QPointer is null then.
  QPointer<MenuBarStrip> strip(strip_);
  QMetaObject::invokeMethod(
      strip_,
      [strip, position, selectFirst] {
        // Pointer moves can queue the same item several times, and the loop may have ended
        // meanwhile; such late calls do nothing.
        if (!strip || !strip->loop_ || !strip->loop_->Active() || strip->open_ == position)
          return;
        strip->loop_->OpenBarItem(position);
        if (selectFirst) strip->loop_->SelectFirst();
      },
      Qt::QueuedConnection);
}

void MenuLoop::SelectFirst() {
  if (popups.empty()) return;
  PopupWindow* top = popups.back();
  const int count = GetMenuItemCount(top->menu());
  for (int p = 0; p < count; ++p) {
    // Separators are passed over; a menu with nothing else stays without a selection.
    if (!top->Selectable(p)) continue;
    top->Select(p);
    return;
  }
}

bool MenuLoop::BarHover(QPoint global) {
  const int p = strip_->ItemAt(strip_->mapFromGlobal(global));
  // The open item itself and items without a submenu do not count, so the pop-up goes on handling
  // the move.
  if (p < 0 || p == strip_->open_ || !GetSubMenu(GetMenu(Owner()), p)) return false;
  OpenBarItemLater(p);
  return true;
}

void MenuLoop::OpenSubmenu(PopupWindow* parent, int position) {
  const HMENU sub = GetSubMenu(parent->menu(), position);
  if (!sub) return;
  // As on the bar, the owner hears of the menu before it is measured.
  SendMessage(Owner(), kWmInitMenuPopup, sub, position);
  Rect item;
  GetMenuItemRect(parent->hwnd(), parent->menu(), static_cast<UINT>(position), &item);
  Rect wr;
  GetWindowRect(parent->hwnd(), &wr);
  // Starts level with the item and three pixels inside the parent's right edge, over its frame.
  popups.push_back(PopupWindow::Open(this, sub, QPoint(wr.right - 3, item.top)));
}

void MenuLoop::CloseFrom(std::size_t depth) {
  while (popups.size() > depth) {
    PopupWindow* p = popups.back();
    // Taken off the stack before it closes, so whatever the closing sets off no longer finds it
    // there.
    popups.pop_back();
    p->Close();
  }
}

void MenuLoop::PopupHidden(PopupWindow* popup) {
  // Qt closed a pop-up (a click outside, or the window system): the loop ends.
  if (ending_) return;
  const auto it = std::find(popups.begin(), popups.end(), popup);
  // A pop-up not on the stack has been closed by the loop itself or is not yet entered.
  if (it == popups.end()) return;
  QPointer<MenuBarStrip> strip(strip_);
  // Queued, so the pop-ups are not torn down while Qt is still inside the hide event.
  QMetaObject::invokeMethod(
      strip_,
      [strip] {
        if (strip && strip->loop_) strip->loop_->End(0);
      },
      Qt::QueuedConnection);
}

void MenuLoop::Execute(HMENU m, int position) {
  // The identifier is read before End runs. For an item with a submenu it is 0xFFFFFFFF, which End
  // does not send.
  End(GetMenuItemID(m, position));
}

// Closes the stack, clears the bar mark, reports the end to the owner and then sends the command;
// 0 ends the loop without one.
void MenuLoop::End(UINT command) {
  // A second call while the first is still closing pop-ups does nothing.
  if (!active_ || ending_) return;
  ending_ = true;
  keyboard = false;
  CloseFrom(0);
  SetHilite(GetMenu(Owner()), strip_->open_, false);
  strip_->open_ = -1;
  // A high word of 0xFFFF with no menu is how the platform says that the menu has closed.
  SendMessage(Owner(), kWmMenuSelect, 0xFFFF0000u, 0);
  SendMessage(Owner(), kWmExitMenuLoop, 0, 0);
  // The loop counts as over before the command goes out, so a handler may open a menu again.
  active_ = false;
  ending_ = false;
  strip_->PaintItems();
  if (command && command != 0xFFFFFFFF) {
    SendMessage(Owner(), kWmCommand, command, 0);
    // Looked up after the message, since its handler may have replaced or removed the form's
    // menus.
    if (FormMenus* menus = FormMenusOf(Owner())) menus->Command(command);
  }
}

void MenuLoop::Key(PopupWindow* popup, QKeyEvent* e) {
  // Keys act on the innermost pop-up, whichever widget Qt gave the event to.
  PopupWindow* top = popups.empty() ? popup : popups.back();
  const HMENU m = top->menu();
  const int count = GetMenuItemCount(m);
  auto step = [&](int dir) {
    int p = top->Selected();
    // Tries at most count positions, so a menu of nothing but separators cannot hold it. Down on
    // the last of five items wraps to 0.
    for (int i = 0; i < count; ++i) {
      p = (p + dir + count) % count;
      if (top->Selectable(p)) break;
    }
    top->Select(p);
  };
  const int barCount = GetMenuItemCount(GetMenu(Owner()));
  switch (e->key()) {
    case Qt::Key_Down:
      step(1);
      return;
    case Qt::Key_Up:
      step(-1);
      return;
    case Qt::Key_Right:
      if (top->Selected() >= 0 && GetSubMenu(m, top->Selected())) {
        OpenSubmenu(top, top->Selected());
        popups.back()->Select(0);
      } else if (barCount > 0) {
        // With three bar items and the last one open, (2 + 1) % 3 leads back to the first. The
        // check on barCount keeps the remainder from dividing by zero.
        OpenBarItemLater((strip_->open_ + 1) % barCount, keyboard);
      }
      return;
    case Qt::Key_Left:
      // In a submenu Left goes back one level; in the first pop-up it opens the bar item to the
      // left.
      if (popups.size() > 1)
        CloseFrom(popups.size() - 1);
      else if (barCount > 0)
        OpenBarItemLater((strip_->open_ - 1 + barCount) % barCount, keyboard);
      return;
    case Qt::Key_Escape:
      if (popups.size() > 1) {
        CloseFrom(popups.size() - 1);
      } else {
        // A menu opened from the keyboard goes back to its selected bar item.
        const int open = strip_->open_;
        // Copied with the open position, because End resets both.
        const bool fromKeyboard = keyboard;
        End(0);
        if (fromKeyboard) strip_->SelectBar(open);
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const int p = top->Selected();
      if (p < 0) return;
      if (GetSubMenu(m, p)) {
        OpenSubmenu(top, p);
        popups.back()->Select(0);
      } else if (!Facts(m, p).grayed) {
        Execute(m, p);
      }
      return;
    }
    default:
      break;
  }
  // Keys not handled above count as access letters if they carry a text.
  const int ch = TypedChar(e->text());
  if (ch == 0) return;
  const int p = MnemonicItem(Owner(), m, ch, true);
  if (p >= 0) {
    top->Select(p);
    if (GetSubMenu(m, p)) {
      OpenSubmenu(top, p);
      // Opened by a letter, the submenu starts with its first selectable item selected.
      SelectFirst();
    } else if (!Facts(m, p).grayed) {
      Execute(m, p);
    }
  } else if (p == -2) {
    End(0);
  }
}

MenuBarStrip::MenuBarStrip(HWND owner, QWidget* parent)
    : QWidget(parent), owner_(owner), loop_(std::make_unique<MenuLoop>(this)) {
  setMouseTracking(true);
  QPointer<MenuBarStrip> self(this);
  // The callback is kept in the menu table, outside this widget, so it checks that the strip still
  // exists.
  SetMenuBarPainter(owner, [self] {
    if (self) self->Relayout();
  });
  Relayout();
  // Listens on the application because Alt, F10 and Alt with a letter go to whichever widget has
  // the focus.
  qApp->installEventFilter(this);
}

MenuBarStrip::~MenuBarStrip() {
  qApp->removeEventFilter(this);
  // Destroyed by hand while the strip's members still exist, since ending an open loop repaints
  // the strip.
  loop_.reset();
  SetMenuBarPainter(owner_, nullptr);
}

QSize MenuBarStrip::sizeHint() const {
  int h = 0;
  for (const QRect& r : rects_) h = std::max(h, r.height());
  // An empty bar gets the height of a plain text item.
  return {200, std::max(h, QFontMetrics(MenuFont()).height() + 6)};
}

void MenuBarStrip::Relayout() {
  rects_.clear();
  const HMENU bar = GetMenu(owner_);
  int x = 0;
  // Without a bar the count is -1 and no rectangle is made.
  for (int p = 0; p < GetMenuItemCount(bar); ++p) {
    const QSize s = MeasureItem(owner_, bar, p, true);
    rects_.push_back(QRect(x, 0, s.width(), s.height()));
    x += s.width();
  }
  const int h = sizeHint().height();
  // Stretched to the tallest item, so the whole height of the strip reacts to the pointer.
  for (QRect& r : rects_) r.setHeight(h);
  setFixedHeight(h);
  PaintItems();
}

void MenuBarStrip::RecordRects() {
  const HMENU bar = GetMenu(owner_);
  for (std::size_t p = 0; p < rects_.size(); ++p) {
    const QRect g(mapToGlobal(rects_[p].topLeft()), rects_[p].size());
    SetMenuItemRect(bar, static_cast<int>(p), ToRect(g));
  }
}

void MenuBarStrip::PaintItems() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  const gdi::HDC dc = gdi::CreateImageDC(&image_);
  const HMENU bar = GetMenu(owner_);
  // The free area: the bar's own background brush, else the menu colour.
  MenuInfo info;
  info.fMask = kMimBackground;
  GetMenuInfo(bar, &info);
  const gdi::HBRUSH face =
      info.hbrBack ? info.hbrBack : gdi::CreateSolidBrush(gdi::GetSysColor(gdi::kColorMenu));
  gdi::FillRect(dc, {0, 0, size.width(), size.height()}, face);
  // A brush made here is deleted; the one set on the bar belongs to whoever set it.
  if (face != info.hbrBack) gdi::DeleteObject(face);
  // Recorded before the items are drawn, so an owner that asks for an item's rectangle while
  // drawing gets the current one.
  RecordRects();
  for (std::size_t p = 0; p < rects_.size(); ++p) {
    gdi::SelectClipRgn(dc, 0);
    // The open item wins over the hot one.
    const UINT state = static_cast<int>(p) == open_  ? kOdsSelected
                       : static_cast<int>(p) == hot_ ? kOdsHotLight
                                                     : 0;
    DrawItem(owner_, bar, static_cast<int>(p), dc, ToRect(rects_[p]), state, true);
  }
  gdi::DeleteDC(dc);
  update();
}

void MenuBarStrip::paintEvent(QPaintEvent*) {
  if (image_.size() != size()) PaintItems();
  QPainter(this).drawImage(0, 0, image_);
}

int MenuBarStrip::ItemAt(QPoint point) const {
  for (std::size_t p = 0; p < rects_.size(); ++p)
    if (rects_[p].contains(point)) return static_cast<int>(p);
  return -1;
}

QRect MenuBarStrip::ItemRect(int position) const {
  return position >= 0 && position < static_cast<int>(rects_.size()) ? rects_[position] : QRect();
}

bool MenuBarStrip::OpenItem(int position) {
  if (!GetSubMenu(GetMenu(owner_), position)) return false;
  loop_->OpenBarItem(position);
  return true;
}

std::vector<HWND> MenuBarStrip::OpenPopups() const {
  std::vector<HWND> out;
  for (PopupWindow* p : loop_->popups) out.push_back(p->hwnd());
  return out;
}

int MenuBarStrip::SelectedItem() const {
  return loop_->popups.empty() ? -1 : loop_->popups.back()->Selected();
}

bool MenuBarStrip::InMenuLoop() const {
  return loop_->Active();
}

void MenuBarStrip::mousePressEvent(QMouseEvent* e) {
  const int p = ItemAt(e->position().toPoint());
  if (p >= 0) OpenItem(p);
}

void MenuBarStrip::mouseMoveEvent(QMouseEvent* e) {
  const int p = ItemAt(e->position().toPoint());
  // While a menu is open or the keyboard has the bar, the pointer must not move the mark: hot_ is
  // then the item the arrow keys work from.
  if (p != hot_ && !loop_->Active() && !barSelected_) {
    hot_ = p;
    PaintItems();
  }
}

void MenuBarStrip::leaveEvent(QEvent*) {
  if (hot_ >= 0 && !loop_->Active() && !barSelected_) {
    hot_ = -1;
    PaintItems();
  }
}

int MenuBarStrip::BarMnemonic(int ch) const {
  const HMENU bar = GetMenu(owner_);
  const int p = MnemonicItem(owner_, bar, ch, false);
  // A letter counts on the bar if its item opens a menu; an answer to close the menu becomes -1 as
  // well.
  return p >= 0 && GetSubMenu(bar, p) ? p : -1;
}

void MenuBarStrip::SelectBar(int position) {
  const int count = static_cast<int>(rects_.size());
  if (count == 0 || loop_->Active()) return;
  // The focus is remembered on entry and not on later arrow steps, when the strip itself has it.
  if (!barSelected_) {
    focusBefore_ = QApplication::focusWidget();
    barSelected_ = true;
  }
  // Wraps both ways: of four items, -1 becomes 3 and 4 becomes 0.
  hot_ = (position % count + count) % count;
  setFocus(Qt::MenuBarFocusReason);
  PaintItems();
}

void MenuBarStrip::LeaveBar() {
  if (!barSelected_) return;
  // Cleared before the focus moves, because the focus-out event that follows calls LeaveBar again
  // and must find nothing to do.
  barSelected_ = false;
  hot_ = -1;
  PaintItems();
  if (focusBefore_ && focusBefore_ != this)
    focusBefore_->setFocus(Qt::MenuBarFocusReason);
  else if (hasFocus())
    clearFocus();
  focusBefore_.clear();
}

void MenuBarStrip::OpenFromKeyboard(int position) {
  if (!GetSubMenu(GetMenu(owner_), position)) return;
  // Gives the focus back before the menu opens, so it is in its old place when the menu closes.
  LeaveBar();
  loop_->OpenBarItem(position);
  loop_->keyboard = true;
  loop_->SelectFirst();
}

void MenuBarStrip::keyPressEvent(QKeyEvent* e) {
  if (!barSelected_) {
    QWidget::keyPressEvent(e);
    return;
  }
  switch (e->key()) {
    case Qt::Key_Left:
      SelectBar(hot_ - 1);
      return;
    case Qt::Key_Right:
      SelectBar(hot_ + 1);
      return;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // On an item without a submenu this does nothing, and the bar stays selected.
      OpenFromKeyboard(hot_);
      return;
    case Qt::Key_Escape:
    case Qt::Key_F10:
      LeaveBar();
      return;
    default:
      break;
  }
  const int ch = TypedChar(e->text());
  const int p = ch ? BarMnemonic(ch) : -1;
  if (p >= 0) OpenFromKeyboard(p);
}

void MenuBarStrip::focusOutEvent(QFocusEvent* e) {
  // Focus that moves elsewhere (a click, another window) leaves the bar; the menu opened from
  // it takes the keyboard while the bar stays as it was.
  if (!loop_->Active()) {
    // Forgotten first, so LeaveBar does not pull the focus back from where it has just gone.
    focusBefore_.clear();
    LeaveBar();
  }
  QWidget::focusOutEvent(e);
}

bool MenuBarStrip::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
      type != QEvent::MouseButtonPress)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Events of other top-level windows are left alone, and during an open menu the pop-ups handle
  // the keys.
  if (!widget || widget->window() != window() || loop_->Active() || !isVisible()) return false;
  if (type == QEvent::MouseButtonPress) {
    // A click while Alt is down means that Alt was not pressed alone, so its release will not
    // select the bar.
    altAlone_ = false;
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (type == QEvent::ShortcutOverride) {
    // Alt+letter of a bar menu goes to the bar before any shortcut.
    if (mods == Qt::AltModifier && BarMnemonic(TypedChar(key->text())) >= 0) {
      // Accepting the override makes Qt deliver the key as an ordinary press, which comes back
      // here and opens the menu.
      key->accept();
      return true;
    }
    return false;
  }
  if (type == QEvent::KeyRelease) {
    if (key->key() != Qt::Key_Alt || key->isAutoRepeat()) return false;
    const bool alone = altAlone_;
    // Reset on each release, so one press of Alt switches the bar once at most.
    altAlone_ = false;
    if (!alone) return false;
    if (barSelected_)
      LeaveBar();
    else
      SelectBar(0);
    return true;
  }
  if (key->isAutoRepeat()) return false;
  if (key->key() == Qt::Key_Alt) {
    // The press of Alt may come with or without its own modifier set; with Ctrl or Shift held it
    // does not count as alone.
    altAlone_ = mods == Qt::AltModifier || mods == Qt::NoModifier;
    return false;
  }
  // Another key during Alt makes it a combination, and the release then does nothing.
  altAlone_ = false;
  if (barSelected_ && widget == this) return false;  // the strip's own keys
  if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier) {
    if (barSelected_)
      LeaveBar();
    else
      SelectBar(0);
    return true;
  }
  if (mods == Qt::AltModifier) {
    const int p = BarMnemonic(TypedChar(key->text()));
    if (p >= 0) {
      OpenFromKeyboard(p);
      return true;
    }
  }
  return false;
}

int LivePopupWindowCount() {
  return gLivePopups;
}

}  // namespace menu
