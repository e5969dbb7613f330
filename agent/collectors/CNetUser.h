#pragma once
// One user account as the LAN Manager user calls read it: the level-3 record, the global and
// the local groups. A new object reads the logged-on user of this computer by itself on the NT
// family (this system counts as one); on other platforms it stays empty.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace agent {

struct AgentState;

// An error raised by a class member, with the number, description and source it reports.
struct ClassError : std::runtime_error {
  ClassError(std::uint32_t number, const std::string& description, std::string source)
      : std::runtime_error(description), number(number), source(std::move(source)) {}
  std::uint32_t number;
  std::string source;
};

class CNetUser {
 public:
  // The logged-on user of the local computer, on the NT family.
  CNetUser();
  // As on a platform with that version record's platform identifier.
  explicit CNetUser(std::uint32_t platformId);

  const std::string& UserName() const { return name_; }
  void SetUserName(const std::string& name);  // stores the requested name and refreshes
  const std::string& Server() const { return server_; }
  void SetServer(const std::string& server) { server_ = server; }  // does not refresh

  std::int32_t GroupCount() const { return static_cast<std::int32_t>(groups_.size()); }
  std::string Group(std::int32_t index) const;
  std::int32_t LocalGroupCount() const { return static_cast<std::int32_t>(localGroups_.size()); }
  std::string LocalGroup(std::int32_t index) const;

  // Raises 0x80040001 "Password property is write-only for security." from "CNetUser.Password".
  [[noreturn]] std::string Password() const;
  std::int32_t PasswordAge() const { return passwordAge_; }
  std::int32_t Privilege() const { return priv_; }
  const std::string& HomeDir() const { return homeDir_; }
  const std::string& Comment() const { return comment_; }
  std::int32_t flags() const { return flags_; }
  const std::string& ScriptPath() const { return scriptPath_; }
  std::int32_t AuthFlags() const { return authFlags_; }
  const std::string& FullName() const { return fullName_; }
  const std::string& UserComment() const { return usrComment_; }
  const std::string& Parms() const { return parms_; }
  const std::string& Workstations() const { return workstations_; }
  std::int32_t LastLogon() const { return lastLogon_; }
  std::int32_t LastLogoff() const { return lastLogoff_; }
  double LastLogonDate() const { return NetTimeToVbTime(lastLogon_); }
  double LastLogoffDate() const { return NetTimeToVbTime(lastLogoff_); }
  std::int32_t AcctExpires() const { return acctExpires_; }
  std::int32_t AcctExpiresDate() const;
  std::int32_t MaxStorage() const { return maxStorage_; }
  std::int32_t UnitsPerWeek() const { return unitsPerWeek_; }
  std::uint8_t LogonHours(std::int32_t index) const;
  std::int32_t BadPasswordCount() const { return badPwCount_; }
  std::int32_t NumLogons() const { return numLogons_; }
  const std::string& LogonServer() const { return logonServer_; }
  std::int32_t CountryCode() const { return countryCode_; }
  std::int32_t CodePage() const { return codePage_; }
  std::int32_t UserID() const { return userId_; }
  std::int32_t PrimaryGroupID() const { return primaryGroupId_; }
  const std::string& Profile() const { return profile_; }
  const std::string& HomeDirDrive() const { return homeDirDrive_; }
  bool PasswordExpired() const { return passwordExpired_; }

  // Reads the account of the requested name again; false (every property kept) when the
  // server or the user cannot be read.
  bool Refresh();
  // Seconds since 1970 as a date value, without a time-zone shift.
  static double NetTimeToVbTime(std::int32_t seconds);

 private:
  void ReadGroups(const std::string& server);
  void ReadLocalGroups(const std::string& server);
  static std::string GetLogonUserName();
  static std::string GetLocalComputerName();

  std::string name_;  // the password is never read
  std::int32_t passwordAge_ = 0, priv_ = 0;
  std::string homeDir_, comment_;
  std::int32_t flags_ = 0;
  std::string scriptPath_;
  std::int32_t authFlags_ = 0;
  std::string fullName_, usrComment_, parms_, workstations_;
  std::int32_t lastLogon_ = 0, lastLogoff_ = 0, acctExpires_ = 0, maxStorage_ = 0,
               unitsPerWeek_ = 0;
  std::array<std::uint8_t, 21> logonHours_{};
  std::int32_t badPwCount_ = 0, numLogons_ = 0;
  std::string logonServer_;
  std::int32_t countryCode_ = 0, codePage_ = 0, userId_ = 0, primaryGroupId_ = 0;
  std::string profile_, homeDirDrive_;
  bool passwordExpired_ = false;

  std::string requested_, server_;
  std::vector<std::string> groups_, localGroups_;
  bool isNt_ = false;
};

// The full name of a new account object for the logged-on user (the logon step's NT source).
std::string NetUserFullName(AgentState& state);

}  // namespace agent
