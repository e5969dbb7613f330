#pragma once
// Where the directory is and how to bind to it, from ldap.conf: the file LDAPCONF names, else
// /etc/ldap/ldap.conf. No password is ever read or kept: the bind uses the user's Kerberos
// ticket (SASL GSSAPI) when the file asks for it, else it is anonymous.

#include <string>

namespace ldapdir {

struct DirectorySettings {
  std::string uri;       // URI: one or more LDAP URIs, blank separated; empty: no directory
  std::string base;      // BASE
  std::string saslMech;  // SASL_MECH
  int networkTimeoutSeconds = 5;  // NETWORK_TIMEOUT
  int timeoutSeconds = 5;         // TIMEOUT, for each operation
};

// The settings of the file; the defaults when it is missing. A file that is there but cannot
// be read whole (not a regular file, larger than any settings file, a read error) gives the
// defaults too, and says why in *error when asked; *error is empty otherwise.
DirectorySettings ReadDirectorySettings(std::string* error = nullptr);

// Reads the settings of one ldap.conf text: keywords without case, the value the rest of the
// line, comments from "#" at a line's start.
DirectorySettings ParseDirectorySettings(const std::string& text);

}  // namespace ldapdir
