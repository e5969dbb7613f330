#pragma once
// Creation of control objects: by programmatic identifier through the registry entries that a
// library's registration wrote, or straight from a library file without any registration.
// The libraries stay loaded until the process ends; an object is deleted through its
// interface.

#include "platform/com/ClassId.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace com {

// The error numbers that callers test.
constexpr long kErrCantCreateObject = 429;        // creating an object by identifier failed
constexpr long kErrControlNotRegistered = 32797;  // adding a control by identifier failed

struct CoClassInfo {
  std::string ClassName;
  com::ClassId ClassId{};
};

// The interface `interfaceId` of a new object of the registered class, or null (with the
// reason in `why`).
void* CreateInstanceByProgId(std::string_view progId, std::string_view interfaceId,
                             std::string* why = nullptr);

// The interface of a new object of the class whose name equals `className` without regard to
// case, from the library at `path`; nothing is read from or written to the registry.
void* CreateInstanceFromFile(const std::filesystem::path& path, std::string_view className,
                             std::string_view interfaceId, std::string* why = nullptr);

// The classes of the library at `path`, in its order; false when it cannot be loaded or lists
// none.
bool ListCoClasses(const std::filesystem::path& path, std::vector<CoClassInfo>* list);

// Typed forms: T is one of the control interfaces (SNMPBrowser, WMIBrowser, ...).
template <class T>
std::unique_ptr<T> CreateObject(std::string_view progId, long* error = nullptr,
                                std::string* why = nullptr) {
  T* p = static_cast<T*>(CreateInstanceByProgId(progId, T::kInterfaceId, why));
  if (error) *error = p ? 0 : kErrCantCreateObject;
  return std::unique_ptr<T>(p);
}

template <class T>
std::unique_ptr<T> CreateControl(std::string_view progId, long* error = nullptr,
                                 std::string* why = nullptr) {
  T* p = static_cast<T*>(CreateInstanceByProgId(progId, T::kInterfaceId, why));
  if (error) *error = p ? 0 : kErrControlNotRegistered;
  return std::unique_ptr<T>(p);
}

template <class T>
std::unique_ptr<T> CreateObjectFromFile(const std::filesystem::path& path,
                                        std::string_view className, std::string* why = nullptr) {
  return std::unique_ptr<T>(
      static_cast<T*>(CreateInstanceFromFile(path, className, T::kInterfaceId, why)));
}

}  // namespace com
