#pragma once
// Loading of control libraries. A library is loaded only when neither it nor its folder can be
// written by anyone but root or this process's user: no write bits for group or others, and
// owned by root or the effective user (symbolic links are followed first).

#include <filesystem>
#include <string>
#include <string_view>

namespace com {

using LibraryHandle = void*;

// True when `path` may be loaded; otherwise `why` says what is wrong with it.
bool IsTrustedLibrary(const std::filesystem::path& path, std::string* why = nullptr);

// The library at `path` (by its real path), or null when it is missing, untrusted or not a
// loadable library; `why` then holds the reason. Loading the same file again gives the same
// module with one more reference.
LibraryHandle LoadControlLibrary(const std::filesystem::path& path, std::string* why = nullptr);

// The address of an exported entry, or null.
void* FindEntry(LibraryHandle library, std::string_view name);

// Drops one reference. Never call it while code of the library may still run.
void ReleaseLibrary(LibraryHandle library);

}  // namespace com
