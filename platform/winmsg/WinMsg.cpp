/*
 * Keeps windows, classes, procedures, hooks and posted messages in static tables and routes
 * messages between them, with Qt widgets bound in as windows. SendMessage runs the calling
 * thread's newest hook and then the window's current procedure; PostMessage fills a queue that
 * ProcessPostedMessages delivers later. A procedure may destroy its own window, so code that sends
 * a message looks the window up again before touching it. For bound widgets WidgetFilter turns Qt
 * events into messages, and the flag gReachedQt tells it whether they came through to Qt's own
 * handling.
 */
#include "platform/winmsg/WinMsg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/text/Ascii.h"
#include "platform/ctlhost/Window.h"

namespace winmsg {

namespace {

// Holds the address of each Record alive now, which lets LiveRecord tell a real record from an
// arbitrary number passed as lParam.
std::unordered_set<const Record*>& Records() {
  static std::unordered_set<const Record*> records;
  return records;
}

// The procedures are shared so that CallWindowProc can keep one alive while it runs, even after
// its table entry is erased.
struct ProcTable {
  std::unordered_map<WNDPROC, std::shared_ptr<Procedure>> procs;
  WNDPROC next = 0x4000;
};
ProcTable& Procs() {
  static ProcTable table;
  return table;
}

// Made once and shared by the windows whose class is not registered, so it must not be released
// with any one of them; CreateWindow therefore leaves classProc at 0 in that case.
WNDPROC DefProc() {
  static const WNDPROC def = NewWindowProc(&DefWindowProc);
  return def;
}

struct ClassInfo {
  Procedure procedure;
  std::uint32_t style = 0;
};
std::map<std::string, ClassInfo>& Classes() {
  static std::map<std::string, ClassInfo> classes;
  return classes;
}

struct Window {
  HWND hwnd = 0;
  std::string className;
  std::string title;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t classStyle = 0;
  Rect rect;
  Rect client;  // in window coordinates
  HWND parent = 0;
  // The procedure that gets the messages now; SetWindowLong can replace it.
  WNDPROC proc = 0;
  // The instance this window owns, released in DestroyWindow even after proc was replaced; 0 when
  // the window uses a shared procedure.
  WNDPROC classProc = 0;
  std::intptr_t userData = 0;
  bool visible = false;
  // Set as soon as destruction begins, so a second DestroyWindow from inside a handler returns
  // false and does not start over.
  bool dying = false;
  QPointer<QWidget> widget;
  // Owned by this entry and deleted with it, unlike the widget, which is only watched.
  QObject* filter = nullptr;
  std::shared_ptr<QImage> surface;
};
// An ordered map: pointers to other entries survive insertions and removals, and FindWindowEx
// relies on its fixed order by handle.
std::map<HWND, Window>& Windows() {
  static std::map<HWND, Window> windows;
  return windows;
}
Window* Find(HWND hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : &it->second;
}

// A hook sees only messages sent on the thread that installed it.
struct Hook {
  HHOOK id = 0;
  std::thread::id thread;
  HookProcedure procedure;
};
struct HookTable {
  std::vector<Hook> chain;  // newest first
  HHOOK next = 0x7000;
};
HookTable& Hooks() {
  static HookTable table;
  return table;
}

struct Posted {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::deque<Posted>& Queue() {
  static std::deque<Posted> queue;
  return queue;
}

OsVersion& Version() {
  static OsVersion version;
  return version;
}

// The procedure is looked up at delivery, so a posted message goes to the one set by then, not the
// one set when it was posted. A window that is gone answers 0.
LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  return CallWindowProc(w->proc, hwnd, msg, wParam, lParam);
}

void SyncWidget(Window& w) {
  QWidget* widget = w.widget.data();
  if (!widget) return;
  const Rect& r = w.rect;
  const QRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
  QPoint origin = want.topLeft();
  // The rectangle is in screen coordinates, but a child widget is placed within its parent: with
  // the parent's corner at (100, 50), a window at (130, 70) goes to (30, 20).
  if (QWidget* parent = widget->parentWidget()) origin = parent->mapFromGlobal(origin);
  // A hidden top-level widget is not moved; the new rectangle then stands only in the window's
  // entry.
  if (!widget->isWindow() || widget->isVisible()) widget->setGeometry(QRect(origin, want.size()));
}

}  // namespace

Record::Record() {
  Records().insert(this);
}
// The default constructor registers the copy under its own address; with a generated copy
// constructor LiveRecord would not know copied records.
Record::Record(const Record&) : Record() {}
Record::~Record() {
  Records().erase(this);
}

const Record* LiveRecord(LPARAM lParam) {
  const auto* r = reinterpret_cast<const Record*>(lParam);
  // The address is only compared, not followed, until it is known to belong to a living record.
  return Records().count(r) ? r : nullptr;
}

// Ids only grow and are not reused, so an id that was freed stays unknown and does not come to
// mean another procedure.
WNDPROC NewWindowProc(Procedure procedure) {
  ProcTable& t = Procs();
  const WNDPROC id = t.next;
  t.next += 16;
  t.procs.emplace(id, std::make_shared<Procedure>(std::move(procedure)));
  return id;
}

void FreeWindowProc(WNDPROC procedure) {
  Procs().procs.erase(procedure);
}

bool IsWindowProc(WNDPROC procedure) {
  return Procs().procs.count(procedure) > 0;
}

// An unknown or released id answers 0 without calling anything.
LRESULT CallWindowProc(WNDPROC procedure, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Procs().procs.find(procedure);
  if (it == Procs().procs.end()) return 0;
  // Held for the call: the procedure may release itself while it runs.
  const std::shared_ptr<Procedure> held = it->second;
  return (*held)(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}

// Names are stored in lower case, which makes lookups ignore ASCII case. Registering a name again
// replaces the entry for later windows; existing ones keep their own copy of the procedure.
void RegisterClass(std::string_view name, Procedure procedure, std::uint32_t classStyle) {
  Classes()[text::AsciiLower(name)] = ClassInfo{std::move(procedure), classStyle};
}

std::uint32_t GetClassStyle(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->classStyle : 0;
}

// The style belongs to the class, so it is written to the class entry for windows still to come
// and to each existing window of that name. The return value is this window's former style.
std::uint32_t SetClassStyle(HWND hwnd, std::uint32_t classStyle) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  const std::uint32_t old = w->classStyle;
  const std::string cls = text::AsciiLower(w->className);
  if (auto it = Classes().find(cls); it != Classes().end()) it->second.style = classStyle;
  for (auto& [h, other] : Windows())
    if (text::AsciiLower(other.className) == cls) other.classStyle = classStyle;
  return old;
}

QImage* WindowSurface(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  // A QImage with a side of 0 is null, so an empty window still gets one pixel each way.
  const QSize size(std::max(1, w->rect.right - w->rect.left),
                   std::max(1, w->rect.bottom - w->rect.top));
  // A change of size replaces the image and drops what was drawn. The window owns it, so the
  // returned pointer is good only until the next resize or the window's end.
  if (!w->surface || w->surface->size() != size) {
    // Whoever paints the window covers it whole; not filled first.
    w->surface = std::make_shared<QImage>(size, QImage::Format_RGB32);
  }
  return w->surface.get();
}

gdi::HDC GetWindowDC(HWND hwnd) {
  QImage* surface = WindowSurface(hwnd);
  return surface ? gdi::CreateImageDC(surface) : 0;
}

HWND CreateWindow(const WindowSpec& spec) {
  Window w;
  w.hwnd = ctlhost::ReserveWindowHandle();
  w.className = spec.className;
  w.title = spec.title;
  w.style = spec.style;
  w.exStyle = spec.exStyle;
  w.rect = spec.rect;
  w.client = {0, 0, spec.rect.right - spec.rect.left, spec.rect.bottom - spec.rect.top};
  w.parent = spec.parent;
  w.visible = (spec.style & kWsVisible) != 0;
  auto cls = Classes().find(text::AsciiLower(spec.className));
  if (cls != Classes().end()) {
    // Each window gets its own copy of the class procedure, so state captured in it is separate
    // and it can be released with the window.
    w.proc = w.classProc = NewWindowProc(cls->second.procedure);
    w.classStyle = cls->second.style;
  } else {
    w.proc = DefProc();
  }
  const HWND hwnd = w.hwnd;
  // The entry must stand before the first message goes out, since SendMessage ignores unknown
  // handles and the procedure may ask about its window.
  Windows().emplace(hwnd, std::move(w));
  CreateStruct cs;
  cs.parent = spec.parent;
  cs.className = spec.className;
  cs.name = spec.title;
  cs.style = spec.style;
  cs.exStyle = spec.exStyle;
  cs.x = spec.rect.left;
  cs.y = spec.rect.top;
  cs.cx = spec.rect.right - spec.rect.left;
  cs.cy = spec.rect.bottom - spec.rect.top;
  cs.createParams = spec.createParams;
  SendMessage(hwnd, kWmNcCreate, 0, cs.lparam());
  // An answer of -1 refuses the window: it is destroyed again, with the usual messages, and the
  // caller gets 0. The answer to the message before is not looked at.
  if (SendMessage(hwnd, kWmCreate, 0, cs.lparam()) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  return hwnd;
}

bool DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->dying) return false;
  w->dying = true;
  SendMessage(hwnd, kWmDestroy, 0, 0);
  // Handles are collected first because destroying a child erases it from the map, which would
  // upset the loop over it.
  std::vector<HWND> children;
  for (auto& [h, c] : Windows())
    if (c.parent == hwnd) children.push_back(h);
  // Children go after the parent's first message and before its last, so the parent's procedure
  // still works while they are torn down.
  for (HWND c : children) DestroyWindow(c);
  SendMessage(hwnd, kWmNcDestroy, 0, 0);
  if (Window* gone = Find(hwnd)) {
    // The class's procedure instance goes with its window.
    if (gone->classProc) FreeWindowProc(gone->classProc);
    // Qt takes a deleted filter off its widget, so a widget that lives on simply stops producing
    // messages.
    delete gone->filter;
    Windows().erase(hwnd);
  }
  return true;
}

