#pragma once
// The texts the inventory stores about a file: size, attributes, dates and version; and the
// import server's list of DAT files. One module for every program that needs file facts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text/Locale.h"
#include "common/text/VbDate.h"

namespace fsys {
struct FileVersion;
}

namespace fileinfo {

// The text up to its first NUL; the caller's text is cut the same way.
std::string TrimAtNul(std::string& text);

// Below 1024 the grouped byte count and " bytes" ("1,023 bytes"); from 1024 on the size in
// kilobytes, halves rounded up, and " kB". Sizes are 64-bit, so large files stay positive.
std::string FormatFileSize(std::uint64_t size, text::Locale locale);

// The short date, one space and the short time ("12/31/2008 2:22 PM", "31.12.2008 14:22").
std::string FormatShortDateTime(text::VbDate date, text::Locale locale);

// Seconds since 1970 (UTC) as a date value of whole seconds, in local time when toLocal is set.
text::VbDate FileTimeToDate(std::int64_t unixSeconds, bool toLocal);

// Major "." minor (two digits) "." then build (two digits) and revision (two digits) when the
// build is above 0, else revision (four digits): 5.1.2600.2180 gives "5.01.26002180". The
// words are unsigned, so a build above 32767 keeps the build form.
std::string VersionText(const fsys::FileVersion& version);

// Sets `version` only when the file has a version resource.
void ReadFileVersion(const std::filesystem::path& path, std::string& version);

// The formatter of the three dates: the agent's is FormatShortDateTime, the manager's writes
// the long date alone.
using DateFormatter = std::string (*)(text::VbDate, text::Locale);

// Sets the five texts only when a file search finds the path (a pattern takes its first
// match): the size, the attribute bits in decimal, and the created, last-accessed and
// last-written times in local time through `formatDate`.
void GetFileInfo(const std::filesystem::path& path, std::string& size, std::string& attributes,
                 std::string& created, std::string& accessed, std::string& written,
                 text::Locale locale, DateFormatter formatDate = FormatShortDateTime);

// The import server's run takes at most this many files; the rest wait for the next run.
inline constexpr std::size_t kMaxListedFiles = 255;
// A file whose last write, to the minute, lies less than this far back is still being written.
inline constexpr double kMinAgeDays = 0.0014;

// The bare names of the regular files of the folder matching "*.DAT" without regard to case,
// in name order, whose last write lies more than kMinAgeDays back, at most kMaxListedFiles.
// nowSeconds is the present time in seconds since 1970.
std::vector<std::string> ListDatFiles(const std::filesystem::path& folder, std::int64_t nowSeconds);

}  // namespace fileinfo
