#pragma once
// The logged-on user's account in the domain's directory (the LDAP directory that ldap.conf
// names): the full name into Info slot 38 and the contact details as a UserInfo text.

#include <string>

#include "agent/state/AgentState.h"

namespace agent {

// The account name of a name-service user name, without "DOMAIN\" before it or "@realm" after.
std::string DirectoryAccountName(const std::string& userName);

// The UserInfo text of the logged-on user's account: 19 entries ";caption|value", an entry
// left out when its attribute has more than one value; empty (and slot 38 untouched) when there
// is no directory or no account of that name. Slot 38 becomes the account's display name.
std::string GetDirectoryUserInfo(AgentState& state);

// The same for the account of that name; the name is only ever a value of the search filter.
std::string DirectoryUserInfo(AgentState& state, const std::string& accountName);

}  // namespace agent
