/*
 * Holds back the painting of one widget by switching off its Qt updates, with the holder kept in a
 * single static record that both the functions and the scope guard go through.
 */
#include "platform/winmsg/LockWindowUpdate.h"

#include <QPointer>
#include <QWidget>

#include "platform/ctlhost/Window.h"

namespace winmsg {

namespace {

struct Lock {
  HWND hwnd = 0;
  QPointer<QWidget> widget;
};
Lock& Current() {
  static Lock lock;
  return lock;
}

}  // namespace

bool LockWindowUpdate(HWND hwnd) {
  Lock& lock = Current();
  if (hwnd == 0) {
    if (lock.widget) lock.widget->setUpdatesEnabled(true);
    lock = {};
    return true;
  }
  // The QPointer turns null when the widget is deleted, so a window that is gone does not keep the
  // lock.
  if (lock.widget) return false;  // one window at a time
  QWidget* w = ctlhost::WidgetOfHandle(hwnd);
  if (w == nullptr) return false;
  w->setUpdatesEnabled(false);
  lock.hwnd = hwnd;
  lock.widget = w;
  return true;
}

HWND LockedWindow() {
  const Lock& lock = Current();
  return lock.widget ? lock.hwnd : 0;
}

WindowUpdateLock::WindowUpdateLock(HWND hwnd) : locked_(LockWindowUpdate(hwnd)) {}

WindowUpdateLock::~WindowUpdateLock() {
  // A guard that was refused must not release the lock another holder still has.
  if (locked_) LockWindowUpdate(0);
}

}  // namespace winmsg
