/*
 * Finds files regardless of letter case, and reads, opens and replaces them with checks on what
 * was opened. Lookups upper-case both sides as UTF-32 and compare them over a sorted listing, so
 * the order in which the file system lists entries doesn't matter. Reads and in-place writes open
 * first and then check the descriptor with fstat, so the check and the later I/O concern the same
 * file. Replacement fills a temporary file and renames it only once its bytes are synced. Since
 * errno carries the reason for a failure, it is saved or set again around close.
 */
#include "platform/fs/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "base/text/Cp1252.h"

namespace fsys {

namespace {

std::u32string Upper(std::string_view utf8) {
  std::u32string s = text::Utf8ToU32(utf8);
  for (char32_t& c : s) c = text::UpperChar(c);
  return s;
}

// A character is one code point here, so "?" takes a whole accented letter, not one of its UTF-8
// bytes.
bool Match(std::u32string_view pattern, std::u32string_view name) {
  // Greedy match with one point to go back to after the last "*".
  std::size_t p = 0, n = 0, star = std::u32string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      // The star starts out matching nothing; mark keeps the place in the name where its run
      // began.
      star = p++;
      mark = n;
    } else if (star != std::u32string_view::npos) {
      // On a mismatch the last star takes one more character and matching restarts after it. With
      // "*AB" against "AAB", B meets the second A, so the star takes the first A and "AB" fits the
      // rest.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  // An error ends the loop quietly: a folder that can't be opened gives an empty list.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path FindNoCase(const std::filesystem::path& folder, std::string_view name) {
  std::filesystem::path exact = folder / std::string(name);
  struct stat st;
  // lstat lets a dangling link count as the exact name.
  if (lstat(exact.c_str(), &st) == 0) return exact;
  const std::u32string want = Upper(name);
  for (const auto& entry : Entries(folder)) {
    if (Upper(entry.filename().string()) == want) return entry;
  }
  return {};
}

NamePattern::NamePattern(std::string_view pattern) : upper_(Upper(pattern)) {}

bool NamePattern::Matches(std::string_view name) const {
  return Match(upper_, Upper(name));
}

std::vector<std::filesystem::path> FindAllNoCase(const std::filesystem::path& folder,
                                                 std::string_view pattern) {
  std::vector<std::filesystem::path> out;
  const NamePattern want(pattern);
  for (const auto& entry : Entries(folder)) {
    if (want.Matches(entry.filename().string())) out.push_back(entry);
  }
  return out;
}

std::string ShortPathName(const std::filesystem::path& path) {
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return {};
  return path.string();
}

bool ReadRegularFile(const std::filesystem::path& file, std::size_t limit, std::string* out,
                     bool followLinks) {
  const int fd =
      open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > limit) {
    close(fd);
    errno = EINVAL;
    return false;
  }
  std::string bytes;
  char buf[16384];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Checked before the append, so the buffer stays within the limit whatever size fstat gave.
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > limit) {
      const int err = n < 0 ? errno : EINVAL;  // a file that grew past the limit meanwhile
      close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  *out = std::move(bytes);
  return true;
}

int OpenForWrite(const std::filesystem::path& file, WriteMode mode, mode_t createMode) {
  // Non-blocking for the open only, so that a FIFO put in the file's place cannot hang us.
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  if (mode == WriteMode::kAppend) flags |= O_APPEND;
  int fd = open(file.c_str(), flags, createMode);
  if (fd < 0) return -1;
  struct stat st;
  // Truncation waits until the descriptor is known to be a regular file.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  // F_SETFL replaces the status flags, which drops O_NONBLOCK and keeps O_APPEND.
  if (fcntl(fd, F_SETFL, flags & O_APPEND) != 0 ||
      (mode == WriteMode::kTruncate && ftruncate(fd, 0) != 0)) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

int WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, mode_t createMode,
                    bool* tempMade) {
  if (tempMade) *tempMade = false;
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  // The same folder keeps the rename within one file system.
  std::string tmp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  if (tempMade) *tempMade = true;
  struct stat st;
  mode_t keep = stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : createMode;
  int err = 0;
  // mkostemp makes the file private, so the mode is set explicitly. The sync precedes the rename,
  // so the new name isn't given to unwritten data.
  if (fchmod(fd, keep) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && rename(tmp.c_str(), file.c_str()) != 0) err = errno;
  if (err) unlink(tmp.c_str());
  return err;
}

}  // namespace fsys
