/*
 * Works out where the program, its temporary files and its shared files live, trying the
 * environment, /proc, the registry and fixed fallbacks in turn. A lookup whose sources all fail
 * gives an empty path, which callers must test before appending to it, as SuiteCommonFolder does.
 * A private folder is accepted only after its owner and mode have been checked through an open
 * descriptor.
 */
#include "platform/fs/Folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/text/Cp1252.h"
#include "platform/registry/Registry.h"

namespace fsys {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A folder we own, not a link, that nobody else may enter; its mode is tightened when it is
// ours but open to others.
bool IsPrivateFolder(const std::filesystem::path& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
  // Mode 0755 has 055 in the group and other bits, so it is cut to 0700. fchmod acts on the very
  // folder just checked, even if the path is replaced meanwhile.
  if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0700) == 0;
  int saved = errno;
  close(fd);
  // EPERM stands in when no failed call left an errno.
  if (!ok) errno = saved ? saved : EPERM;
  return ok;
}

std::filesystem::path MachineCommonFilesDir() {
  reg::HKey key = 0;
  if (reg::RegOpenKey(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                      &key) != reg::kErrorSuccess) {
    return {};
  }
  std::string data(1024, '\0');
  std::uint32_t size = static_cast<std::uint32_t>(data.size()), type = 0;
  long st = reg::RegQueryValueEx(key, "CommonFilesDir", &type,
                                 reinterpret_cast<std::uint8_t*>(data.data()), &size);
  reg::RegCloseKey(key);
  if (st != reg::kErrorSuccess || (type != reg::kRegSz && type != reg::kRegExpandSz)) return {};
  data.resize(size);
  // Cut at the first NUL, so that a stored terminator doesn't become part of the path.
  data = data.substr(0, data.find('\0'));
  return text::Cp1252ToUtf8(data);
}

}  // namespace

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

std::filesystem::path TempFolder() {
  for (const char* name : {"TEMP", "TMP"}) {
    std::string v = Env(name);
    if (!v.empty()) return v;
  }
  return PrivateTempFolder();
}

std::filesystem::path PrivateTempFolder() {
  const uid_t uid = geteuid();
  std::filesystem::path dir;
  std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime[0] == '/' && IsPrivateFolder(runtime)) {
    dir = std::filesystem::path(runtime) / "zenvolta";
  } else {
    dir = "/tmp/zenvolta-" + std::to_string(uid);
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // An existing entry passes mkdir as EEXIST, so this check decides whether it can be used.
  if (!IsPrivateFolder(dir)) return {};
  return dir;
}

std::filesystem::path CommonFilesFolder() {
  if (geteuid() != 0) {
    const char* env = secure_getenv("CommonProgramFiles");
    if (env && env[0] == '/') return env;
  }
  std::filesystem::path stored = MachineCommonFilesDir();
  if (stored.is_absolute()) return stored;
  std::filesystem::path program = ProgramFolder();
  if (program.empty()) return {};
  // A program in /opt/suite/bin gives /opt/suite/common-files.
  return (program.parent_path() / "common-files").lexically_normal();
}

std::filesystem::path SuiteCommonFolder() {
  std::filesystem::path root = CommonFilesFolder();
  return root.empty() ? root : root / "Zenvolta";
}

}  // namespace fsys
