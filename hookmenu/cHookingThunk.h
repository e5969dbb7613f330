#pragma once
// A hook of the calling thread whose procedure hands every call to a sink before and after
// the next hook, and readers for the records that hook procedures get through lParam. The
// readers hand back a copy of a record that is alive at that lParam, or an empty one.

#include <memory>
#include <string>

#include "platform/com/Value.h"
#include "platform/winmsg/WinMsg.h"

namespace zv {

class IHookingSink {
 public:
  virtual ~IHookingSink() = default;
  virtual void After(winmsg::LRESULT& lReturn, int nCode, winmsg::WPARAM wParam,
                     winmsg::LPARAM lParam) = 0;
  virtual void Before(bool& bHandled, winmsg::LRESULT& lReturn, int& nCode, winmsg::WPARAM& wParam,
                      winmsg::LPARAM& lParam) = 0;
};

class cHookingThunk {
 public:
  cHookingThunk() = default;
  ~cHookingThunk();
  cHookingThunk(const cHookingThunk&) = delete;
  cHookingThunk& operator=(const cHookingThunk&) = delete;

  // A sink held weakly: the menu hook and its hooking object refer to each other.
  bool Hook(int hookType, const std::shared_ptr<IHookingSink>& sink, bool weakReference = false);
  bool Unhook();
  int HookType() const { return hookType_; }
  winmsg::HHOOK ThunkAddress() const { return hook_; }
  const com::Value& Tag() const { return tag_; }
  void SetTag(com::Value value) { tag_ = std::move(value); }

  // The text of a Text record; empty for 0 or anything else.
  static std::string STR(winmsg::LPARAM address);
  static winmsg::CwpStruct CWPSTRUCT(winmsg::LPARAM lParam);
  static winmsg::CreateStruct CREATESTRUCT(winmsg::LPARAM lParam);
  static winmsg::Rect RECT(winmsg::LPARAM lParam);

 private:
  struct Published {
    winmsg::HHOOK hook = 0;
    std::weak_ptr<IHookingSink> sink;
  };
  winmsg::HHOOK hook_ = 0;
  int hookType_ = 0;
  std::shared_ptr<IHookingSink> strong_;
  std::shared_ptr<Published> published_;
  com::Value tag_;
};

// The process's one watcher of pop-up menu windows: it hands each new "#32768" window to the
// menu control that prepared a menu last.
class IMenuHookClient {
 public:
  virtual ~IMenuHookClient() = default;
  virtual void pvHookPopup(winmsg::HWND hwnd) = 0;
};

class cMenuHook : public IHookingSink, public std::enable_shared_from_this<cMenuHook> {
 public:
  // Made by the first menu control and kept until the process ends.
  static std::shared_ptr<cMenuHook> Instance();
  // The control that prepared a menu last; none clears it.
  static void SetCurrent(std::weak_ptr<IMenuHookClient> control);
  static std::shared_ptr<IMenuHookClient> Current();

  void After(winmsg::LRESULT& lReturn, int nCode, winmsg::WPARAM wParam,
             winmsg::LPARAM lParam) override;
  void Before(bool&, winmsg::LRESULT&, int&, winmsg::WPARAM&, winmsg::LPARAM&) override {}

  cHookingThunk* Hooking() { return hooking_.get(); }

 private:
  std::unique_ptr<cHookingThunk> hooking_;
};

}  // namespace zv
