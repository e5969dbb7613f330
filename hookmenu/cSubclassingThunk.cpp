/*
 * Slips a procedure in front of a window's own; Dispatch then takes each message to the sink, the
 * previous procedure and the sink again. The object's settings reach Dispatch only as the copy
 * that pvUpdateThunk makes in the shared Published data, so a change to the lists or flags has to
 * end in that call. The closure shares that data, which lets it go on forwarding after Unsubclass
 * or the object's end.
 */
#include "hookmenu/cSubclassingThunk.h"

#include <algorithm>

namespace zv {

using namespace winmsg;

namespace {

// Searches one slice of the shared block. With two before entries and one after entry, the after
// slice is from 2, count 1, so only block[2] is compared.
bool Listed(const cSubclassingThunk::Published& p, int from, int count, UINT msg) {
  if (count == -1) return true;
  const auto first = p.block.begin() + from;
  return std::find(first, first + count, msg) != first + count;
}

// Before gets the arguments by reference, so what it changes is what the previous procedure and
// After see. When it sets bHandled, both are skipped and lReturn goes back as the sink left it.
LRESULT Dispatch(const std::shared_ptr<cSubclassingThunk::Published>& p, HWND hWnd, UINT uMsg,
                 WPARAM wParam, LPARAM lParam) {
  LRESULT lReturn = 0;
  bool bHandled = false;
  if (p->beforeCount != 0 && Listed(*p, 0, p->beforeCount, uMsg)) {
    if (auto sink = p->sink.lock()) sink->Before(bHandled, lReturn, hWnd, uMsg, wParam, lParam);
  }
  if (!bHandled) {
    // Unsubclass does not clear previous, so a sink that unsubclasses from within Before still has
    // this message forwarded; afterCount is then 0 and After is skipped.
    lReturn = CallWindowProc(p->previous, hWnd, uMsg, wParam, lParam);
    if (p->afterCount != 0 && Listed(*p, p->afterFrom, p->afterCount, uMsg)) {
      if (auto sink = p->sink.lock()) sink->After(lReturn, hWnd, uMsg, wParam, lParam);
    }
  }
  if (uMsg == kWmNcDestroy && !p->released) {
    p->hwnd = 0;
    // A pass-through left on a 9x-family window with DontFree stays for good.
    const OsVersion v = GetVersionEx();
    const bool nt = v.ok && v.platformId == kVerPlatformWin32Nt;
    const bool keep = p->handedOver && p->dontFree && !nt;
    if (!keep) {
      p->released = true;
      FreeWindowProc(p->self);  // the running call holds it until it returns
    }
  }
  return lReturn;
}

}  // namespace

cSubclassingThunk::~cSubclassingThunk() {
  Unsubclass();
  // Unsubclass drops published_ whenever a window was attached, so what is left here is a
  // procedure that ThunkAddress built and no window uses.
  if (published_ && !published_->released && !published_->handedOver && published_->self) {
    FreeWindowProc(published_->self);
  }
}

WNDPROC cSubclassingThunk::ThunkAddress() {
  if (!published_ || published_->released) {
    published_ = std::make_shared<Published>();
    // The procedure holds its data; the object holds the procedure by number only.
    auto data = published_;
    published_->self = NewWindowProc(
        [data](HWND h, UINT m, WPARAM w, LPARAM l) { return Dispatch(data, h, m, w, l); });
  }
  return published_->self;
}

bool cSubclassingThunk::pvUpdateThunk() {
  ThunkAddress();
  Published& p = *published_;
  p.block.clear();
  p.block.insert(p.block.end(), before_.begin(), before_.end());
  p.block.insert(p.block.end(), after_.begin(), after_.end());
  p.beforeCount = allBefore_ ? -1 : static_cast<int>(before_.size());
  // The after entries follow every before entry, also when every message goes to Before.
  p.afterFrom = static_cast<int>(before_.size());
  p.afterCount = allAfter_ ? -1 : static_cast<int>(after_.size());
  if (hwnd_) {
    p.hwnd = hwnd_;
    p.previous = previous_;
    p.dontFree = dontFree_;
  }
  return true;
}

bool cSubclassingThunk::Subclass(HWND hwnd, const std::shared_ptr<ISubclassingSink>& sink,
                                 bool weakReference, bool dontFree) {
  if (hwnd_) return false;
  // Every field is published before the swap, so the first message finds the chain whole.
  const WNDPROC current = GetWindowLong(hwnd, kGwlWndProc);
  if (!current) return false;  // no such window
  const WNDPROC self = ThunkAddress();
  dontFree_ = dontFree;
  hwnd_ = hwnd;
  previous_ = current;
  published_->sink = sink;
  pvUpdateThunk();
  const WNDPROC replaced = SetWindowLong(hwnd, kGwlWndProc, self);
  if (!replaced || GetWindowLong(hwnd, kGwlWndProc) != self) {
    // The swap failed: nothing is subclassed.
    Published& p = *published_;
    p.sink.reset();
    p.hwnd = 0;
    p.previous = 0;
    hwnd_ = 0;
    previous_ = 0;
    return false;
  }
  strong_ = weakReference ? nullptr : sink;
  // Another procedure may have been installed between the read and the swap; the one actually
  // replaced is the one to call and to restore.
  if (replaced != current) {
    previous_ = replaced;
    published_->previous = replaced;
  }
  return true;
}

bool cSubclassingThunk::Unsubclass() {
  if (!hwnd_) return false;
  strong_.reset();
  bool released = true;
  if (published_ && !published_->released) {
    Published& p = *published_;
    p.sink.reset();
    p.beforeCount = 0;
    p.afterCount = 0;
    p.block.clear();
    released = false;
    // Only the front procedure can be taken out. If another was installed over it, that one may
    // still call p.self, so the address has to stay valid.
    if (GetWindowLong(hwnd_, kGwlWndProc) == p.self) {
      SetWindowLong(hwnd_, kGwlWndProc, previous_);
      // Out of the chain, nothing would ever end it: freed now, also with DontFree, since a
      // call running it holds it until it returns.
      p.released = true;
      FreeWindowProc(p.self);
      released = true;
    }
    if (!released && IsWindow(hwnd_)) {
      // Left in the chain as a pass-through; the window releases it with WM_NCDESTROY.
      p.handedOver = true;
      p.dontFree = dontFree_;
    }
  }
  // The closure keeps its own share of the data, so a pass-through goes on forwarding while the
  // next Subclass starts with a fresh block.
  published_.reset();
  hwnd_ = 0;
  return true;
}

int cSubclassingThunk::pvFindMsg(const std::vector<UINT>& list, UINT msg) {
  auto it = std::find(list.begin(), list.end(), msg);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool cSubclassingThunk::pvAddMsg(std::vector<UINT>& list, UINT msg) {
  if (pvFindMsg(list, msg) >= 0) return false;
  list.push_back(msg);
  return true;
}

bool cSubclassingThunk::pvRemoveMsg(std::vector<UINT>& list, UINT msg) {
  const int i = pvFindMsg(list, msg);
  if (i < 0) return false;
  list.erase(list.begin() + i);
  return pvUpdateThunk();
}

bool cSubclassingThunk::AddBeforeMsgs(std::initializer_list<UINT> msgs) {
  bool all = true;
  // The call stands left of && so that each message is tried even after a duplicate. Adding {5, 5}
  // to an empty list stores 5 once and returns false.
  for (UINT m : msgs) all = pvAddMsg(before_, m) && all;
  pvUpdateThunk();
  return all;
}

bool cSubclassingThunk::AddAfterMsgs(std::initializer_list<UINT> msgs) {
  bool all = true;
  for (UINT m : msgs) all = pvAddMsg(after_, m) && all;
  pvUpdateThunk();
  return all;
}

bool cSubclassingThunk::RemoveBeforeMsg(UINT msg) {
  return pvRemoveMsg(before_, msg);
}
bool cSubclassingThunk::RemoveAfterMsg(UINT msg) {
  return pvRemoveMsg(after_, msg);
}
// Looks in the list alone, so with allBefore_ set it is still false for a message that was not
// added.
bool cSubclassingThunk::HasBeforeMsgs(UINT msg) const {
  return pvFindMsg(before_, msg) >= 0;
}
bool cSubclassingThunk::HasAfterMsgs(UINT msg) const {
  return pvFindMsg(after_, msg) >= 0;
}

void cSubclassingThunk::SetAllBeforeMsgs(bool value) {
  allBefore_ = value;
  pvUpdateThunk();
}

void cSubclassingThunk::SetAllAfterMsgs(bool value) {
  allAfter_ = value;
  pvUpdateThunk();
}

// Goes straight to the previous procedure, past the sink, and narrows the result to 32 bits.
com::Value cSubclassingThunk::CallOrigWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd_) return {};
  return com::Value(
      static_cast<std::int32_t>(CallWindowProc(previous_, hwnd_, msg, wParam, lParam)));
}

bool cSubclassingThunk::pvIsNT() {
  const OsVersion v = GetVersionEx();
  return v.ok && v.platformId == kVerPlatformWin32Nt;
}

}  // namespace zv
