#pragma once
// The updater's three HTTP operations, with the connection settings of its state.

#include <filesystem>
#include <string>

namespace updater {

class ProgressBar;

inline constexpr const char* kAgentName = "Zenvolta Updalink/3.0";

// Fetches the URL into a new file at `path` (made exclusively, 0600; an existing file or link
// fails), moving both bars and lblSize block by block. True only for status 200 with the whole
// body; on failure the partial file is removed.
bool DownloadToFile(const std::string& url, const std::filesystem::path& path, int overallBar,
                    int fileBar);

// The longest body read into memory (the update list): a real list of some hundred rows is
// tens of kilobytes. A longer one fails as a failed download does, so a reply without end
// cannot make the updater take memory without bound.
inline constexpr std::size_t kMaxTextBytes = 4u << 20;

// The body's bytes as received; "" unless the answer was 200, whole and within kMaxTextBytes,
// with why it failed in *why.
std::string DownloadBytes(const std::string& url, std::string* why = nullptr);

// The body as text, decoded from Windows-1252.
std::string DownloadText(const std::string& url);

// True when the server answers the URL at all, an error page included.
bool UrlExists(const std::string& url);

// "(" A "KB / " B "KB)": the overall bar's Value and Max in kilobytes, halves away from zero.
std::string SizeText(const ProgressBar& overall);

}  // namespace updater
