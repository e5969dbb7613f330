/*
 * Resolves relative paths against one root and reads files, folders and links below it. The root
 * is worked out again at each call, so nothing is cached between calls. Failures come back as
 * false or an empty result, not as exceptions from the file system calls.
 */
#include "platform/sysinfo/SysRoot.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sysinfo {

std::filesystem::path SysRoot() {
  const char* v = secure_getenv("ZENVOLTA_SYSROOT");
  if (v && v[0] == '/') return v;
  return "/";
}

bool AtRealRoot() {
  // Compares what the paths lead to, not their spelling, so "/." also counts as the real root; an
  // error reads as false.
  std::error_code ec;
  return std::filesystem::equivalent(SysRoot(), "/", ec);
}

bool ReadSysFile(std::string_view relative, std::string* out, std::size_t limit) {
  out->clear();
  // The path must not start with "/", since joining an absolute path would discard the root.
  const std::filesystem::path path = SysRoot() / std::filesystem::path(relative);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  char buf[4096];
  bool ok = true;
  // Reads until the end instead of trusting st_size, which is 0 for many proc files.
  while (out->size() < limit) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out->append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  // The last block may overshoot: with limit 100, up to 4096 bytes arrive and are cut to 100. A
  // cut file still counts as read.
  if (out->size() > limit) out->resize(limit);
  return ok;
}

std::vector<std::string> ListSysDir(std::string_view relative) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(SysRoot() / std::filesystem::path(relative), ec), end;
       !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Byte order, so "card10" comes before "card2".
  std::sort(names.begin(), names.end());
  return names;
}

std::string SysLinkName(std::string_view relative) {
  std::error_code ec;
  std::filesystem::path target =
      std::filesystem::read_symlink(SysRoot() / std::filesystem::path(relative), ec);
  if (ec) return {};
  // The link is not followed; "../../drivers/e1000e" gives "e1000e" even if that target does not
  // exist.
  return target.filename().string();
}

std::string FirstLineText(std::string_view text) {
  // When nothing is found, npos keeps the whole text.
  text = text.substr(0, text.find('\0'));
  text = text.substr(0, text.find_first_of("\r\n"));
  const auto begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace sysinfo
