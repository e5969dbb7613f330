#pragma once
// Runs a body in a child process inside a private mount namespace where the test users' shadow
// file (support/nss/users.shadow) and the name-service passwd file lie over /etc/shadow and
// /etc/passwd, so that getspnam_r and chage read them. Needs root.

#include <sched.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/MountNamespace.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

// The text the body returned, or nothing when the namespace could not be made.
inline std::optional<std::string> InShadowNamespace(const std::function<std::string()>& body) {
  const char* passwd = std::getenv("NSS_WRAPPER_PASSWD");
  if (geteuid() != 0 || !passwd) return std::nullopt;
  const std::filesystem::path shadow = SourceDir() / "tests/support/nss/users.shadow";
  return InMountNamespace([&]() -> std::optional<std::string> {
    if (mount(shadow.c_str(), "/etc/shadow", nullptr, MS_BIND, nullptr) != 0 ||
        mount(passwd, "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
      return std::nullopt;
    return body();
  });
}

// A date of a chage -l report line ("Last password change : Oct 04, 2024") as days since
// 1970; -1 for "never", -2 when the line is missing.
inline long ChageDay(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return -2;
  std::string value = report.substr(report.find(':', at) + 1);
  value = value.substr(value.find_first_not_of(' '));
  value = value.substr(0, value.find('\n'));
  std::tm tm{};
  if (!strptime(value.c_str(), "%b %d, %Y", &tm)) return -1;
  return static_cast<long>(timegm(&tm) / 86400);
}

inline std::string ChageReport(const std::string& user) {
  return RunCommand("LANG=C LC_ALL=C chage -l " + user + " 2>&1");
}

}  // namespace testsupport
