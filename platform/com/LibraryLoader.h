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

// The real path of the loaded file (program or library) that holds `address`; empty when
// none does.
std::filesystem::path FileHolding(const void* address);

// The window module that a control library loads beside itself at its first window:
// "zvSNMPBrowser.ocx" has "zvSNMPBrowser-widget.so". Installed and copied with the library.
std::string WindowModuleName(std::string_view library);

// The module `fileName` beside the file holding `anchor`, loaded as LoadControlLibrary loads,
// and its entry `entry`; null (with `why`) when either is missing. The module stays loaded.
void* LoadEntryBeside(const void* anchor, std::string_view fileName, std::string_view entry,
                      std::string* why = nullptr);
// The entry of the window module of `library`, the control library holding `anchor`; null,
// with a line on stderr, when it cannot be loaded. Callers keep what it gives.
void* LoadWindowModuleEntry(const void* anchor, std::string_view library, std::string_view entry);

// Drops one reference. Never call it while code of the library may still run.
void ReleaseLibrary(LibraryHandle library);

}  // namespace com
