#pragma once
// Putting a fetched file in its place: checked against the list, copied beside the target and
// renamed over it, so a running program keeps the file it has open.

#include <filesystem>
#include <string>
#include <vector>

namespace updater {

// The download folder "update" in the updater's folder: made 0700 when missing; refused (empty
// path) when it is a link, someone else's or open to others. Its files are removed.
std::filesystem::path PrepareDownloadFolder();

// True when the file's size is the decimal number `size` and its SHA-256 is `sha256` (hex, any
// case).
bool MatchesEntry(const std::filesystem::path& file, const std::string& size,
                  const std::string& sha256);

// The row's installed place: its folder inside the installed tree and its bare name; empty
// when the row names none.
std::filesystem::path TargetOf(const std::vector<std::string>& fields);

// Copies the download beside the target under a fresh name, syncs it and renames it over the
// target. A target that is no regular file (a folder, a link) is left alone. A new file is
// executable when it is a program (ELF or "#!"); an existing one keeps its mode.
bool InstallFile(const std::filesystem::path& download, const std::filesystem::path& target);

}  // namespace updater