bool IsWindow(HWND hwnd) {
  return Find(hwnd) != nullptr;
}

bool IsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return false;
  // For a bound widget Qt's own state counts, as it can change without ShowWindow; the stored flag
  // serves windows without one.
  if (QWidget* widget = w->widget.data()) return widget->isVisible();
  return w->visible;
}

bool ShowWindow(HWND hwnd, bool show) {
  Window* w = Find(hwnd);
  if (!w) return false;
  const bool was = IsWindowVisible(hwnd);
  if (QWidget* widget = w->widget.data()) {
    widget->setVisible(show);  // the filter sends WM_SHOWWINDOW
  } else {
    // Sent only on a real change. The handler may destroy the window, hence the new lookup before
    // the flag is set.
    if (was != show) SendMessage(hwnd, kWmShowWindow, show ? 1 : 0, 0);
    if (Window* still = Find(hwnd)) still->visible = show;
  }
  return was;
}

HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->parent : 0;
}

std::string GetClassName(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->className : std::string();
}

std::string GetWindowText(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->title : std::string();
}

bool GetWindowRect(HWND hwnd, Rect* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return false;
  // Qt may have moved the widget without SetWindowPos, so the stored rectangle is not used here.
  if (QWidget* widget = w->widget.data()) {
    const QPoint tl = widget->mapToGlobal(QPoint(0, 0));
    *rect = {tl.x(), tl.y(), tl.x() + widget->width(), tl.y() + widget->height()};
    return true;
  }
  *rect = w->rect;
  return true;
}

