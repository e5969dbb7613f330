#pragma once
// What a control library exports, and the helpers its entries use. A library exports four C
// entries:
//   int DllListClasses(const com::ClassEntry** classes);   the number of classes
//   int DllCreateObject(const std::uint8_t* classId, const char* interfaceId, void** object);
//   int DllRegisterServer(void);
//   int DllUnregisterServer(void);
// DllCreateObject gives 0 and a pointer to the requested interface (to be deleted through it),
// or a failure status. Registration writes, under Software\Classes of the machine root when
// run by root and of the user root otherwise:
//   <ProgID>\CLSID                      (default) = the class identifier text
//   CLSID\<class id>\InprocServer32     (default) = the library's real path
//   CLSID\<class id>\ProgID             (default) = <ProgID>

#include <cstddef>
#include <cstdint>

namespace com {

struct ClassEntry {
  const char* ClassName;    // "SNMPBrowser"
  const char* ProgId;       // "zvSNMPBrowser.SNMPBrowser"
  const char* ClassId;      // "{...}"
  const char* InterfaceId;  // the interface the class implements
};

// Entry results, as the platform's.
constexpr int kSOk = 0;
constexpr int kClassNotAvailable = static_cast<int>(0x80040111);
constexpr int kNoInterface = static_cast<int>(0x80004002);
constexpr int kSelfRegClassFailed = static_cast<int>(0x80040201);

using ListClassesEntry = int (*)(const ClassEntry** classes);
using CreateObjectEntry = int (*)(const std::uint8_t* classId, const char* interfaceId,
                                  void** object);
using RegisterEntry = int (*)();

inline constexpr const char* kListClassesName = "DllListClasses";
inline constexpr const char* kCreateObjectName = "DllCreateObject";
inline constexpr const char* kRegisterName = "DllRegisterServer";
inline constexpr const char* kUnregisterName = "DllUnregisterServer";

// For DllCreateObject: finds the class of `classId` among `classes` and checks that it
// implements `interfaceId`. kSOk with `*index` set, kClassNotAvailable or kNoInterface.
int FindClass(const ClassEntry* classes, std::size_t count, const std::uint8_t* classId,
              const char* interfaceId, std::size_t* index);

// For a library's DllRegisterServer: writes the entries of its classes with the path of the
// library that holds `addressInLibrary` (pass the entry itself).
[[nodiscard]] int RegisterClasses(const void* addressInLibrary, const ClassEntry* classes,
                                  std::size_t count);
// For DllUnregisterServer: removes the entries of those classes.
[[nodiscard]] int UnregisterClasses(const ClassEntry* classes, std::size_t count);

}  // namespace com
