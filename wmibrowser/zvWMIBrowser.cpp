// The entries of the control library zvWMIBrowser.ocx.

#include <string>

#include "platform/com/ControlLibrary.h"
#include "platform/com/LibraryLoader.h"
#include "wmibrowser/WMIBrowser.h"

namespace {

const com::ClassEntry kClasses[] = {
    {"WMIBrowser", "zvWMIBrowser.WMIBrowser", "{3F6B2A41-8C1D-4E7A-9B52-6D0E1F7A2C31}",
     "WMIBrowser"},
};

}  // namespace

extern "C" int DllCreateObject(const std::uint8_t* classId, const char* interfaceId, void** object);

namespace {

// The control's window lives in a module beside this library, loaded at the first window a
// form asks for, so that a caller without windows maps no Qt GUI library.
QWidget* WindowOfModule(wmibrowser::WMIBrowser& control, QWidget* parent) {
  static const auto entry = reinterpret_cast<wmibrowser::WindowModuleEntry>(
      com::LoadWindowModuleEntry(reinterpret_cast<const void*>(&DllCreateObject),
                                 "zvWMIBrowser.ocx", wmibrowser::kWindowModuleEntry));
  return entry ? entry(wmibrowser::kWindowModuleVersion, sizeof(wmibrowser::WMIBrowser), &control,
                       parent)
               : nullptr;
}

}  // namespace

extern "C" int DllListClasses(const com::ClassEntry** classes) {
  *classes = kClasses;
  return 1;
}

extern "C" int DllCreateObject(const std::uint8_t* classId, const char* interfaceId,
                               void** object) {
  *object = nullptr;
  std::size_t index = 0;
  if (const int status = com::FindClass(kClasses, 1, classId, interfaceId, &index)) return status;
  auto* control = new wmibrowser::WMIBrowser;
  control->InitProperties();
  control->SetWidgetFactory(&WindowOfModule);
  *object = static_cast<com::WMIBrowser*>(control);
  return com::kSOk;
}

extern "C" int DllRegisterServer() {
  return com::RegisterClasses(reinterpret_cast<const void*>(&DllRegisterServer), kClasses, 1);
}

extern "C" int DllUnregisterServer() {
  return com::UnregisterClasses(kClasses, 1);
}