// The result starts at (0, 0) wherever the client area lies: a stored area of (4, 20, 196, 96) is
// returned as (0, 0, 192, 76).
bool GetClientRect(HWND hwnd, Rect* rect) {
  Window* w = Find(hwnd);
  if (!w || !rect) return false;
  if (QWidget* widget = w->widget.data()) {
    *rect = {0, 0, widget->width(), widget->height()};
    return true;
  }
  *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  Window* w = Find(hwnd);
  if (!w) return false;
  Rect now;
  GetWindowRect(hwnd, &now);
  WindowPos pos;
  pos.hwnd = hwnd;
  pos.insertAfter = insertAfter;
  // A part the flags exclude is filled from the present rectangle, so the handlers see a complete
  // position.
  pos.x = flags & kSwpNoMove ? now.left : x;
  pos.y = flags & kSwpNoMove ? now.top : y;
  pos.cx = flags & kSwpNoSize ? now.right - now.left : cx;
  pos.cy = flags & kSwpNoSize ? now.bottom - now.top : cy;
  pos.flags = flags;
  // The procedure gets pos itself and may change it, so from here on position, size and flags are
  // read from pos and not from the arguments.
  SendMessage(hwnd, kWmWindowPosChanging, 0, pos.lparam());
  w = Find(hwnd);
  if (!w) return false;
  w->rect = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  // Without a frame calculation the client area is the whole window.
  w->client = {0, 0, pos.cx, pos.cy};
  if (pos.flags & kSwpFrameChanged) {
    NcCalcSizeParams nc;
    nc.rgrc[0] = w->rect;
    nc.rgrc[1] = now;
    nc.rgrc[2] = now;
    nc.pos = &pos;
    // The first rectangle goes in as the new window and comes back as the client area, both in
    // screen coordinates.
    SendMessage(hwnd, kWmNcCalcSize, 1, nc.lparam());
    w = Find(hwnd);
    if (!w) return false;
    const Rect& c = nc.rgrc[0];
    // Stored relative to the window: for a window at (100, 100, 300, 200) an answer of (104, 120,
    // 296, 196) becomes (4, 20, 196, 96).
    w->client = {c.left - w->rect.left, c.top - w->rect.top, c.right - w->rect.left,
                 c.bottom - w->rect.top};
  }
  SyncWidget(*w);
  if (pos.flags & kSwpShowWindow) ShowWindow(hwnd, true);
  if (pos.flags & kSwpHideWindow) ShowWindow(hwnd, false);
  SendMessage(hwnd, kWmWindowPosChanged, 0, pos.lparam());
  return true;
}

