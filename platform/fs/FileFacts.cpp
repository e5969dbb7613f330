/*
 * Turns one statx call into the attribute bits, size and times of an entry. AttributesOf and
 * ReadFileFacts share StatEntry and Attributes, so both describe a link itself. FindFirstFileFacts
 * tries the exact path before it searches the folder for a match.
 */
#include "platform/fs/FileFacts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/fs/Files.h"

namespace fsys {

namespace {

// A read-only file named ".conf" gets 32 + 1 + 2 = 35.
std::uint32_t Attributes(const struct statx& st, const std::filesystem::path& path) {
  std::uint32_t bits = S_ISDIR(st.stx_mode) ? kAttrDirectory : kAttrArchive;
  if ((st.stx_mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
  const std::string name = path.filename().string();
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") bits |= kAttrHidden;
  return bits;
}

bool StatEntry(const std::filesystem::path& path, struct statx* st) {
  return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                 STATX_BASIC_STATS | STATX_BTIME, st) == 0;
}

}  // namespace

std::uint32_t AttributesOf(const std::filesystem::path& path) {
  struct statx st {};
  // Zero can only mean failure, since an entry that was read has the directory or the archive bit.
  if (!StatEntry(path, &st)) return 0;
  return Attributes(st, path);
}

std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& path) {
  struct statx st {};
  if (!StatEntry(path, &st)) return std::nullopt;
  FileFacts f;
  f.attributes = Attributes(st, path);
  f.size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
  f.accessed = st.stx_atime.tv_sec;
  f.written = st.stx_mtime.tv_sec;
  // The mask tells whether the file system supplied a birth time; without that bit the field means
  // nothing.
  f.created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : f.written;
  return f;
}

std::optional<FileFacts> FindFirstFileFacts(const std::filesystem::path& path,
                                            std::filesystem::path* found) {
  if (path.empty()) return std::nullopt;
  std::filesystem::path entry = path;
  std::optional<FileFacts> facts = ReadFileFacts(entry);
  if (!facts) {
    const std::string pattern = path.filename().string();
    // A path that ends in a slash has no last component to match.
    if (pattern.empty()) return std::nullopt;
    const std::vector<std::filesystem::path> matches = FindAllNoCase(path.parent_path(), pattern);
    if (matches.empty()) return std::nullopt;
    entry = matches.front();
    facts = ReadFileFacts(entry);
    // The match may have vanished since the folder was listed.
    if (!facts) return std::nullopt;
  }
  if (found) *found = entry;
  return facts;
}

}  // namespace fsys
