/*
 * Passes hooked window messages to a sink before and after the rest of the hook chain, and uses
 * this to tell the current menu client about popup menu windows. The callback holds a shared
 * record instead of the thunk, so Unhook can detach the sink through it. The cMenuHook instance
 * stays hooked while SetCurrent changes which client After notifies.
 */
#include "hookmenu/cHookingThunk.h"

namespace zv {

using namespace winmsg;

cHookingThunk::~cHookingThunk() {
  Unhook();
}

bool cHookingThunk::Hook(int hookType, const std::shared_ptr<IHookingSink>& sink,
                         bool weakReference) {
  if (hook_) return false;
  hookType_ = hookType;
  strong_ = weakReference ? nullptr : sink;
  published_ = std::make_shared<Published>();
  published_->sink = sink;
  auto data = published_;
  hook_ = SetWindowsHookEx(hookType, [data](int nCode, WPARAM wParam, LPARAM lParam) -> LRESULT {
    auto sink = data->sink.lock();
    LRESULT lReturn = 0;
    if (sink) {
      bool bHandled = false;
      sink->Before(bHandled, lReturn, nCode, wParam, lParam);
      // A handled message ends here: neither the rest of the chain nor After sees it.
      if (bHandled) return lReturn;
    }
    lReturn = CallNextHookEx(data->hook, nCode, wParam, lParam);
    if (sink) sink->After(lReturn, nCode, wParam, lParam);
    return lReturn;
  });
  // The handle is known only once SetWindowsHookEx has returned, so the callback gets it for
  // CallNextHookEx through the shared record.
  published_->hook = hook_;
  return hook_ != 0;
}

bool cHookingThunk::Unhook() {
  if (!hook_) return false;
  UnhookWindowsHookEx(hook_);
  strong_.reset();
  published_->sink.reset();
  published_.reset();
  hook_ = 0;
  return true;
}

std::string cHookingThunk::STR(LPARAM address) {
  const Text* t = Payload<Text>(address);
  return t ? t->text : std::string();
}

CwpStruct cHookingThunk::CWPSTRUCT(LPARAM lParam) {
  const CwpStruct* r = Payload<CwpStruct>(lParam);
  return r ? *r : CwpStruct{};
}

CreateStruct cHookingThunk::CREATESTRUCT(LPARAM lParam) {
  const CreateStruct* r = Payload<CreateStruct>(lParam);
  return r ? *r : CreateStruct{};
}

Rect cHookingThunk::RECT(LPARAM lParam) {
  const RectRecord* r = Payload<RectRecord>(lParam);
  return r ? r->rect : Rect{};
}

namespace {

// Held weakly, so once the client is destroyed Current returns null and After does nothing.
std::weak_ptr<IMenuHookClient>& CurrentControl() {
  static std::weak_ptr<IMenuHookClient> current;
  return current;
}

}  // namespace

std::shared_ptr<cMenuHook> cMenuHook::Instance() {
  static const std::shared_ptr<cMenuHook> hook = [] {
    auto h = std::make_shared<cMenuHook>();
    h->hooking_ = std::make_unique<cHookingThunk>();
    // Weak, because the instance owns the thunk; a strong reference back would form a cycle.
    h->hooking_->Hook(kWhCallWndProc, h, true);
    return h;
  }();
  return hook;
}

void cMenuHook::SetCurrent(std::weak_ptr<IMenuHookClient> control) {
  CurrentControl() = std::move(control);
}

std::shared_ptr<IMenuHookClient> cMenuHook::Current() {
  return CurrentControl().lock();
}

void cMenuHook::After(LRESULT&, int nCode, WPARAM, LPARAM lParam) {
  auto control = Current();
  if (!control || !hooking_ || nCode != kHcAction) return;
  const CwpStruct cwp = hooking_->CWPSTRUCT(lParam);
  std::string name = GetClassName(cwp.hwnd).substr(0, 128);
  // #32768 is the Windows class name of popup menus.
  if (name.size() >= 128 || name != "#32768") return;
  if (cwp.message == kWmCreate || cwp.message == 0x01E2) control->pvHookPopup(cwp.hwnd);
}

}  // namespace zv
