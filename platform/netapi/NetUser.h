#pragma once
// The LAN Manager user calls for this computer, over the name service (NSS): the account of
// getpwnam_r, password dates from getspnam_r when the shadow database is readable, the last
// logon from lastlog. The password itself is never read into the record.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netapi/NetApi.h"

namespace netapi {

constexpr std::uint32_t kTimeqForever = 0xFFFFFFFFu;  // an account that never expires

// A level-3 user record; texts are UTF-8, times seconds since 1970.
struct UserInfo3 {
  std::string name;
  std::string password;  // always empty
  std::uint32_t passwordAge = 0;
  std::uint32_t priv = 0;
  std::string homeDir;
  std::string comment;
  std::uint32_t flags = 0;
  std::string scriptPath;
  std::uint32_t authFlags = 0;
  std::string fullName;  // the first field of the GECOS text
  std::string usrComment;
  std::string parms;
  std::string workstations;
  std::uint32_t lastLogon = 0;
  std::uint32_t lastLogoff = 0;
  std::uint32_t acctExpires = kTimeqForever;
  std::uint32_t maxStorage = 0;
  std::uint32_t unitsPerWeek = 0;
  std::vector<std::uint8_t> logonHours;  // none: no bitmap
  std::uint32_t badPwCount = 0;
  std::uint32_t numLogons = 0;
  std::string logonServer;
  std::uint32_t countryCode = 0;
  std::uint32_t codePage = 0;
  std::uint32_t userId = 0;          // the user id
  std::uint32_t primaryGroupId = 0;  // the primary group id
  std::string profile;
  std::string homeDirDrive;
  std::uint32_t passwordExpired = 0;
};

// Level 3 only (else 124). 0 with the record; 2221 for an unknown user; 53 for another server.
[[nodiscard]] std::uint32_t NetUserGetInfo(std::string_view server, std::string_view user,
                                           std::uint32_t level, UserInfo3* info);

// Level 0 only. The user's global groups: the groups of the user (getgrouplist, the primary
// group included) that etc/group below the system root does not list, in that order.
[[nodiscard]] std::uint32_t NetUserGetGroups(std::string_view server, std::string_view user,
                                             std::uint32_t level, std::vector<std::string>* groups);

// Level 0 only. The user's local groups: those of the user's groups that etc/group lists.
[[nodiscard]] std::uint32_t NetUserGetLocalGroups(std::string_view server, std::string_view user,
                                                  std::uint32_t level, std::uint32_t flags,
                                                  std::vector<std::string>* groups);

}  // namespace netapi
