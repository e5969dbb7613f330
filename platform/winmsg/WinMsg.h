#pragma once
// Windows with handles, class names, styles and a chain of window procedures; messages sent
// straight through the chain or posted to Qt's event loop; thread hooks that see every sent
// message. A message's lParam is a number: where it stands for a record, the record is one of
// the typed payloads below, and only a payload alive at that moment is ever read back from it.
// A QWidget takes part through BindWidget: its Qt events arrive as messages, and Qt's own
// handling is the last procedure of the chain.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"

class QMdiArea;
class QImage;
class QWidget;

namespace winmsg {

using HWND = long;
using UINT = std::uint32_t;
using WPARAM = std::intptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// A window procedure as a number: the procedures are kept in a table, so that a chain can be
// read and compared (GWL_WNDPROC) and a procedure can be released while it runs.
using WNDPROC = std::intptr_t;
using HHOOK = std::intptr_t;
using Procedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using HookProcedure = std::function<LRESULT(int, WPARAM, LPARAM)>;

// Messages.
constexpr UINT kWmCreate = 0x0001;
constexpr UINT kWmDestroy = 0x0002;
constexpr UINT kWmMove = 0x0003;
constexpr UINT kWmSize = 0x0005;
constexpr UINT kWmPaint = 0x000F;
constexpr UINT kWmEraseBkgnd = 0x0014;
constexpr UINT kWmSysColorChange = 0x0015;
constexpr UINT kWmShowWindow = 0x0018;
constexpr UINT kWmWindowPosChanging = 0x0046;
constexpr UINT kWmWindowPosChanged = 0x0047;
constexpr UINT kWmNcCreate = 0x0081;
constexpr UINT kWmNcDestroy = 0x0082;
constexpr UINT kWmNcCalcSize = 0x0083;
constexpr UINT kWmNcPaint = 0x0085;
constexpr UINT kWmKeyDown = 0x0100;
constexpr UINT kWmChar = 0x0102;
constexpr UINT kWmCommand = 0x0111;
constexpr UINT kWmInitMenuPopup = 0x0117;
constexpr UINT kWmMenuSelect = 0x011F;
constexpr UINT kWmMenuChar = 0x0120;
constexpr UINT kWmMeasureItem = 0x002C;
constexpr UINT kWmDrawItem = 0x002B;
constexpr UINT kWmMouseMove = 0x0200;
constexpr UINT kWmLButtonDown = 0x0201;
constexpr UINT kWmLButtonUp = 0x0202;
constexpr UINT kWmMouseWheel = 0x020A;
constexpr UINT kWmEnterMenuLoop = 0x0211;
constexpr UINT kWmExitMenuLoop = 0x0212;
constexpr UINT kWmMdiGetActive = 0x0229;
constexpr UINT kWmMdiSetMenu = 0x0230;
constexpr UINT kWmPrint = 0x0317;
constexpr UINT kWmUser = 0x0400;
constexpr UINT kWheelDelta = 120;

// Window fields (GetWindowLong).
constexpr int kGwlWndProc = -4;
constexpr int kGwlStyle = -16;
constexpr int kGwlExStyle = -20;
constexpr int kGwlUserData = -21;

// Styles.
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsPopup = 0x80000000;
constexpr std::uint32_t kWsBorder = 0x00800000;
constexpr std::uint32_t kWsExDlgModalFrame = 0x00000001;
constexpr std::uint32_t kWsExWindowEdge = 0x00000100;
constexpr std::uint32_t kWsExClientEdge = 0x00000200;
constexpr std::uint32_t kWsExLayoutRtl = 0x00400000;
constexpr std::uint32_t kCsDropShadow = 0x00020000;

// SetWindowPos flags.
constexpr unsigned kSwpNoSize = 0x0001;
constexpr unsigned kSwpNoMove = 0x0002;
constexpr unsigned kSwpNoZOrder = 0x0004;
constexpr unsigned kSwpNoActivate = 0x0010;
constexpr unsigned kSwpFrameChanged = 0x0020;
constexpr unsigned kSwpShowWindow = 0x0040;
constexpr unsigned kSwpHideWindow = 0x0080;

// Hooks.
constexpr int kWhCallWndProc = 4;
constexpr int kHcAction = 0;

// Rectangles as the drawing layer has them.
using Rect = gdi::Rect;

// A record that a message's lParam stands for. While it lives its address is known, so
// Payload<T>(lParam) can hand it back; any other number gives null. Records, like windows,
// belong to the user-interface thread.
struct Record {
  Record();
  Record(const Record&);
  Record& operator=(const Record&) = default;
  virtual ~Record();
  LPARAM lparam() const { return reinterpret_cast<LPARAM>(this); }
};
const Record* LiveRecord(LPARAM lParam);
template <class T>
T* Payload(LPARAM lParam) {
  return const_cast<T*>(dynamic_cast<const T*>(LiveRecord(lParam)));
}

struct WindowPos : Record {
  HWND hwnd = 0;
  HWND insertAfter = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  unsigned flags = 0;
};
struct NcCalcSizeParams : Record {
  Rect rgrc[3];
  WindowPos* pos = nullptr;
};
struct CreateStruct : Record {
  HWND parent = 0;
  std::string className;
  std::string name;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  LPARAM createParams = 0;
};
// What a WH_CALLWNDPROC hook gets for each sent message.
struct CwpStruct : Record {
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  UINT message = 0;
  HWND hwnd = 0;
};
// WM_MEASUREITEM and WM_DRAWITEM.
constexpr UINT kOdtMenu = 1;
struct MeasureItemStruct : Record {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  std::intptr_t itemData = 0;
};
struct DrawItemStruct : Record {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = 0;
  UINT itemState = 0;
  std::intptr_t hwndItem = 0;  // the menu, for menu items
  std::uint32_t hDC = 0;
  Rect rcItem;
  std::intptr_t itemData = 0;
};
struct RectRecord : Record {
  Rect rect;
};
struct Text : Record {
  std::string text;
};

// --- Procedures ---
WNDPROC NewWindowProc(Procedure procedure);
// Forgets the procedure; a call that runs it now finishes.
void FreeWindowProc(WNDPROC procedure);
bool IsWindowProc(WNDPROC procedure);
LRESULT CallWindowProc(WNDPROC procedure, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The procedure at the bottom of every chain that has nothing else: answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Classes and windows ---
// The procedure that windows of the class start with; unknown classes start with
// DefWindowProc.
void RegisterClass(std::string_view name, Procedure procedure, std::uint32_t classStyle = 0);
std::uint32_t GetClassStyle(HWND hwnd);
// Changes the style of the window's class, for every window of that class (SetClassLong).
std::uint32_t SetClassStyle(HWND hwnd, std::uint32_t classStyle);

struct WindowSpec {
  std::string className;
  std::string title;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  Rect rect;  // screen coordinates
  HWND parent = 0;
  LPARAM createParams = 0;
};
// Sends WM_NCCREATE and WM_CREATE (with a CreateStruct); a WM_CREATE answer of -1 destroys it
// again and gives 0.
HWND CreateWindow(const WindowSpec& spec);
// WM_DESTROY, then the children, then WM_NCDESTROY; the handle is gone afterwards.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
bool IsWindowVisible(HWND hwnd);
bool ShowWindow(HWND hwnd, bool show);
HWND GetParent(HWND hwnd);
std::string GetClassName(HWND hwnd);
std::string GetWindowText(HWND hwnd);
bool GetWindowRect(HWND hwnd, Rect* rect);
// A context over the whole window's own surface (frame included), sized to the window; free it
// with gdi::ReleaseDC. 0 for no window. The bound widget shows the surface where it paints it.
gdi::HDC GetWindowDC(HWND hwnd);
QImage* WindowSurface(HWND hwnd);
// The client area in the window's own coordinates, after the last WM_NCCALCSIZE.
bool GetClientRect(HWND hwnd, Rect* rect);
// WM_WINDOWPOSCHANGING with a WindowPos the procedures may change, WM_NCCALCSIZE when the
// frame changed, then WM_WINDOWPOSCHANGED.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
std::intptr_t GetWindowLong(HWND hwnd, int index);
// The value it replaces; 0 for an unknown window or field.
std::intptr_t SetWindowLong(HWND hwnd, int index, std::intptr_t value);
// The first window after childAfter (0: the first) under parent (0: the top level) of the
// class and title; an empty text matches any.
HWND FindWindowEx(HWND parent, HWND childAfter, std::string_view className, std::string_view title);
// 0xC000 and up, the same number for the same name in any case.
UINT RegisterWindowMessage(std::string_view name);

// --- Messages ---
// Through the thread's WH_CALLWNDPROC hooks, then the window's chain; 0 for no window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queued: the message runs from Qt's event loop (or ProcessPostedMessages) without the hooks.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the messages posted so far; their count.
int ProcessPostedMessages();

// --- Hooks ---
// A hook of the calling thread; 0 for a type other than WH_CALLWNDPROC.
HHOOK SetWindowsHookEx(int type, HookProcedure procedure);
bool UnhookWindowsHookEx(HHOOK hook);
// The next hook in the chain after hook, or 0 at its end.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Runs one hook's procedure (where the chain starts with it).
LRESULT CallHookProc(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// --- The platform's version ---
struct OsVersion {
  int major = 6;
  int minor = 1;
  int platformId = 2;  // VER_PLATFORM_WIN32_NT; 1 is the 9x family
  bool ok = true;      // false: the call failed
};
constexpr int kVerPlatformWin32Nt = 2;
OsVersion GetVersionEx();
// Tests put another version in place; nothing restores the default.
void SetVersion(OsVersion version);

// --- Qt widgets ---
// The widget's window, with the widget's handle number; the class name is given (a QMdiArea
// is "MDIClient" by its caller). Wheel, show, hide, palette changes and destruction arrive as
// WM_MOUSEWHEEL (high word of wParam the delta, negative towards the user), WM_SHOWWINDOW,
// WM_SYSCOLORCHANGE, WM_DESTROY and WM_NCDESTROY. Qt handles the event only when the message
// reaches the bottom of the chain. Binding a bound widget gives its handle again.
HWND BindWidget(QWidget* widget, std::string_view className);
QWidget* WidgetOf(HWND hwnd);
// An MDI area as "MDIClient": its own handling answers WM_MDIGETACTIVE with the handle of the
// active child's form (the widget inside the active sub-window), 0 for none.
HWND BindMdiClient(QMdiArea* area);

}  // namespace winmsg
