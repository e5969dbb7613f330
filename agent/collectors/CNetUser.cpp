/*
 * Reads one account through the LAN Manager user calls and keeps a copy that the getters serve
 * without further calls. Construction on a supported platform sets the server, then SetUserName
 * stores the requested name and calls Refresh, which reads the level-3 record and, once that
 * succeeded, both group lists. What cannot be read leaves the earlier values in place.
 */
#include "agent/collectors/CNetUser.h"

#include <algorithm>
#include <cmath>

#include "agent/collectors/LumitaxProcedures.h"
#include "platform/netapi/NetUser.h"
#include "platform/sysinfo/SystemFacts.h"

namespace agent {

namespace {

constexpr std::uint32_t kVerPlatformWin32Nt = 2;
constexpr std::uint32_t kPasswordWriteOnly = 0x80040001u;
constexpr std::size_t kUserNameChars = 257;     // the longest user name and its NUL
constexpr std::size_t kComputerNameChars = 16;  // the longest computer name and its NUL

// Keeps the bits and changes only how they are read, so 0xFFFFFFFF comes out as -1.
std::int32_t Signed(std::uint32_t v) {
  return static_cast<std::int32_t>(v);
}

// The server argument of the calls: none for the local computer, else with its "\\".
std::string ServerArgument(const std::string& server) {
  if (server.empty()) return {};
  // "PC1" becomes "\\PC1", and a name that already starts so is not given the marks twice.
  return server.rfind("\\\\", 0) == 0 ? server : "\\\\" + server;
}

std::uint32_t CurrentPlatform() {
  return static_cast<std::uint32_t>(GetWindowsVersion().platformId);
}

}  // namespace

CNetUser::CNetUser() : CNetUser(CurrentPlatform()) {}

CNetUser::CNetUser(std::uint32_t platformId) {
  if (platformId != kVerPlatformWin32Nt && platformId != sysinfo::kVerPlatformLinux) return;
  isNt_ = true;
  // The server comes first, because SetUserName refreshes at once and Refresh uses server_.
  server_ = GetLocalComputerName();
  SetUserName(GetLogonUserName());
}

void CNetUser::SetUserName(const std::string& name) {
  requested_ = name;
  Refresh();
}

std::string CNetUser::Group(std::int32_t index) const {
  if (index < 0 || index >= GroupCount()) return {};
  return groups_[static_cast<std::size_t>(index)];
}

std::string CNetUser::LocalGroup(std::int32_t index) const {
  if (index < 0 || index >= LocalGroupCount()) return {};
  return localGroups_[static_cast<std::size_t>(index)];
}

std::string CNetUser::Password() const {
  throw ClassError(kPasswordWriteOnly, "Password property is write-only for security.",
                   "CNetUser.Password");
}

std::int32_t CNetUser::AcctExpiresDate() const {
  // Rounds to a whole day, halves to the even one in the default rounding mode: 25569.5 and
  // 25570.5 both give 25570.
  return static_cast<std::int32_t>(std::nearbyint(NetTimeToVbTime(acctExpires_)));
}

std::uint8_t CNetUser::LogonHours(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(logonHours_.size())) return 0;
  return logonHours_[static_cast<std::size_t>(index)];
}

double CNetUser::NetTimeToVbTime(std::int32_t seconds) {
  // 25569 is the day number of 1970-01-01 counted from 1899-12-30; 43200 seconds give 25569.5,
  // noon of that day.
  return static_cast<double>(seconds) / 86400.0 + 25569.0;
}

bool CNetUser::Refresh() {
  const std::string server = ServerArgument(server_);
  netapi::UserInfo3 info;
  const bool ok = netapi::NetUserGetInfo(server, requested_, 3, &info) == netapi::kNerrSuccess;
  if (ok) {
    name_ = info.name;
    passwordAge_ = Signed(info.passwordAge);
    priv_ = Signed(info.priv);
    homeDir_ = info.homeDir;
    comment_ = info.comment;
    flags_ = Signed(info.flags);
    scriptPath_ = info.scriptPath;
    authFlags_ = Signed(info.authFlags);
    fullName_ = info.fullName;
    usrComment_ = info.usrComment;
    parms_ = info.parms;
    workstations_ = info.workstations;
    lastLogon_ = Signed(info.lastLogon);
    lastLogoff_ = Signed(info.lastLogoff);
    acctExpires_ = Signed(info.acctExpires);
    maxStorage_ = Signed(info.maxStorage);
    unitsPerWeek_ = Signed(info.unitsPerWeek);
    // The 21 bytes hold one bit for each of the week's 168 hours; a shorter field is not copied,
    // so the earlier hours stay.
    if (info.logonHours.size() >= logonHours_.size())
      std::copy_n(info.logonHours.begin(), logonHours_.size(), logonHours_.begin());
    badPwCount_ = Signed(info.badPwCount);
    numLogons_ = Signed(info.numLogons);
    logonServer_ = info.logonServer;
    countryCode_ = Signed(info.countryCode);
    codePage_ = Signed(info.codePage);
    userId_ = Signed(info.userId);
    primaryGroupId_ = Signed(info.primaryGroupId);
    profile_ = info.profile;
    homeDirDrive_ = info.homeDirDrive;
    passwordExpired_ = info.passwordExpired != 0;
    // The group calls do not affect the result: true means only that the record was read.
    ReadGroups(server);
    ReadLocalGroups(server);
  }
  return ok;
}

void CNetUser::ReadGroups(const std::string& server) {
  std::vector<std::string> names;
  if (netapi::NetUserGetGroups(server, requested_, 0, &names) == netapi::kNerrSuccess)
    groups_ = std::move(names);
}

void CNetUser::ReadLocalGroups(const std::string& server) {
  std::vector<std::string> names;
  if (netapi::NetUserGetLocalGroups(server, requested_, 0, 0, &names) == netapi::kNerrSuccess)
    localGroups_ = std::move(names);
}

std::string CNetUser::GetLogonUserName() {
  const std::string name = sysinfo::UserName();
  // The limit counts the NUL, so 256 bytes still pass and 257 give an empty name.
  return name.size() < kUserNameChars ? name : std::string();
}

std::string CNetUser::GetLocalComputerName() {
  const std::string name = sysinfo::HostName();
  return name.size() < kComputerNameChars ? name : std::string();
}

std::string NetUserFullName(AgentState&) {
  // The text is copied into the return value before the temporary object, which owns it, is
  // destroyed.
  return CNetUser().FullName();
}

}  // namespace agent
