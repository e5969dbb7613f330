#pragma once
// A connection to the directory that ldap.conf names, over libldap, standing where the
// platform's directory objects stood: the rootDSE's naming context, subtree searches, filter
// values escaped by RFC 4515 and the user object's properties by their LDAP attributes.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ldap/DirectorySettings.h"

typedef struct ldap LDAP;

namespace ldapdir {

// One entry of a search: its name and its attributes as the server returned them.
struct Entry {
  std::string dn;
  std::vector<std::pair<std::string, std::vector<std::string>>> attributes;

  // The values of an attribute, found by its name or one of its standard aliases ("street" and
  // "streetAddress") without regard to case; none when the entry lacks it.
  std::vector<std::string> Values(std::string_view name) const;
};

class Directory {
 public:
  // Connects to the settings' URI and binds (SASL GSSAPI when SASL_MECH says so, else
  // anonymously), within the settings' timeouts. Null when there is no URI or the directory
  // cannot be reached or bound; *error says why.
  static std::unique_ptr<Directory> Open(const DirectorySettings& settings, std::string* error);
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // The rootDSE's defaultNamingContext, else its first namingContexts, else the settings'
  // BASE; empty when none is known.
  std::string DefaultNamingContext(std::string* error);

  // A subtree search below base for at most sizeLimit entries (0: the server's limit). False
  // when the search fails; a size limit reached still gives the entries read.
  bool Search(const std::string& base, const std::string& filter,
              const std::vector<std::string>& attributes, int sizeLimit,
              std::vector<Entry>* entries, std::string* error);

 private:
  Directory(LDAP* ld, DirectorySettings settings);
  bool Read(const std::string& base, int scope, const std::string& filter,
            const std::vector<std::string>& attributes, int sizeLimit, std::vector<Entry>* entries,
            std::string* error);

  LDAP* ld_;
  DirectorySettings settings_;
};

// The value as an assertion value of a filter (RFC 4515): "*", "(", ")", backslash and NUL escaped;
// empty only when memory runs out.
std::string EscapeFilterValue(std::string_view value);

// The LDAP attribute that the directory's user object reads for one of its properties
// (FullName displayName, FirstName givenName, ...); a name that is no such property is itself.
std::string PropertyAttribute(std::string_view property);

}  // namespace ldapdir
