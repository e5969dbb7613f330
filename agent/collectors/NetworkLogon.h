#pragma once
// The network logon, MAC and user steps of the collector run: the NetWare connection's login
// name and node address, the network logon name, the full-name and directory sources, the MAC
// address of a NetBIOS adapter and the name of the user logged on.

#include <functional>
#include <string>

#include "agent/state/AgentState.h"

namespace agent {

// Step with text 110: the NetWare connection, when NetworkOS is "NW".
void NetWareLogonStep(AgentState& state);
// Step with text 111: the MAC address and the user's names.
void MacUserStep(AgentState& state);

// The name of the user logged on, as a 25-character buffer holds it: "" for a name of 25
// characters or more, or when there is none.
std::string Get_User_Name();

// Rewrites one character per byte as the MAC text: two upper-case hex digits per byte,
// joined by ":". An empty text stays empty.
void MacToText(std::string& text);

// Where the user's full name and directory attributes come from. Each source is empty until
// the part that provides it installs itself; an empty source gives "".
struct UserInfoSources {
  // Sets Info slot 38 from the NetWare directory and returns the UserInfo text.
  std::function<std::string(AgentState&)> GetNetWareUserInfo;
  // The FullName of a new user account object for the logged-on user.
  std::function<std::string(AgentState&)> NetUserFullName;
  // The companion program's full name (Windows 95 and 98).
  std::function<std::string(AgentState&)> GetNtFullName;
  // Sets Info slot 38 from the directory's user object and returns the UserInfo text.
  std::function<std::string(AgentState&)> GetDirectoryUserInfo;
};
UserInfoSources& UserSources();

}  // namespace agent
