/*
 * Lets edit-control window messages act on Qt text boxes. AttachTextBoxProcedure binds a box to a
 * window handle and puts a procedure in front of the previous one; a message goes to EditMessage
 * first and, if not handled there, on to the previous procedure. For a rich QTextEdit, a RichState
 * keeps the event mask and the link detection, which messages switch, and reports mouse events
 * over a link to the top-level window.
 */
#include "manager/shell/TextBoxMessages.h"

#include <algorithm>

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextEdit>

#include "manager/shell/mURLDetect.h"
#include "platform/ctlhost/Window.h"

namespace manager {

namespace {

// What a rich box keeps beside its widget.
// Links drawn as links while detection is on, on the layout only: the document and its undo
// history stay as they are.
class LinkHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;
  bool on = false;

 protected:
  void highlightBlock(const QString& text) override {
    // Leaving without a format is what removes the links when detection goes off, as
    // QSyntaxHighlighter starts each block's pass without the earlier formats.
    if (!on) return;
    QTextCharFormat link;
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    for (const LinkRange& r : FindLinks(text)) setFormat(r.first, r.last - r.first, link);
  }
};

// What a rich box keeps beside its widget.
class RichState : public QObject {
 public:
  // The box owns this object and its document owns the highlighter, so neither needs deleting. The
  // filter sits on the viewport because a QTextEdit gets its mouse events there.
  RichState(QTextEdit* box, HWND hwnd)
      : QObject(box), box_(box), hwnd_(hwnd), links_(new LinkHighlighter(box->document())) {
    box->viewport()->installEventFilter(this);
  }
  std::uint32_t eventMask = 0;

  void SetAutoDetect(bool on) {
    if (links_->on == on) return;
    links_->on = on;
    // Setting the flag alone changes nothing on screen; the blocks have to be gone through again.
    links_->rehighlight();
  }

 protected:
  // Returns false on each path, so the box still handles the mouse itself and the link notice
  // comes on top.
  bool eventFilter(QObject*, QEvent* event) override {
    UINT msg = 0;
    if (event->type() == QEvent::MouseButtonPress)
      msg = winmsg::kWmLButtonDown;
    else if (event->type() == QEvent::MouseButtonRelease)
      msg = winmsg::kWmLButtonUp;
    else if (event->type() == QEvent::MouseMove)
      msg = winmsg::kWmMouseMove;
    if (msg == 0 || !links_->on || !(eventMask & kEnmLink)) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Qt reports no button for a move, so only presses and releases are held to the left one.
    if (msg != winmsg::kWmMouseMove && mouse->button() != Qt::LeftButton) return false;
    const QPoint p = mouse->position().toPoint();
    const int at = box_->cursorForPosition(p).position();
    for (const LinkRange& r : FindLinks(box_->toPlainText())) {
      // The end is exclusive: for a link from 4 to 10, position 9 hits and 10 misses.
      if (at < r.first || at >= r.last) continue;
      EnLink link;
      link.hwndFrom = hwnd_;
      link.code = kEnLink;
      link.msg = msg;
      // y goes in the high 16 bits and x in the low ones: x 5, y 2 gives 131077. The mask keeps a
      // negative x from overwriting y.
      link.lParam = (p.y() << 16) | (p.x() & 0xFFFF);
      link.chrg = {r.first, r.last};
      winmsg::SendMessage(ctlhost::WindowHandle(box_->window()), kWmNotify, 0, link.lparam());
      break;
    }
    return false;
  }

 private:
  QTextEdit* box_;
  HWND hwnd_;
  LinkHighlighter* links_;
};

std::intptr_t ReplaceSelection(QWidget* w, bool canUndo, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (canUndo) {
      e->insert(text);
    } else {
      // QLineEdit's insert would record an undo step, so the whole text is rebuilt instead:
      // "abcdef" with "cd" selected and "X" as the text becomes "abXef", with the cursor at 3.
      // Without a selection the length is 0 and the text goes in at the cursor.
      const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
      const int length = e->hasSelectedText() ? e->selectedText().size() : 0;
      QString next = e->text();
      next.replace(start, length, text);
      e->setText(next);  // and the history with it
      e->setCursorPosition(start + static_cast<int>(text.size()));
    }
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    t->textCursor().insertText(text);
    if (!canUndo) {
      // Switching undo off discards the recorded steps, the one just made included; switching it
      // on again starts an empty history.
      t->document()->setUndoRedoEnabled(false);
      t->document()->setUndoRedoEnabled(true);
    }
  }
  return 0;
}

