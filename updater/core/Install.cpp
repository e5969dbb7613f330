/*
 * Takes a fetched file from the download folder to its installed place. PrepareDownloadFolder
 * gives the run a private, emptied folder, MatchesEntry compares a download with its list row, and
 * TargetOf turns the row into a path. InstallFile does not look at the content itself, so
 * MatchesEntry must have accepted the download first. Failures come back as an empty path or
 * false, and the caller words the message.
 */
#include "updater/core/Install.h"

#include "platform/crypto/Signature.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/mFileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <random>
#include "base/text/Ascii.h"

namespace updater {

namespace fs = std::filesystem;

namespace {

bool CopyFd(int in, int out) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // A write may take fewer bytes than asked, so the rest goes out from done; a result of 0
    // counts as failure, which keeps the loop from spinning.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

mode_t NewFileMode(int fd) {
  char head[4] = {};
  // pread leaves the file offset at 0, so CopyFd still copies from the first byte.
  const ssize_t n = ::pread(fd, head, sizeof head, 0);
  const bool program =
      (n == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
      (n >= 2 && head[0] == '#' && head[1] == '!');
  return program ? 0755 : 0644;
}

}  // namespace

fs::path PrepareDownloadFolder() {
  const fs::path dir = State().AppPath / "update";
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0077) != 0)
    return {};
  std::error_code ec;
  // Real subfolders stay. is_directory follows links, so the second test is what gets a link to a
  // folder removed.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (!e.is_directory(ec) || e.is_symlink(ec)) fs::remove(e.path(), ec);
  return dir;
}

bool MatchesEntry(const fs::path& file, const std::string& size, const std::string& sha256) {
  struct stat st {};
  if (size.empty() || size.find_first_not_of("0123456789") != std::string::npos) return false;
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Any number of up to 19 digits fits in 64 bits, so stoull cannot throw here.
  if (size.size() > 19 || std::stoull(size) != static_cast<unsigned long long>(st.st_size))
    return false;
  const std::optional<std::string> digest = crypto::FileSha256Hex(file);
  return digest && *digest == text::AsciiLower(sha256);
}

fs::path TargetOf(const std::vector<std::string>& fields) {
  if (fields.size() < 2 || !IsBareFileName(fields[1])) return {};
  const fs::path folder = ResolveListFolder(fields[0]);
  return folder.empty() ? fs::path() : folder / fields[1];
}

bool InstallFile(const fs::path& download, const fs::path& target) {
  struct stat old {};
  const bool exists = ::lstat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;
  const int in = ::open(download.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const mode_t mode = exists ? (old.st_mode & 07777) : NewFileMode(in);
  std::random_device rd;
  fs::path temp;
  int out = -1;
  for (int tries = 0; out < 0 && tries < 16; ++tries) {
    // The temporary file lies in the target's own folder because rename works only within one file
    // system.
    temp =
        target.parent_path() / ("." + target.filename().string() + ".new" + std::to_string(rd()));
    out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    ::close(in);
    return false;
  }
  // The data is synced before the rename, so a crash cannot leave the target's name on a
  // half-written file.
  bool ok = CopyFd(in, out) && ::fchmod(out, mode) == 0 && ::fsync(out) == 0;
  if (ok && exists) (void)!::fchown(out, old.st_uid, old.st_gid);
  ::close(in);
  ok = ::close(out) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace updater
