// The entries of the control library zvSNMPBrowser.ocx.

#include <string>

#include "platform/com/ControlLibrary.h"
#include "platform/com/LibraryLoader.h"
#include "snmpbrowser/control/SNMPBrowser.h"

namespace {

const com::ClassEntry kClasses[] = {
    {"SNMPBrowser", "zvSNMPBrowser.SNMPBrowser", "{8C2E5B17-4A6D-4F3B-A1C9-2E7D0B5F6A41}",
     "SNMPBrowser"},
};

}  // namespace

extern "C" int DllCreateObject(const std::uint8_t* classId, const char* interfaceId, void** object);

namespace {

// The control's window lives in a module beside this library, loaded at the first window a
// form asks for, so that a caller without windows maps no Qt GUI library.
QWidget* WindowOfModule(snmpbrowser::SNMPBrowser& control, QWidget* parent) {
  static const auto entry = reinterpret_cast<snmpbrowser::WindowModuleEntry>(
      com::LoadWindowModuleEntry(reinterpret_cast<const void*>(&DllCreateObject),
                                 "zvSNMPBrowser.ocx", snmpbrowser::kWindowModuleEntry));
  return entry ? entry(snmpbrowser::kWindowModuleVersion, sizeof(snmpbrowser::SNMPBrowser),
                       &control, parent)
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
  auto* control = new snmpbrowser::SNMPBrowser;
  control->InitProperties();
  control->SetWidgetFactory(&WindowOfModule);
  *object = static_cast<com::SNMPBrowser*>(control);
  return com::kSOk;
}

extern "C" int DllRegisterServer() {
  return com::RegisterClasses(reinterpret_cast<const void*>(&DllRegisterServer), kClasses, 1);
}

extern "C" int DllUnregisterServer() {
  return com::UnregisterClasses(kClasses, 1);
}
