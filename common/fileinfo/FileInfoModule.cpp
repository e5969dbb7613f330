/*
 * Turns file facts into the texts that are stored and picks the DAT files that are old enough to
 * import. GetFileInfo looks a path up once, then sends the size through FormatFileSize and each
 * time through FileTimeToDate and the caller's date formatter. ReadFileVersion works apart from
 * it, and ListDatFiles compares plain seconds without any date text. No state is kept between
 * calls.
 */
#include "common/fileinfo/FileInfoModule.h"

#include <sys/stat.h>

#include <ctime>

#include "common/text/VbFormat.h"
#include "platform/fs/FileFacts.h"
#include "platform/fs/FileVersion.h"
#include "platform/fs/Files.h"

namespace fileinfo {

std::string TrimAtNul(std::string& text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.erase(nul);
  return text;
}

// The rounding adds half a kilobyte before the division: 1535 gives 2047 / 1024 = "1 kB", and 1536
// gives 2048 / 1024 = "2 kB".
std::string FormatFileSize(std::uint64_t size, text::Locale locale) {
  if (size < 1024) return text::Format(static_cast<double>(size), "#,##0", locale) + " bytes";
  // Whole kilobytes, a half rounded up, in integers so no size loses precision.
  return std::to_string((size + 512) / 1024) + " kB";
}

std::string FormatShortDateTime(text::VbDate date, text::Locale locale) {
  return text::FormatDate(date, text::DateForm::kShortDate, locale) + " " +
         text::FormatDate(date, text::DateForm::kShortTime, locale);
}

text::VbDate FileTimeToDate(std::int64_t unixSeconds, bool toLocal) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  // The conversion returns null when the year does not fit the tm fields; the fallback then
  // ignores toLocal.
  if (toLocal ? localtime_r(&t, &tm) == nullptr : gmtime_r(&t, &tm) == nullptr) {
    return text::DateFromUnixSeconds(unixSeconds);
  }
  return text::DateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         text::TimeSerial(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string VersionText(const fsys::FileVersion& v) {
  const text::Locale en = text::Locale::kEnUs;
  std::string out = std::to_string(v.major) + "." + text::Format(v.minor, "00", en) + ".";
  // A build of 0 is left out altogether: 4.10.0.1998 gives "4.10.1998".
  if (v.build > 0) {
    out += text::Format(v.build, "00", en) + text::Format(v.revision, "00", en);
  } else {
    out += text::Format(v.revision, "0000", en);
  }
  return out;
}

void ReadFileVersion(const std::filesystem::path& path, std::string& version) {
  if (const auto v = fsys::ReadFileVersion(path)) version = VersionText(*v);
}

void GetFileInfo(const std::filesystem::path& path, std::string& size, std::string& attributes,
                 std::string& created, std::string& accessed, std::string& written,
                 text::Locale locale, DateFormatter formatDate) {
  const auto facts = fsys::FindFirstFileFacts(path);
  // When nothing is found, all five texts keep what the caller had in them.
  if (!facts) return;
  size = FormatFileSize(facts->size, locale);
  attributes = std::to_string(facts->attributes);
  created = formatDate(FileTimeToDate(facts->created, true), locale);
  accessed = formatDate(FileTimeToDate(facts->accessed, true), locale);
  written = formatDate(FileTimeToDate(facts->written, true), locale);
}

std::vector<std::string> ListDatFiles(const std::filesystem::path& folder,
                                      std::int64_t nowSeconds) {
  std::vector<std::string> names;
  for (const std::filesystem::path& p : fsys::FindAllNoCase(folder, "*.DAT")) {
    // Only accepted names count towards the limit, so skipped files use up no places.
    if (names.size() >= kMaxListedFiles) break;
    struct stat st {};
    // Links and folders are never taken: any PC can write to the folder.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The last write is kept to the minute, as its short date and time text would keep it.
    const std::int64_t written = static_cast<std::int64_t>(st.st_mtime);
    // The remainder is brought into 0 to 59 so that times before 1970 also round down: -30 gives
    // -60, where a plain % would give 0.
    const std::int64_t minute = written - ((written % 60) + 60) % 60;
    // The limit is 0.0014 * 86400 = 120.96 seconds, so 121 whole seconds pass. A file written at
    // 12:00:59 counts as 12:00:00 and is taken from 12:02:01 on.
    if (static_cast<double>(nowSeconds - minute) > kMinAgeDays * 86400.0) {
      names.push_back(p.filename().string());
    }
  }
  return names;
}

}  // namespace fileinfo