std::intptr_t GetWindowLong(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case kGwlWndProc:
      return w->proc;
    case kGwlStyle:
      return w->style;
    case kGwlExStyle:
      return w->exStyle;
    case kGwlUserData:
      return w->userData;
    default:
      return 0;
  }
}

// Returns the former value, which a caller that replaces the procedure needs in order to pass
// messages on with CallWindowProc. An unknown index changes nothing and gives 0.
std::intptr_t SetWindowLong(HWND hwnd, int index, std::intptr_t value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  std::intptr_t old = GetWindowLong(hwnd, index);
  switch (index) {
    case kGwlWndProc:
      // classProc is left alone, so the window's own instance can still be called through its old
      // id and is released at the end.
      w->proc = value;
      break;
    case kGwlStyle:
      w->style = static_cast<std::uint32_t>(value);
      break;
    case kGwlExStyle:
      w->exStyle = static_cast<std::uint32_t>(value);
      break;
    case kGwlUserData:
      w->userData = value;
      break;
    default:
      return 0;
  }
  return old;
}

// Windows are visited in the order of their handles, beginning behind childAfter; if that handle
// is not in the table, nothing is found. An empty class or title fits any window, and only the
// class ignores case.
HWND FindWindowEx(HWND parent, HWND childAfter, std::string_view className,
                  std::string_view title) {
  bool started = childAfter == 0;
  const std::string cls = text::AsciiLower(className);
  for (auto& [h, w] : Windows()) {
    if (!started) {
      started = h == childAfter;
      continue;
    }
    if (w.parent != parent) continue;
    if (!cls.empty() && text::AsciiLower(w.className) != cls) continue;
    if (!title.empty() && w.title != title) continue;
    return h;
  }
  return 0;
}

