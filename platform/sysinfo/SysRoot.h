#pragma once
// Where the system's own files are read: the real root, or a fixture tree that tests name in
// ZENVOLTA_SYSROOT. Every reader of this layer goes through here.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sysinfo {

// ZENVOLTA_SYSROOT when it holds an absolute path (not heeded by a set-id program), else "/".
std::filesystem::path SysRoot();
// True when the root is the machine's own, so that live calls (uname) may stand in for files.
bool AtRealRoot();

// A file below the root ("proc/cpuinfo"), read whole up to limit bytes. Regular files and the
// kernel's pseudo files only; false when missing or unreadable.
bool ReadSysFile(std::string_view relative, std::string* out, std::size_t limit = 1 << 20);

// The names in a folder below the root, sorted; empty when it cannot be listed.
std::vector<std::string> ListSysDir(std::string_view relative);
// The last part of the target of a link below the root ("e1000e"); empty when it is none.
std::string SysLinkName(std::string_view relative);

// The text before its first NUL and first line end, without blanks at either end.
std::string FirstLineText(std::string_view text);

}  // namespace sysinfo
