#pragma once
// Puts a procedure of its own in front of one window's procedure and hands chosen messages to
// a sink before and after the previous procedure runs. The sink may answer a message itself,
// change it on its way, or change the result afterwards. Each object owns one per-window
// procedure (a closure over the object's published data), so many windows can be subclassed
// at once. A sink held weakly that has gone is not called.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/com/Value.h"
#include "platform/winmsg/WinMsg.h"

namespace zv {

class ISubclassingSink {
 public:
  virtual ~ISubclassingSink() = default;
  virtual void After(winmsg::LRESULT& lReturn, winmsg::HWND hWnd, winmsg::UINT uMsg,
                     winmsg::WPARAM wParam, winmsg::LPARAM lParam) = 0;
  virtual void Before(bool& bHandled, winmsg::LRESULT& lReturn, winmsg::HWND& hWnd,
                      winmsg::UINT& uMsg, winmsg::WPARAM& wParam, winmsg::LPARAM& lParam) = 0;
};

class cSubclassingThunk {
 public:
  cSubclassingThunk() = default;
  ~cSubclassingThunk();
  cSubclassingThunk(const cSubclassingThunk&) = delete;
  cSubclassingThunk& operator=(const cSubclassingThunk&) = delete;

  bool Subclass(winmsg::HWND hwnd, const std::shared_ptr<ISubclassingSink>& sink,
                bool weakReference = false, bool dontFree = false);
  bool Unsubclass();

  bool AddBeforeMsgs(std::initializer_list<winmsg::UINT> msgs);
  bool AddAfterMsgs(std::initializer_list<winmsg::UINT> msgs);
  bool RemoveBeforeMsg(winmsg::UINT msg);
  bool RemoveAfterMsg(winmsg::UINT msg);
  bool HasBeforeMsgs(winmsg::UINT msg) const;
  bool HasAfterMsgs(winmsg::UINT msg) const;

  bool AllBeforeMsgs() const { return allBefore_; }
  void SetAllBeforeMsgs(bool value);
  bool AllAfterMsgs() const { return allAfter_; }
  void SetAllAfterMsgs(bool value);

  // Empty when not subclassed.
  com::Value CallOrigWndProc(winmsg::UINT msg, winmsg::WPARAM wParam, winmsg::LPARAM lParam);
  winmsg::HWND hwnd() const { return hwnd_; }
  const com::Value& Tag() const { return tag_; }
  void SetTag(com::Value value) { tag_ = std::move(value); }
  winmsg::WNDPROC ThunkAddress();

  // What the per-window procedure reads on every message.
  struct Published {
    winmsg::HWND hwnd = 0;
    winmsg::WNDPROC previous = 0;
    winmsg::WNDPROC self = 0;
    std::weak_ptr<ISubclassingSink> sink;
    std::vector<winmsg::UINT> block;  // before entries, then after entries
    int beforeCount = 0;              // -1: every message
    int afterCount = 0;
    int afterFrom = 0;        // where the after entries start in the block
    bool handedOver = false;  // the window owns the procedure now
    bool dontFree = false;
    bool released = false;
  };

 private:
  static bool pvAddMsg(std::vector<winmsg::UINT>& list, winmsg::UINT msg);
  bool pvRemoveMsg(std::vector<winmsg::UINT>& list, winmsg::UINT msg);
  static int pvFindMsg(const std::vector<winmsg::UINT>& list, winmsg::UINT msg);
  bool pvUpdateThunk();
  static bool pvIsNT();

  winmsg::HWND hwnd_ = 0;
  winmsg::WNDPROC previous_ = 0;
  std::shared_ptr<ISubclassingSink> strong_;
  std::vector<winmsg::UINT> before_;
  std::vector<winmsg::UINT> after_;
  bool allBefore_ = false;
  bool allAfter_ = false;
  bool dontFree_ = false;
  com::Value tag_;
  std::shared_ptr<Published> published_;
};

}  // namespace zv
