/*
 * Helps a control library answer its exported entries: it matches a requested class against the
 * library's table and writes or removes that table's registry entries. Identifiers are compared as
 * 16 bytes, so letter case in their text does not matter. Registration finds the library's own
 * file from an address inside it.
 */
#include "platform/com/ControlLibrary.h"

#include "platform/com/ClassId.h"
#include "platform/com/ClassRegistry.h"
#include "platform/registry/Registry.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace com {

int FindClass(const ClassEntry* classes, std::size_t count, const std::uint8_t* classId,
              const char* interfaceId, std::size_t* index) {
  for (std::size_t i = 0; i < count; ++i) {
    ClassId id;
    if (!ClassIdFromText(classes[i].ClassId, &id) || std::memcmp(id.data(), classId, 16) != 0)
      continue;
    // The class is matched first, so kNoInterface means that the class exists but was asked for
    // under another interface name; this comparison respects case.
    if (std::strcmp(interfaceId, classes[i].InterfaceId) != 0) return kNoInterface;
    *index = i;
    return kSOk;
  }
  return kClassNotAvailable;
}

int RegisterClasses(const void* addressInLibrary, const ClassEntry* classes, std::size_t count) {
  Dl_info info{};
  if (!dladdr(addressInLibrary, &info) || !info.dli_fname) return kSelfRegClassFailed;
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(info.dli_fname, ec);
  if (ec) return kSelfRegClassFailed;
  int result = kSOk;
  const std::uint32_t root = RegistrationRoot();
  for (std::size_t i = 0; i < count; ++i) {
    ClassId id;
    if (!ClassIdFromText(classes[i].ClassId, &id) ||
        WriteClassEntries(root, classes[i].ProgId, classes[i].ClassId, real.string()) !=
            reg::kErrorSuccess) {
      // One class that fails does not stop the others; the failure is only kept for the result.
      result = kSelfRegClassFailed;
    }
  }
  return result;
}

int UnregisterClasses(const ClassEntry* classes, std::size_t count) {
  const std::uint32_t root = RegistrationRoot();
  for (std::size_t i = 0; i < count; ++i) {
    RemoveClassEntries(root, classes[i].ProgId, classes[i].ClassId);
  }
  return kSOk;
}

}  // namespace com
