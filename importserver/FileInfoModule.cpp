#include "importserver/FileInfoModule.h"

#include <sys/stat.h>

#include "platform/fs/Files.h"

namespace intakvo {

std::vector<std::string> ListDatFiles(const std::filesystem::path& folder,
                                      std::int64_t nowSeconds) {
  std::vector<std::string> names;
  for (const std::filesystem::path& p : fsys::FindAllNoCase(folder, "*.DAT")) {
    if (names.size() >= kMaxListedFiles) break;
    struct stat st {};
    // Links and folders are never taken: any PC can write to the folder.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The last write is kept to the minute, as its short date and time text would keep it.
    const std::int64_t written = static_cast<std::int64_t>(st.st_mtime);
    const std::int64_t minute = written - ((written % 60) + 60) % 60;
    if (static_cast<double>(nowSeconds - minute) > kMinAgeDays * 86400.0) {
      names.push_back(p.filename().string());
    }
  }
  return names;
}

}  // namespace intakvo
