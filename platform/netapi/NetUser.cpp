/*
 * Answers calls about one account by combining the name service with files below the system root.
 * Each call checks the level, then the server, and only then looks the account up. NetUserGetInfo
 * joins LookUpUser, LastLogon and ReadPasswordDates, and a login or shadow record that cannot be
 * read leaves default values without failing the call. The two group calls share ReadGroupLists,
 * which splits one list of groups by whether etc/group names them.
 */
#include "platform/netapi/NetUser.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <shadow.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <ctime>
#include <set>

#include "platform/netapi/NetApi.h"
#include "platform/netapi/RootFiles.h"
#include "platform/sysinfo/SysRoot.h"

namespace netapi {

namespace {

constexpr long kSecondsPerDay = 86400;

// sysconf gives -1 when it has no fixed size to suggest; 16384 is then the first try.
std::size_t BufferSize(int name) {
  const long size = sysconf(name);
  return size > 0 ? static_cast<std::size_t>(size) : 16384;
}

// Keeps times inside the record's 32 bits: negative values become 0, and too large an expiry
// becomes 0xFFFFFFFF, which equals kTimeqForever.
std::uint32_t Clamp32(long long v) {
  if (v < 0) return 0;
  return v > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

// The account of the name service; false when it has none.
bool LookUpUser(const std::string& user, struct passwd* pw, std::string* buf) {
  struct passwd* found = nullptr;
  // ERANGE means the buffer was too small, so the size doubles up to 4 MiB. The pointers in *pw
  // lead into *buf, so the caller must keep buf alive and unchanged while it uses pw.
  for (std::size_t size = BufferSize(_SC_GETPW_R_SIZE_MAX); size <= (1u << 22); size *= 2) {
    buf->assign(size, '\0');
    const int err = getpwnam_r(user.c_str(), pw, buf->data(), buf->size(), &found);
    if (err == ERANGE) continue;
    return err == 0 && found != nullptr;
  }
  return false;
}

// The password dates of the shadow database, when this process may read it. The record's
// buffer holds the password hash, so it is wiped before it goes.
void ReadPasswordDates(const std::string& user, UserInfo3* info) {
  // A failed lookup, for instance without the right to read the shadow database, leaves the
  // record's defaults: age 0, not expired, no expiry date.
  std::string buf(BufferSize(_SC_GETPW_R_SIZE_MAX), '\0');
  struct spwd sp;
  struct spwd* found = nullptr;
  const int err = getspnam_r(user.c_str(), &sp, buf.data(), buf.size(), &found);
  if (err == 0 && found) {
    const long long today = static_cast<long long>(std::time(nullptr)) / kSecondsPerDay;
    const long long now = static_cast<long long>(std::time(nullptr));
    if (sp.sp_lstchg > 0) info->passwordAge = Clamp32(now - sp.sp_lstchg * kSecondsPerDay);
    // A last change of 0 means the password must be changed at the next logon.
    const bool mustChange = sp.sp_lstchg == 0;
    // Shadow dates count days since 1970. With a last change on day 20000 and a maximum of 90, day
    // 20090 is still valid and day 20091 is expired. A negative maximum sets no limit.
    const bool pastMaximum = sp.sp_lstchg > 0 && sp.sp_max >= 0 && today > sp.sp_lstchg + sp.sp_max;
    info->passwordExpired = (mustChange || pastMaximum) ? 1 : 0;
    // Day 20000 becomes 20000 * 86400 = 1728000000 seconds; a negative day keeps kTimeqForever.
    if (sp.sp_expire >= 0) info->acctExpires = Clamp32(sp.sp_expire * kSecondsPerDay);
  }
  // explicit_bzero is used because a compiler may drop a plain memset on memory that is about to
  // go.
  explicit_bzero(buf.data(), buf.size());
  explicit_bzero(&sp, sizeof sp);
}

// The time of the user's last logon in var/log/lastlog below the system root; 0 when none.
std::uint32_t LastLogon(uid_t uid) {
  const auto path = sysinfo::SysRoot() / "var/log/lastlog";
  // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW refuses a symbolic link as
  // the last part of the path.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return 0;
  struct stat st;
  struct lastlog entry {};
  // The file is an array of records indexed by user id, so user 1000 is read at 1000 * sizeof
  // entry. A user beyond the end gives a short read and counts as never logged on.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            pread(fd, &entry, sizeof entry, static_cast<off_t>(uid) * sizeof entry) ==
                static_cast<ssize_t>(sizeof entry);
  close(fd);
  return ok && entry.ll_time > 0 ? static_cast<std::uint32_t>(entry.ll_time) : 0;
}

// The names of the groups that etc/group below the system root lists.
std::set<std::string> LocalGroupNames() {
  std::set<std::string> names;
  std::string data;
  if (!sysinfo::ReadSysFile("etc/group", &data)) return names;
  for (const std::string& line : LogicalLines(data)) {
    const std::size_t colon = line.find(':');
    // Lines that begin with + or - are NIS compatibility entries, not groups of this file.
    if (colon != std::string::npos && colon > 0 && line[0] != '#' && line[0] != '+' &&
        line[0] != '-')
      names.insert(line.substr(0, colon));
  }
  return names;
}

// The names of all groups of the user, the primary group first; false for an unknown user.
bool UserGroups(const std::string& user, std::vector<std::string>* names) {
  names->clear();
  struct passwd pw;
  std::string buf;
  if (!LookUpUser(user, &pw, &buf)) return false;
  int count = 32;
  std::vector<gid_t> gids;
  for (int attempt = 0; attempt < 8; ++attempt) {
    gids.assign(static_cast<std::size_t>(count), 0);
    int n = count;
    // The call overwrites n with the number of groups found, hence the copy of count. A user in 40
    // groups fails with room for 32, and the next round asks with 40.
    if (getgrouplist(pw.pw_name, pw.pw_gid, gids.data(), &n) >= 0) {
      gids.resize(static_cast<std::size_t>(n));
      break;
    }
    count = n > count ? n : count * 2;
    // If all eight attempts fail the list stays empty, and the user still counts as known.
    gids.clear();
  }
  std::string groupBuf;
  for (gid_t gid : gids) {
    struct group gr;
    struct group* found = nullptr;
    for (std::size_t size = BufferSize(_SC_GETGR_R_SIZE_MAX); size <= (1u << 22); size *= 2) {
      groupBuf.assign(size, '\0');
      const int err = getgrgid_r(gid, &gr, groupBuf.data(), groupBuf.size(), &found);
      if (err != ERANGE) break;
    }
    // A group id without a name in the name service is left out.
    if (found && found->gr_name) names->push_back(found->gr_name);
  }
  return true;
}

std::uint32_t ReadGroupLists(std::string_view server, std::string_view user, std::uint32_t level,
                             bool local, std::vector<std::string>* groups) {
  groups->clear();
  if (level != 0) return kErrorInvalidLevel;
  if (!IsLocalServer(server)) return kErrorBadNetPath;
  std::vector<std::string> all;
  if (!UserGroups(std::string(user), &all)) return kNerrUserNotFound;
  const std::set<std::string> listed = LocalGroupNames();
  // With local true this keeps the listed names, with false the others, so each group of the user
  // lands in just one of the two calls.
  for (const std::string& name : all)
    if ((listed.count(name) != 0) == local) groups->push_back(name);
  return kNerrSuccess;
}

}  // namespace

std::uint32_t NetUserGetInfo(std::string_view server, std::string_view user, std::uint32_t level,
                             UserInfo3* info) {
  if (level != 3) return kErrorInvalidLevel;
  if (!IsLocalServer(server)) return kErrorBadNetPath;
  struct passwd pw;
  std::string buf;
  // Up to here *info is untouched, so a failed call leaves the caller's record as it was.
  if (user.empty() || !LookUpUser(std::string(user), &pw, &buf)) return kNerrUserNotFound;
  *info = UserInfo3{};
  info->name = pw.pw_name ? pw.pw_name : "";
  const std::string gecos = pw.pw_gecos ? pw.pw_gecos : "";
  // "Front Desk,Room 5" gives "Front Desk"; without a comma the whole text is taken.
  info->fullName = gecos.substr(0, gecos.find(','));
  info->homeDir = pw.pw_dir ? pw.pw_dir : "";
  info->userId = pw.pw_uid;
  info->primaryGroupId = pw.pw_gid;
  info->lastLogon = LastLogon(pw.pw_uid);
  ReadPasswordDates(info->name, info);
  return kNerrSuccess;
}

std::uint32_t NetUserGetGroups(std::string_view server, std::string_view user, std::uint32_t level,
                               std::vector<std::string>* groups) {
  return ReadGroupLists(server, user, level, false, groups);
}

std::uint32_t NetUserGetLocalGroups(std::string_view server, std::string_view user,
                                    std::uint32_t level, std::uint32_t /*flags*/,
                                    std::vector<std::string>* groups) {
  return ReadGroupLists(server, user, level, true, groups);
}

}  // namespace netapi