UINT RegisterWindowMessage(std::string_view name) {
  static std::map<std::string, UINT> names;
  if (name.empty()) return 0;
  // The id counts the names known so far: the first gets 0xC000, the next 0xC001, and asking for
  // the first again, in any ASCII case, returns 0xC000, as emplace leaves an existing entry alone.
  auto [it, added] =
      names.emplace(text::AsciiLower(name), 0xC000 + static_cast<UINT>(names.size()));
  return it->second;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(hwnd)) return 0;
  const auto self = std::this_thread::get_id();
  auto& chain = Hooks().chain;
  // New hooks stand at the front, so the first match is this thread's newest. Older ones run only
  // if it calls CallNextHookEx.
  auto first =
      std::find_if(chain.begin(), chain.end(), [&](const Hook& h) { return h.thread == self; });
  if (first != chain.end()) {
    CwpStruct cwp;
    cwp.lParam = lParam;
    cwp.wParam = wParam;
    cwp.message = msg;
    cwp.hwnd = hwnd;
    // Copied because the hook may remove itself while it runs, which would erase the entry it is
    // called from.
    const HookProcedure procedure = first->procedure;
    procedure(kHcAction, 1, cwp.lparam());
    // A hook may change the message on its way, as the platform lets it.
    return Deliver(cwp.hwnd, cwp.message, cwp.wParam, cwp.lParam);
  }
  return Deliver(hwnd, msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(hwnd)) return false;
  Queue().push_back({hwnd, msg, wParam, lParam});
  // Without an application object the message waits until ProcessPostedMessages is called
  // directly. Each post sets its own timer, and one that finds the queue already emptied does
  // nothing.
  if (QCoreApplication* app = QCoreApplication::instance())
    QTimer::singleShot(0, app, [] { ProcessPostedMessages(); });
  return true;
}

int ProcessPostedMessages() {
  int n = 0;
  auto& q = Queue();
  // Only the messages waiting at the start are handled, so a handler that posts again cannot keep
  // the loop going. The test for an empty queue covers a handler that runs this function itself.
  for (std::size_t left = q.size(); left > 0 && !q.empty(); --left) {
    const Posted p = q.front();
    q.pop_front();
    // Delivered without the hooks, which see sent messages only. A message whose window is gone is
    // dropped but still counted.
    Deliver(p.hwnd, p.msg, p.wParam, p.lParam);
    ++n;
  }
  return n;
}

// Gives 0 for another hook type or an empty procedure; the hook is tied to the calling thread.
HHOOK SetWindowsHookEx(int type, HookProcedure procedure) {
  if (type != kWhCallWndProc || !procedure) return 0;
  HookTable& t = Hooks();
  const HHOOK id = t.next++;
  t.chain.insert(t.chain.begin(), Hook{id, std::this_thread::get_id(), std::move(procedure)});
  return id;
}

bool UnhookWindowsHookEx(HHOOK hook) {
  auto& chain = Hooks().chain;
  auto it = std::find_if(chain.begin(), chain.end(), [&](const Hook& h) { return h.id == hook; });
  if (it == chain.end()) return false;
  chain.erase(it);
  return true;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& chain = Hooks().chain;
  auto it = std::find_if(chain.begin(), chain.end(), [&](const Hook& h) { return h.id == hook; });
  if (it == chain.end()) return 0;
  const auto thread = it->thread;
  // Goes on from the given hook to the next older one of the same thread and leaves it to that one
  // to continue the chain.
  for (++it; it != chain.end(); ++it) {
    if (it->thread != thread) continue;
    const HookProcedure procedure = it->procedure;
    return procedure(code, wParam, lParam);
  }
  return 0;
}

// Runs the named hook itself, where CallNextHookEx would run the one behind it.
LRESULT CallHookProc(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& chain = Hooks().chain;
  auto it = std::find_if(chain.begin(), chain.end(), [&](const Hook& h) { return h.id == hook; });
  if (it == chain.end()) return 0;
  const HookProcedure procedure = it->procedure;
  return procedure(code, wParam, lParam);
}

OsVersion GetVersionEx() {
  return Version();
}
void SetVersion(OsVersion version) {
  Version() = version;
}

