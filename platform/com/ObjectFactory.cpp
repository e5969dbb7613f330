/*
 * Creates control objects from shared libraries, finding the library either through the registry
 * or by a given path. Both routes load it with LoadControlLibrary and end in Create, which calls
 * the library's own creation entry with the binary class identifier. Each object keeps the
 * reference taken for it, and a failed creation gives that reference back. Listing classes needs
 * the library only for the time of the call.
 */
#include "platform/com/ObjectFactory.h"

#include "base/text/VbStrings.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ControlLibrary.h"
#include "platform/com/LibraryLoader.h"

#include <algorithm>

namespace com {
namespace {

void Say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

bool ListFrom(LibraryHandle lib, std::vector<CoClassInfo>* list) {
  auto entry = reinterpret_cast<ListClassesEntry>(FindEntry(lib, kListClassesName));
  if (!entry) return false;
  const ClassEntry* classes = nullptr;
  const int n = entry(&classes);
  if (n <= 0 || !classes) return false;
  // The list is cleared only once the library has given a table, so it keeps its contents when
  // false is returned. Skipped entries can leave it empty although the result is true.
  list->clear();
  for (int i = 0; i < n; ++i) {
    CoClassInfo info;
    if (!classes[i].ClassName || !classes[i].ClassId ||
        !ClassIdFromText(classes[i].ClassId, &info.ClassId)) {
      continue;
    }
    info.ClassName = classes[i].ClassName;
    list->push_back(std::move(info));
  }
  return true;
}

// The library stays loaded: the object's code lives in it.
void* Create(LibraryHandle lib, const ClassId& id, std::string_view interfaceId, std::string* why) {
  auto entry = reinterpret_cast<CreateObjectEntry>(FindEntry(lib, kCreateObjectName));
  if (!entry) {
    Say(why, "the library has no object entry");
    return nullptr;
  }
  void* object = nullptr;
  const int hr = entry(id.data(), std::string(interfaceId).c_str(), &object);
  // A success status without an object counts as a failure too. The status is printed as a signed
  // decimal, so kClassNotAvailable reads -2147221231.
  if (hr != kSOk || !object) {
    Say(why, "the library did not create the object (" + std::to_string(hr) + ")");
    return nullptr;
  }
  return object;
}

}  // namespace

void* CreateInstanceByProgId(std::string_view progId, std::string_view interfaceId,
                             std::string* why) {
  ClassId id;
  std::string path;
  if (!LookUpProgId(progId, &id, &path)) {
    Say(why, std::string(progId) + " is not registered");
    return nullptr;
  }
  LibraryHandle lib = LoadControlLibrary(path, why);
  if (!lib) return nullptr;
  void* object = Create(lib, id, interfaceId, why);
  if (!object) ReleaseLibrary(lib);
  return object;
}

void* CreateInstanceFromFile(const std::filesystem::path& path, std::string_view className,
                             std::string_view interfaceId, std::string* why) {
  LibraryHandle lib = LoadControlLibrary(path, why);
  if (!lib) return nullptr;
  std::vector<CoClassInfo> classes;
  void* object = nullptr;
  if (!ListFrom(lib, &classes)) {
    Say(why, path.string() + " lists no classes");
  } else {
    auto it = std::find_if(classes.begin(), classes.end(), [&](const CoClassInfo& c) {
      return text::StrComp(c.ClassName, className, text::Compare::kText) == 0;
    });
    if (it == classes.end()) {
      Say(why, path.string() + " has no class " + std::string(className));
    } else {
      object = Create(lib, it->ClassId, interfaceId, why);
    }
  }
  // A module stays loaded only while an object of it may live.
  if (!object) ReleaseLibrary(lib);
  return object;
}

bool ListCoClasses(const std::filesystem::path& path, std::vector<CoClassInfo>* list) {
  LibraryHandle lib = LoadControlLibrary(path);
  if (!lib) return false;
  const bool ok = ListFrom(lib, list);
  // The library can go before the caller reads the list, because ListFrom copied the names into
  // strings; pointers into the library's table would dangle after this.
  ReleaseLibrary(lib);
  return ok;
}

}  // namespace com
