#pragma once
// Drawing of one window held back while it is rebuilt: one window at a time, released by
// locking window 0 or by the guard on every road out of a scope.

#include "platform/winmsg/WinMsg.h"

namespace winmsg {

// False when another window is locked or the handle is no window; 0 releases the lock.
bool LockWindowUpdate(HWND hwnd);
HWND LockedWindow();

// Locks for the scope; when another window holds the lock, it does nothing and keeps it.
class WindowUpdateLock {
 public:
  explicit WindowUpdateLock(HWND hwnd);
  ~WindowUpdateLock();
  WindowUpdateLock(const WindowUpdateLock&) = delete;
  WindowUpdateLock& operator=(const WindowUpdateLock&) = delete;
  bool locked() const { return locked_; }

 private:
  bool locked_ = false;
};

}  // namespace winmsg
