/*
 * Keeps the registry entries that lead from a programmatic identifier to a class identifier and
 * from there to a library path. Writing and removal work under one root that the caller passes in,
 * while a lookup tries the user's root before the machine's. Paths are stored as Windows-1252
 * bytes, converted from UTF-8 on writing and back on lookup.
 */
#include "platform/com/ClassRegistry.h"

#include "base/text/Cp1252.h"
#include "platform/registry/Registry.h"

#include <unistd.h>

#include <vector>

namespace com {
namespace {

constexpr std::string_view kClasses = "Software\\Classes\\";

long WriteDefault(std::uint32_t root, const std::string& path, const std::string& bytes) {
  reg::HKey key = 0;
  long st =
      reg::RegCreateKeyEx(root, path, reg::kRegOptionNonVolatile, reg::kKeySetValue, &key, nullptr);
  if (st != reg::kErrorSuccess) return st;
  // The stored size counts the closing NUL, so "AB" is written as three bytes; ReadDefault cuts
  // the text at the first NUL again.
  std::string data = bytes + '\0';
  st = reg::RegSetValueEx(key, "", reg::kRegSz, reinterpret_cast<const std::uint8_t*>(data.data()),
                          static_cast<std::uint32_t>(data.size()));
  reg::RegCloseKey(key);
  return st;
}

// The default text value of a key, as Windows-1252 bytes up to the first NUL.
bool ReadDefault(std::uint32_t root, const std::string& path, std::string* bytes) {
  reg::HKey key = 0;
  if (reg::RegOpenKeyEx(root, path, 0, reg::kKeyQueryValue, &key) != reg::kErrorSuccess) {
    return false;
  }
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  bool ok = reg::RegQueryValueEx(key, "", &type, nullptr, &size) == reg::kErrorSuccess &&
            type == reg::kRegSz && size > 0;
  if (ok) {
    std::vector<std::uint8_t> data(size);
    ok = reg::RegQueryValueEx(key, "", &type, data.data(), &size) == reg::kErrorSuccess;
    std::string s(reinterpret_cast<const char*>(data.data()), size);
    *bytes = s.substr(0, s.find('\0'));
  }
  reg::RegCloseKey(key);
  return ok && !bytes->empty();
}

}  // namespace

std::uint32_t RegistrationRoot() {
  return geteuid() == 0 ? reg::kHkeyLocalMachine : reg::kHkeyCurrentUser;
}

long WriteClassEntries(std::uint32_t root, std::string_view progId, std::string_view classId,
                       const std::string& libraryPath) {
  // A path the code page cannot hold would come back as another path.
  const std::string pathBytes = text::Utf8ToCp1252(libraryPath);
  if (text::Cp1252ToUtf8(pathBytes) != libraryPath) return reg::kErrorInvalidData;
  const std::string clsKey = std::string(kClasses).append("CLSID\\").append(classId);
  // The entry under the ProgID comes last, because LookUpProgId starts there: a write that fails
  // earlier adds no name pointing at a half-written class. Keys already written stay after a
  // failure.
  long st = WriteDefault(root, clsKey + "\\InprocServer32", pathBytes);
  if (st == reg::kErrorSuccess) st = WriteDefault(root, clsKey + "\\ProgID", std::string(progId));
  if (st == reg::kErrorSuccess) {
    st = WriteDefault(root, std::string(kClasses) + std::string(progId) + "\\CLSID",
                      std::string(classId));
  }
  return st;
}

void RemoveClassEntries(std::uint32_t root, std::string_view progId, std::string_view classId) {
  const std::string clsKey = std::string(kClasses).append("CLSID\\").append(classId);
  const std::string progKey = std::string(kClasses) + std::string(progId);
  // Subkeys come before the keys that hold them, so each parent has lost these entries when its
  // own turn comes.
  for (const std::string& k :
       {clsKey + "\\InprocServer32", clsKey + "\\ProgID", clsKey, progKey + "\\CLSID", progKey}) {
    // Absent keys are the aim; a key that cannot go stays, as an unregistration ignores errors.
    (void)reg::RegDeleteKey(root, k);
  }
}

bool LookUpProgId(std::string_view progId, ClassId* classId, std::string* libraryPath) {
  // A backslash separates registry keys, so an identifier holding one would reach into some other
  // key.
  if (progId.empty() || progId.find('\\') != std::string_view::npos) return false;
  for (std::uint32_t root : {reg::kHkeyCurrentUser, reg::kHkeyLocalMachine}) {
    std::string clsText;
    if (!ReadDefault(root, std::string(kClasses) + text::Utf8ToCp1252(progId) + "\\CLSID",
                     &clsText)) {
      continue;
    }
    std::string path;
    // The first root that has a CLSID entry for the identifier decides: a malformed class
    // identifier or a missing path there ends the search without trying the next root. classId may
    // already be set by then.
    if (!ClassIdFromText(clsText, classId) ||
        !ReadDefault(
            root,
            std::string(kClasses).append("CLSID\\").append(clsText).append("\\InprocServer32"),
            &path)) {
      return false;
    }
    *libraryPath = text::Cp1252ToUtf8(path);
    return true;
  }
  return false;
}

}  // namespace com
