/*
 * Lists the logged-on users from the login records or from a replacement function kept in gSource,
 * which then has to judge the server name itself.
 */
#include "platform/netapi/NetWksta.h"

#include <utmpx.h>

#include <cstring>
#include <mutex>

#include "platform/netapi/NetApi.h"

namespace netapi {
namespace {

std::mutex gMutex;
WkstaUserSource gSource;

std::uint32_t LoggedOnUsers(std::string_view server, std::vector<std::string>* users) {
  if (!IsLocalServer(server)) return kErrorBadNetPath;
  setutxent();
  while (const utmpx* u = getutxent()) {
    if (u->ut_type != USER_PROCESS) continue;
    // A name that fills ut_user has no ending zero, so the length is bounded by the field.
    users->emplace_back(u->ut_user, strnlen(u->ut_user, sizeof u->ut_user));
  }
  endutxent();
  return kNerrSuccess;
}

}  // namespace

std::uint32_t NetWkstaUserEnum(std::string_view server, std::uint32_t level,
                               std::vector<std::string>* users) {
  users->clear();
  if (level != 0) return kErrorInvalidLevel;
  WkstaUserSource source;
  {
    // The source is copied under the lock and called outside it, so it may call SetWkstaUserSource
    // without deadlock.
    std::lock_guard lock(gMutex);
    source = gSource;
  }
  return source ? source(server, users) : LoggedOnUsers(server, users);
}

void SetWkstaUserSource(WkstaUserSource source) {
  std::lock_guard lock(gMutex);
  gSource = std::move(source);
}

}  // namespace netapi