// Sets *handled to false only when neither switch knows the message, which tells the caller to
// pass it on. A null rich means a plain box, for which the rich messages count as unknown.
LRESULT EditMessage(QWidget* w, RichState* rich, UINT msg, WPARAM wParam, LPARAM lParam,
                    bool* handled) {
  *handled = true;
  auto* line = qobject_cast<QLineEdit*>(w);
  auto* text = qobject_cast<QTextEdit*>(w);
  switch (msg) {
    case kWmCut:
      if (line && !line->isReadOnly()) line->cut();
      if (text && !text->isReadOnly()) text->cut();
      return 0;
    case kWmCopy:
      if (line) line->copy();
      if (text) text->copy();
      return 0;
    case kWmPaste:
      if (line && !line->isReadOnly()) line->paste();
      if (text && !text->isReadOnly()) text->paste();
      return 0;
    case kEmCanUndo:
      return line ? line->isUndoAvailable() : text ? text->document()->isUndoAvailable() : 0;
    case kEmUndo: {
      // Read before undoing, since afterwards it would tell of the next step and not of this one.
      const bool could =
          line ? line->isUndoAvailable() : text && text->document()->isUndoAvailable();
      if (line) line->undo();
      if (text) text->undo();
      return could ? 1 : 0;
    }
    case kEmReplaceSel: {
      const auto* t = winmsg::Payload<winmsg::Text>(lParam);
      // Without a payload the text is empty, which deletes the selection.
      return ReplaceSelection(w, wParam != 0, t ? QString::fromStdString(t->text) : QString());
    }
    default:
      break;
  }
  if (rich) {
    switch (msg) {
      case kEmGetEventMask:
        return rich->eventMask;
      case kEmSetEventMask: {
        // The sender gets the former mask back and can restore it later.
        const std::uint32_t old = rich->eventMask;
        rich->eventMask = static_cast<std::uint32_t>(lParam);
        return old;
      }
      case kEmAutoUrlDetect:
        rich->SetAutoDetect(wParam != 0);
        return 0;
      case kEmGetTextRange: {
        auto* range = winmsg::Payload<TextRange>(lParam);
        if (!range || range->bufferSize <= 0) return 0;
        // text is not null here, because a RichState is made only for a QTextEdit.
        const QString all = text->toPlainText();
        // A negative cpMax means the end of the text. Both ends are clamped and last never falls
        // before first: in ten characters, 4 to 99 gives six and 8 to 3 gives none.
        const long last = range->chrg.cpMax < 0 ? all.size() : range->chrg.cpMax;
        const long first = std::clamp(range->chrg.cpMin, 0L, static_cast<long>(all.size()));
        long count = std::clamp(last, first, static_cast<long>(all.size())) - first;
        count = std::min<long>(count, range->bufferSize - 1);  // room for the NUL
        range->text = all.mid(first, count);
        return count;
      }
      default:
        break;
    }
  }
  *handled = false;
  return 0;
}

}  // namespace

HWND AttachTextBoxProcedure(QWidget& box, bool rich) {
  const HWND hwnd = winmsg::BindWidget(&box, rich ? kRichTextClass : kTextBoxClass);
  // The window is looked up at this call, so the box must already sit in its top-level window;
  // link notices go to that window's handle.
  winmsg::BindWidget(box.window(), "ThunderFormDC");
  RichState* state = nullptr;
  if (auto* t = qobject_cast<QTextEdit*>(&box); t && rich) state = new RichState(t, hwnd);
  // Must be read before the new procedure is set, or messages passed on would come back to it.
  const winmsg::WNDPROC previous = winmsg::GetWindowLong(hwnd, winmsg::kGwlWndProc);
  // These pointers turn null when their objects are destroyed, so a late message skips EditMessage
  // and goes to the previous procedure.
  QPointer<QWidget> guarded(&box);
  QPointer<RichState> guardedState(state);
  const winmsg::WNDPROC proc = winmsg::NewWindowProc(
      [guarded, guardedState, previous](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        bool handled = false;
        if (guarded) {
          const LRESULT r = EditMessage(guarded, guardedState, msg, wParam, lParam, &handled);
          if (handled) return r;
        }
        return winmsg::CallWindowProc(previous, h, msg, wParam, lParam);
      });
  winmsg::SetWindowLong(hwnd, winmsg::kGwlWndProc, proc);
  QObject::connect(&box, &QObject::destroyed, [proc] { winmsg::FreeWindowProc(proc); });
  return hwnd;
}

}  // namespace manager