namespace {

// The chain's last procedure for a bound widget: Qt's own handling, which runs once the
// filter lets the event through.
thread_local bool gReachedQt = false;

class WidgetFilter : public QObject {
 public:
  explicit WidgetFilter(HWND hwnd) : hwnd_(hwnd) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // The turn sits in the upper 16 bits with its sign: -120 is 0xFF88 and gives 0xFF880000,
        // which the step through a signed 32-bit value keeps negative.
        const auto high = static_cast<std::uint32_t>(static_cast<std::int16_t>(delta)) << 16;
        const WPARAM wParam = static_cast<std::int32_t>(high);
        const QPointF p = wheel->globalPosition();
        // y goes in the upper half and x in the lower: (300, 200) becomes 0x00C8012C. The masks
        // keep the sign bits of a negative x out of y.
        const LPARAM lParam =
            (static_cast<int>(p.y()) & 0xFFFF) << 16 | (static_cast<int>(p.x()) & 0xFFFF);
        return Through(kWmMouseWheel, wParam, lParam);
      }
      case QEvent::Show:
        // The result is dropped, so a procedure hears of showing and hiding but cannot keep the
        // event from Qt.
        Through(kWmShowWindow, 1, 0);
        return false;
      case QEvent::Hide:
        Through(kWmShowWindow, 0, 0);
        return false;
      case QEvent::PaletteChange:
      case QEvent::ApplicationPaletteChange:
        return Through(kWmSysColorChange, 0, 0);
      default:
        return false;
    }
  }

 private:
  // True (eaten) when a procedure answered before Qt's turn.
  bool Through(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handling a message can set off another event on this thread and bring it back in here.
    // Saving and restoring the flag keeps the inner answer from passing for the outer one.
    const bool outer = gReachedQt;
    gReachedQt = false;
    SendMessage(hwnd_, msg, wParam, lParam);
    const bool reached = gReachedQt;
    gReachedQt = outer;
    return !reached;
  }
  HWND hwnd_;
};

// Shared by the bound widgets and released with none of them. A procedure set over it lets the
// event through by calling this one, and eats it by not doing so.
WNDPROC QtProc() {
  static const WNDPROC proc = NewWindowProc([](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    gReachedQt = true;
    return 0;
  });
  return proc;
}

}  // namespace

HWND BindWidget(QWidget* widget, std::string_view className) {
  if (!widget) return 0;
  const HWND hwnd = ctlhost::WindowHandle(widget);
  // Binding twice gives the same handle; the class name of the second call is not used.
  if (Find(hwnd)) return hwnd;
  Window w;
  w.hwnd = hwnd;
  w.className = std::string(className);
  w.title = widget->windowTitle().toStdString();
  w.style = (widget->isWindow() ? kWsPopup : kWsChild) | (widget->isVisible() ? kWsVisible : 0);
  w.proc = QtProc();
  w.widget = widget;
  auto* filter = new WidgetFilter(hwnd);
  w.filter = filter;
  if (QWidget* parent = widget->parentWidget()) w.parent = ctlhost::WindowHandle(parent);
  Windows().emplace(hwnd, std::move(w));
  widget->installEventFilter(filter);
  // Clears the entry when Qt deletes the widget. If the window was destroyed by its handle before,
  // the call finds nothing.
  QObject::connect(widget, &QObject::destroyed, [hwnd] { DestroyWindow(hwnd); });
  return hwnd;
}

HWND BindMdiClient(QMdiArea* area) {
  const HWND hwnd = BindWidget(area, "MDIClient");
  Window* w = Find(hwnd);
  // A set classProc shows that the area was bound this way before, so no second procedure is made.
  if (!w || w->classProc) return hwnd;
  QPointer<QMdiArea> guarded(area);
  // Entered as classProc too, so DestroyWindow releases it. The QPointer lets it answer 0 once the
  // area is gone.
  w->proc = w->classProc = NewWindowProc([guarded](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == kWmMdiGetActive) {
      QMdiSubWindow* sub = guarded ? guarded->activeSubWindow() : nullptr;
      QWidget* form = sub ? sub->widget() : nullptr;
      // The answer is the form inside the active subwindow, not the subwindow itself.
      return form ? ctlhost::WindowHandle(form) : 0;
    }
    // Marks other messages as having reached Qt, as QtProc does; otherwise the filter would eat
    // the area's wheel and palette events.
    gReachedQt = true;
    return 0;
  });
  return hwnd;
}

QWidget* WidgetOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->widget.data() : nullptr;
}

}  // namespace winmsg
