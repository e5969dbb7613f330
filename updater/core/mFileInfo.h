#pragma once
// File facts of the update list's check: version text, size text, and the real folder of a
// list row's folder token.

#include <filesystem>
#include <string>
#include <string_view>

namespace updater {

// major.minor.build.revision of the file's PE version resource, else of the suite's own ELF
// version note; "" without either or for a missing file.
std::string GetFileVersionText(const std::filesystem::path& path);

// The size in bytes, in decimal, of what a file search finds for the path; "" when nothing.
std::string GetFileSizeText(const std::filesystem::path& path);

// The text with its leading folder token (APPPATH, COMMONFILES or SYSDIR, in any case) replaced
// by the real folder and its "\" joins made "/"; "" for another token or an empty folder. Only
// the leading token is replaced.
std::string ExpandPathToken(std::string_view text);

// The folder of a list row's field 0 when it lies inside the installed tree (the folder of the
// program folders) or the Common Files folder, every link resolved; empty otherwise.
std::filesystem::path ResolveListFolder(std::string_view field0);

// A bare file name: not empty, no "/", "\", NUL, "*" or "?", not "." or "..".
bool IsBareFileName(std::string_view name);

}  // namespace updater
