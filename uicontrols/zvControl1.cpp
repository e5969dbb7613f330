// The entries of the control library zvControl1.ocx. The drawn controls are widgets linked into
// the forms that place them, so the library only names them: registration writes their
// programmatic identifiers, and creation through the library answers that the class is not
// available here.

#include "platform/com/ControlLibrary.h"

namespace {

constexpr int kClassCount = 4;

const com::ClassEntry kClasses[kClassCount] = {
    {"zvFormHolder", "zvControl1.zvFormHolder", "{7C2E5A10-3B64-4F0D-A1C8-2E9D4B6F0101}",
     "_zvFormHolder"},
    {"zvSplit", "zvControl1.zvSplit", "{7C2E5A10-3B64-4F0D-A1C8-2E9D4B6F0102}", "_zvSplit"},
    {"zvButton", "zvControl1.zvButton", "{7C2E5A10-3B64-4F0D-A1C8-2E9D4B6F0103}", "_zvButton"},
    {"AnimatedChart", "zvControl1.AnimatedChart", "{7C2E5A10-3B64-4F0D-A1C8-2E9D4B6F0104}",
     "_AnimatedChart"},
};

}  // namespace

extern "C" int DllListClasses(const com::ClassEntry** classes) {
  *classes = kClasses;
  return kClassCount;
}

extern "C" int DllCreateObject(const std::uint8_t*, const char*, void** object) {
  *object = nullptr;
  return com::kClassNotAvailable;
}

extern "C" int DllRegisterServer() {
  return com::RegisterClasses(reinterpret_cast<const void*>(&DllRegisterServer), kClasses,
                              kClassCount);
}

extern "C" int DllUnregisterServer() {
  return com::UnregisterClasses(kClasses, kClassCount);
}
