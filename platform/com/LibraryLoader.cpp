/*
 * Loads shared libraries after checking who could have changed them, and finds entries in them.
 * LoadControlLibrary tests the file and its folder before dlopen, since loading already runs the
 * library's initialisers. LoadEntryBeside builds on it to fetch a module from the folder of the
 * code that asks, and LoadWindowModuleEntry adds the file name and the message. Each successful
 * load holds one reference until ReleaseLibrary drops it.
 */
#include "platform/com/LibraryLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace com {
namespace {

bool SafeOwnerAndMode(const struct stat& st, const std::string& what, std::string* why) {
  if (st.st_uid != 0 && st.st_uid != geteuid()) {
    if (why) *why = what + " belongs to another user";
    return false;
  }
  // Either write bit is enough to refuse: mode 0775 fails through the group bit, 0755 passes.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    if (why) *why = what + " can be written by group or others";
    return false;
  }
  return true;
}

}  // namespace

bool IsTrustedLibrary(const std::filesystem::path& path, std::string* why) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) {
    if (why) *why = path.string() + ": " + ec.message();
    return false;
  }
  struct stat st;
  if (stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (why) *why = real.string() + " is not a regular file";
    return false;
  }
  if (!SafeOwnerAndMode(st, real.string(), why)) return false;
  // Write access to the folder is enough to swap the file for another, so the folder must meet the
  // same test.
  const std::filesystem::path folder = real.parent_path();
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (why) *why = folder.string() + " is not a folder";
    return false;
  }
  return SafeOwnerAndMode(st, "the folder " + folder.string(), why);
}

LibraryHandle LoadControlLibrary(const std::filesystem::path& path, std::string* why) {
  if (path.empty()) {
    if (why) *why = "no library path";
    return nullptr;
  }
  if (!IsTrustedLibrary(path, why)) return nullptr;
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return nullptr;
  // RTLD_NOW makes unresolved functions fail here, where they can be reported, instead of at a
  // later call; RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded
  // later.
  void* h = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h && why) {
    const char* e = dlerror();
    *why = e ? e : "cannot be loaded";
  }
  return h;
}

void* FindEntry(LibraryHandle library, std::string_view name) {
  if (!library) return nullptr;
  return dlsym(library, std::string(name).c_str());
}

std::filesystem::path FileHolding(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::filesystem::path() : real;
}

std::string WindowModuleName(std::string_view library) {
  const std::string name(library);
  // Folders and only the last extension are dropped: "lib/a.b.ocx" gives "a.b-widget.so".
  return std::filesystem::path(name).stem().string() + "-widget.so";
}

void* LoadEntryBeside(const void* anchor, std::string_view fileName, std::string_view entry,
                      std::string* why) {
  const std::filesystem::path self = FileHolding(anchor);
  if (self.empty()) {
    if (why) *why = "the calling library has no file";
    return nullptr;
  }
  LibraryHandle h = LoadControlLibrary(self.parent_path() / std::string(fileName), why);
  if (!h) return nullptr;
  void* found = FindEntry(h, entry);
  // On success the handle is not released, because the returned address lies in the module;
  // without the entry nothing uses this reference, so it is dropped.
  if (!found) {
    if (why) *why = std::string(fileName) + " has no " + std::string(entry);
    ReleaseLibrary(h);
  }
  return found;
}

void* LoadWindowModuleEntry(const void* anchor, std::string_view library, std::string_view entry) {
  std::string why;
  void* found = LoadEntryBeside(anchor, WindowModuleName(library), entry, &why);
  if (!found)
    std::fprintf(stderr, "%s: no window (%s)\n", std::string(library).c_str(), why.c_str());
  return found;
}

void ReleaseLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

}  // namespace com
