/*
 * Turns edit commands into window messages for one bound text box, and reads the box's selection,
 * read-only state and undo state to tell which commands apply. SetObject comes first and makes
 * sure the box has a message procedure; cut, copy, paste, undo and delete then go through Send.
 * The bound box is held by a guarded pointer, so once the widget is destroyed Send answers 0 and
 * the selection counts as empty.
 */
#include "manager/shell/cEditMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextEdit>

#include "manager/shell/TextBoxMessages.h"
#include "platform/ctlhost/Window.h"

namespace manager {

void cEditMenu::SetObject(QWidget* box) {
  object_ = box;
  // A box not made from a form file gets its procedure now.
  if (box && !winmsg::WidgetOf(ctlhost::WindowHandle(box))) {
    // A QTextEdit that accepts rich text is attached as the rich class, a plain one or a line edit
    // as the ordinary class; SelectAll later branches on that class name.
    auto* t = qobject_cast<QTextEdit*>(box);
    AttachTextBoxProcedure(*box, t && t->acceptRichText());
  }
}

long cEditMenu::Send(unsigned msg, long wParam, long lParam) const {
  if (!object_) return 0;
  return static_cast<long>(
      winmsg::SendMessage(ctlhost::WindowHandle(object_), msg, wParam, lParam));
}

int cEditMenu::SelLength() const {
  if (auto* e = qobject_cast<QLineEdit*>(object_))
    return static_cast<int>(e->selectedText().size());
  if (auto* t = qobject_cast<QTextEdit*>(object_)) {
    // The cursor's start is never after its end, whichever way the user dragged, so the difference
    // cannot be negative.
    const QTextCursor c = t->textCursor();
    return c.selectionEnd() - c.selectionStart();
  }
  return 0;
}

bool cEditMenu::Locked() const {
  if (auto* e = qobject_cast<QLineEdit*>(object_)) return e->isReadOnly();
  if (auto* t = qobject_cast<QTextEdit*>(object_)) return t->isReadOnly();
  return false;
}

void cEditMenu::Cut() {
  Send(kWmCut);
}
void cEditMenu::Copy() {
  Send(kWmCopy);
}
void cEditMenu::Paste() {
  Send(kWmPaste);
}

void cEditMenu::Undo() {
  if (Send(kEmCanUndo) != 0) Send(kEmUndo);
}

void cEditMenu::Delete(bool canUndo) {
  winmsg::Text empty;
  // Replacing the selection with an empty text removes it; wParam 1 asks for an undoable step.
  Send(kEmReplaceSel, canUndo ? 1 : 0, static_cast<long>(empty.lparam()));
}

void cEditMenu::SelectAll() {
  if (!object_) return;
  if (winmsg::GetClassName(ctlhost::WindowHandle(object_)) == kRichTextClass) {
    auto* t = qobject_cast<QTextEdit*>(object_);
    QTextCursor c = t->textCursor();
    c.setPosition(0);
    c.setPosition(static_cast<int>(t->toPlainText().size()), QTextCursor::KeepAnchor);
    t->setTextCursor(c);
    return;
  }
  // Ctrl+A to the active window, as a keystroke would reach it.
  QWidget* target = QApplication::focusWidget();
  // Without a focused widget the keystroke goes to the active window; with neither, nothing is
  // sent.
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

bool cEditMenu::CanCut() const {
  return SelLength() > 0 && !Locked();
}
bool cEditMenu::CanCopy() const {
  return SelLength() > 0;
}

bool cEditMenu::CanPaste() const {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

bool cEditMenu::CanUndo() const {
  return Send(kEmCanUndo) != 0;
}

}  // namespace manager
