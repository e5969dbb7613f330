// The entries of the control library zvWMIBrowser.ocx.

#include <string>

#include "platform/com/ControlLibrary.h"
#include "wmibrowser/WMIBrowser.h"
#include "wmibrowser/widget/WMIBrowserWidget.h"

namespace {

const com::ClassEntry kClasses[] = {
    {"WMIBrowser", "zvWMIBrowser.WMIBrowser", "{3F6B2A41-8C1D-4E7A-9B52-6D0E1F7A2C31}",
     "WMIBrowser"},
};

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
  control->SetWidgetFactory(&wmibrowser::CreateWMIBrowserWidget);
  *object = static_cast<com::WMIBrowser*>(control);
  return com::kSOk;
}

extern "C" int DllRegisterServer() {
  return com::RegisterClasses(reinterpret_cast<const void*>(&DllRegisterServer), kClasses, 1);
}

extern "C" int DllUnregisterServer() {
  return com::UnregisterClasses(kClasses, 1);
}
