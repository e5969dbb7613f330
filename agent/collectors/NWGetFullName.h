#pragma once
// Who the logged-on user is beyond the logon name: on a NetWare network the user's own object
// in the directory (full name and contact attributes), for a Windows logon the full name that
// the companion program Sovrak reports.

#include <cstdint>
#include <string>

#include "agent/state/AgentState.h"

namespace agent {

// The companion program in the agent's folder that reports the user's full name.
constexpr const char* kSovrakProgram = "sovrak";

// Every value of the attribute of the user's own directory object, each preceded by ",", the
// text of each from the 1-based start position up to its first NUL; empty when the attribute
// has no value or the directory cannot be read. A start of 0 becomes 1, in start too.
std::string ReadNdsAttribute(const std::string& attributeName, std::int16_t& start);

// Sets Info slot 38 to the user's "Full Name" (its values joined by ",") and returns the
// UserInfo text of the 14 attributes after it, each ";caption|" and its values.
std::string GetNetWareUserInfo(AgentState& state);

// The full name (key FullName of section Sovrak) that Sovrak writes into the file it is given,
// empty when none; it may run for 30 seconds.
std::string GetNtFullName(AgentState& state);

}  // namespace agent
