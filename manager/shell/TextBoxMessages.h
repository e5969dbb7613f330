#pragma once
// The window procedure of the text boxes: the edit messages (cut, copy, paste, undo, replace
// the selection) and, for the rich box, its event mask, link detection, text ranges and the
// link notification it sends its owner window. A box takes part once it is attached.

#include <QString>

#include "platform/winmsg/WinMsg.h"

class QWidget;

namespace manager {

using winmsg::HWND;
using winmsg::LPARAM;
using winmsg::LRESULT;
using winmsg::UINT;
using winmsg::WPARAM;

constexpr UINT kWmNotify = 0x004E;
constexpr UINT kWmCut = 0x0300;
constexpr UINT kWmCopy = 0x0301;
constexpr UINT kWmPaste = 0x0302;
constexpr UINT kEmReplaceSel = 0x00C2;
constexpr UINT kEmCanUndo = 0x00C6;
constexpr UINT kEmUndo = 0x00C7;
constexpr UINT kEmGetEventMask = 0x043B;
constexpr UINT kEmGetTextRange = 0x044B;
constexpr UINT kEmSetEventMask = 0x0445;
constexpr UINT kEmAutoUrlDetect = 0x045B;
constexpr UINT kEnLink = 0x070B;
constexpr std::uint32_t kEnmLink = 0x04000000;

inline constexpr const char* kTextBoxClass = "ThunderTextBox";
inline constexpr const char* kRichTextClass = "RichTextWndClass";

struct CharRange {
  long cpMin = 0;
  long cpMax = 0;
};
// WM_NOTIFY's header; the link notification extends it.
struct NmHdr : winmsg::Record {
  HWND hwndFrom = 0;
  std::intptr_t idFrom = 0;
  UINT code = 0;
};
struct EnLink : NmHdr {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CharRange chrg;
};
// EM_GETTEXTRANGE: the range, the buffer's size in characters (its NUL included), the text.
struct TextRange : winmsg::Record {
  CharRange chrg;
  int bufferSize = 0;
  QString text;
};

// Binds the box as a window of its class and installs its procedure; the form it lies on is
// bound too, as the owner that link notifications go to. Its handle.
HWND AttachTextBoxProcedure(QWidget& box, bool rich);

}  // namespace manager
