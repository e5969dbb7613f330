/*
 * Loads libldap at run time and turns its C results into owned C++ values. Directory::Open checks
 * the settings, has Api() load the function table, sets the options and binds; a caller gets a
 * Directory only when all of that worked. Search and DefaultNamingContext both go through Read,
 * which copies the entries out and releases the library's memory before it returns. The destructor
 * and Reason use Api() without a check, which holds because they run only after Open has seen it
 * succeed. Search takes a finished filter, so a value placed in one has to go through
 * EscapeFilterValue first.
 */
#include "platform/ldap/Directory.h"

#include <dlfcn.h>
#include <ldap.h>
#include <sasl/sasl.h>
#include <sys/time.h>

#include <cstring>
#include <mutex>

#include "base/text/VbStrings.h"

namespace ldapdir {

namespace {

// Names of one attribute (RFC 4519, RFC 4524): a server answers with the name it prefers.
const std::vector<std::vector<std::string_view>> kAliases = {
    {"street", "streetAddress"},
    {"l", "localityName"},
    {"st", "stateOrProvinceName"},
    {"sn", "surname"},
    {"givenName", "gn"},
    {"mail", "rfc822Mailbox"},
    {"mobile", "mobileTelephoneNumber"},
    {"homePhone", "homeTelephoneNumber"},
    {"cn", "commonName"},
    {"uid", "userid"},
};

// The sizes are compared first because a string_view need not end in a NUL: strncasecmp then reads
// no further than both views reach.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// True for equal names, or when one row of kAliases holds both: "surname" and "SN" match through
// the row of "sn". A name with an option, such as "cn;lang-en", is not the same as "cn".
bool SameAttribute(std::string_view a, std::string_view b) {
  if (SameName(a, b)) return true;
  for (const auto& names : kAliases) {
    bool hasA = false, hasB = false;
    for (std::string_view n : names) {
      hasA = hasA || SameName(n, a);
      hasB = hasB || SameName(n, b);
    }
    // Both have to be found in the same row; hits in two different rows mean two different
    // attributes.
    if (hasA && hasB) return true;
  }
  return false;
}

// The user object's properties and the attributes behind them, as the LDAP provider maps them.
constexpr std::pair<std::string_view, std::string_view> kProperties[] = {
    {"FullName", "displayName"},
    {"FirstName", "givenName"},
    {"LastName", "sn"},
    {"OfficeLocations", "physicalDeliveryOfficeName"},
    {"TelephoneHome", "homePhone"},
    {"TelephoneMobile", "mobile"},
    {"TelephoneNumber", "telephoneNumber"},
    {"FaxNumber", "facsimileTelephoneNumber"},
    {"EmailAddress", "mail"},
    {"HomePage", "wWWHomePage"},
    {"PostalCodes", "postalCode"},
    {"LastLogin", "lastLogon"},
    {"Description", "description"},
    {"Title", "title"},
    {"Department", "department"},
};

// The directory library, loaded at the first connection: a run that never connects (no URI
// set, the usual case) keeps it and its TLS stack out of memory.
struct Calls {
  // decltype takes each signature from the library's own headers, so a call through the table is
  // type-checked like a direct one. A new member also needs its Load line in Api().
  decltype(&::ldap_initialize) initialize;
  decltype(&::ldap_set_option) set_option;
  decltype(&::ldap_sasl_interactive_bind_s) sasl_interactive_bind_s;
  decltype(&::ldap_sasl_bind_s) sasl_bind_s;
  decltype(&::ldap_unbind_ext_s) unbind_ext_s;
  decltype(&::ldap_search_ext_s) search_ext_s;
  decltype(&::ldap_msgfree) msgfree;
  decltype(&::ldap_first_entry) first_entry;
  decltype(&::ldap_next_entry) next_entry;
  decltype(&::ldap_get_dn) get_dn;
  decltype(&::ldap_memfree) memfree;
  decltype(&::ldap_first_attribute) first_attribute;
  decltype(&::ldap_next_attribute) next_attribute;
  decltype(&::ldap_get_values_len) get_values_len;
  decltype(&::ldap_value_free_len) value_free_len;
  decltype(&::ldap_err2string) err2string;
  decltype(&::ldap_bv2escaped_filter_value) bv2escaped_filter_value;
  decltype(&::ber_free) ber_free;
  decltype(&::ber_memfree) ber_memfree;
};

// Stores the symbol's address in *f and tells whether it was found, so that Api() can chain the
// loads with && and stop at the first one missing.
template <typename F>
bool Load(void* lib, const char* name, F* f) {
  *f = reinterpret_cast<F>(dlsym(lib, name));
  return *f != nullptr;
}

// Null when the library cannot be loaded.
const Calls* Api() {
  static Calls calls;
  static const Calls* loaded = nullptr;
  static std::once_flag once;
  // Runs once for the process, also when several threads arrive together. A failure is kept as
  // well: later calls return null without trying again.
  std::call_once(once, [] {
    // RTLD_NOW makes unresolved functions fail here and not in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols out of the lookup of others. The handle stays open
    // because the table points into the library.
    void* lib = dlopen("libldap-2.5.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    // Filled as a local first: the shared table and its pointer are set only when every symbol was
    // found, so no caller meets a null member.
    Calls c{};
    if (Load(lib, "ldap_initialize", &c.initialize) &&
        Load(lib, "ldap_set_option", &c.set_option) &&
        Load(lib, "ldap_sasl_interactive_bind_s", &c.sasl_interactive_bind_s) &&
        Load(lib, "ldap_sasl_bind_s", &c.sasl_bind_s) &&
        Load(lib, "ldap_unbind_ext_s", &c.unbind_ext_s) &&
        Load(lib, "ldap_search_ext_s", &c.search_ext_s) && Load(lib, "ldap_msgfree", &c.msgfree) &&
        Load(lib, "ldap_first_entry", &c.first_entry) &&
        Load(lib, "ldap_next_entry", &c.next_entry) && Load(lib, "ldap_get_dn", &c.get_dn) &&
        Load(lib, "ldap_memfree", &c.memfree) &&
        Load(lib, "ldap_first_attribute", &c.first_attribute) &&
        Load(lib, "ldap_next_attribute", &c.next_attribute) &&
        Load(lib, "ldap_get_values_len", &c.get_values_len) &&
        Load(lib, "ldap_value_free_len", &c.value_free_len) &&
        Load(lib, "ldap_err2string", &c.err2string) &&
        Load(lib, "ldap_bv2escaped_filter_value", &c.bv2escaped_filter_value) &&
        Load(lib, "ber_free", &c.ber_free) && Load(lib, "ber_memfree", &c.ber_memfree)) {
      calls = c;
      loaded = &calls;
    }
  });
  return loaded;
}

// No questions during a SASL bind: every prompt takes its default (GSSAPI asks none).
int NoInteraction(LDAP*, unsigned, void*, void* prompts) {
  // The prompts are an array that ends with the id SASL_CB_LIST_END. Each result points at the
  // prompt's own default or at a literal, so nothing is allocated that somebody would have to
  // free.
  for (auto* p = static_cast<sasl_interact_t*>(prompts); p && p->id != SASL_CB_LIST_END; ++p) {
    const char* answer = p->defresult ? p->defresult : "";
    p->result = answer;
    p->len = static_cast<unsigned>(std::strlen(answer));
  }
  return LDAP_SUCCESS;
}

// Needs a loaded library; Open calls it only after its Api() check, and Read only runs on an
// opened Directory.
std::string Reason(int rc) {
  return Api()->err2string(rc);
}

}  // namespace

// Returns a copy of the first attribute that matches, in the order the server sent them. Asking
// for "street" finds an attribute returned as "streetAddress".
std::vector<std::string> Entry::Values(std::string_view name) const {
  for (const auto& [attribute, values] : attributes)
    if (SameAttribute(attribute, name)) return values;
  return {};
}

// Takes over the handle: from here on the destructor releases it.
Directory::Directory(LDAP* ld, DirectorySettings settings)
    : ld_(ld), settings_(std::move(settings)) {}

// Unbinding also frees the handle, and is right for one whose bind failed or was never tried. The
// deleted copy operations keep it from happening twice.
Directory::~Directory() {
  Api()->unbind_ext_s(ld_, nullptr, nullptr);
}

std::unique_ptr<Directory> Directory::Open(const DirectorySettings& settings, std::string* error) {
  if (settings.uri.empty()) {
    *error = "no directory URI";
    return nullptr;
  }
  if (!Api()) {
    *error = "the directory library cannot be loaded";
    return nullptr;
  }
  LDAP* ld = nullptr;
  // This only prepares the handle; the connection is made by the first operation, the bind below.
  // The options set in between therefore already apply to connecting.
  int rc = Api()->initialize(&ld, settings.uri.c_str());
  if (rc != LDAP_SUCCESS || !ld) {
    *error = Reason(rc);
    return nullptr;
  }
  // Owned at once, so that a failed bind below releases the handle by just returning. The
  // constructor is private, which rules out make_unique.
  std::unique_ptr<Directory> dir(new Directory(ld, settings));
  const int version = LDAP_VERSION3;
  // SASL binds exist only in version 3 of the protocol, so this has to come before the bind.
  Api()->set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  // Referrals lead to other servers that the settings did not name.
  Api()->set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  struct timeval network {
    settings.networkTimeoutSeconds, 0
  };
  // Limits the wait for the connection itself, while LDAP_OPT_TIMEOUT below limits the wait for
  // the answer of a synchronous call such as the bind.
  Api()->set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &network);
  struct timeval operation {
    settings.timeoutSeconds, 0
  };
  Api()->set_option(ld, LDAP_OPT_TIMEOUT, &operation);
  // Compared in upper case, so "gssapi" in the file works too. Another mechanism, or none, takes
  // the anonymous branch.
  if (text::UCase(settings.saslMech) == "GSSAPI") {
    // No name and no credentials are passed: GSSAPI takes the identity from the user's Kerberos
    // ticket.
    rc = Api()->sasl_interactive_bind_s(ld, nullptr, "GSSAPI", nullptr, nullptr, LDAP_SASL_QUIET,
                                        NoInteraction, nullptr);
  } else {
    // A simple bind with no name and a zero-length credential is LDAP's anonymous bind.
    struct berval anonymous {
      0, nullptr
    };
    rc = Api()->sasl_bind_s(ld, nullptr, LDAP_SASL_SIMPLE, &anonymous, nullptr, nullptr, nullptr);
  }
  if (rc != LDAP_SUCCESS) {
    *error = Reason(rc);
    return nullptr;
  }
  return dir;
}

// Falls back step by step, so a failed read of the rootDSE is not final: Read has then set *error
// although the settings' BASE is returned. Judge the outcome by the returned text, not by *error.
std::string Directory::DefaultNamingContext(std::string* error) {
  std::vector<Entry> root;
  // The rootDSE is the entry with the empty name, read with base scope. Both attributes are asked
  // for by name because servers return operational attributes such as namingContexts only on
  // request.
  if (Read("", LDAP_SCOPE_BASE, "(objectClass=*)", {"defaultNamingContext", "namingContexts"}, 1,
           &root, error) &&
      !root.empty()) {
    for (const char* name : {"defaultNamingContext", "namingContexts"}) {
      const std::vector<std::string> values = root.front().Values(name);
      if (!values.empty() && !values.front().empty()) return values.front();
    }
  }
  return settings_.base;
}

// The filter goes to the server as given. True does not mean complete: when *entries holds
// sizeLimit entries, there may be more.
bool Directory::Search(const std::string& base, const std::string& filter,
                       const std::vector<std::string>& attributes, int sizeLimit,
                       std::vector<Entry>* entries, std::string* error) {
  return Read(base, LDAP_SCOPE_SUBTREE, filter, attributes, sizeLimit, entries, error);
}

bool Directory::Read(const std::string& base, int scope, const std::string& filter,
                     const std::vector<std::string>& attributes, int sizeLimit,
                     std::vector<Entry>* entries, std::string* error) {
  // Cleared before anything can fail, so a failed search never leaves the entries of an earlier
  // one behind.
  entries->clear();
  // The pointers borrow from attributes, which outlives the call, and the library expects a null
  // at the end. With no attributes the list is just that null, which asks for all user attributes.
  std::vector<char*> names;
  for (const std::string& a : attributes) names.push_back(const_cast<char*>(a.c_str()));
  names.push_back(nullptr);
  struct timeval limit {
    settings_.timeoutSeconds, 0
  };
  LDAPMessage* result = nullptr;
  const int rc = Api()->search_ext_s(ld_, base.c_str(), scope, filter.c_str(), names.data(), 0,
                                     nullptr, nullptr, &limit, sizeLimit, &result);
  // Reaching the size limit is an error code to the library, but the entries sent until then are
  // in result and are kept.
  if (rc != LDAP_SUCCESS && rc != LDAP_SIZELIMIT_EXCEEDED) {
    *error = Reason(rc);
    if (result) Api()->msgfree(result);
    return false;
  }
  // The entries live inside result and are not freed one by one; the single msgfree after the loop
  // releases them together.
  for (LDAPMessage* e = Api()->first_entry(ld_, result); e; e = Api()->next_entry(ld_, e)) {
    Entry entry;
    if (char* dn = Api()->get_dn(ld_, e)) {
      entry.dn = dn;
      Api()->memfree(dn);
    }
    BerElement* ber = nullptr;
    for (char* a = Api()->first_attribute(ld_, e, &ber); a;
         a = Api()->next_attribute(ld_, e, ber)) {
      std::vector<std::string> values;
      // The length comes with each value, so binary values with zero bytes inside are copied
      // whole. An attribute without values is still recorded, with an empty list.
      if (struct berval** vals = Api()->get_values_len(ld_, e, a)) {
        for (int i = 0; vals[i]; ++i) values.emplace_back(vals[i]->bv_val, vals[i]->bv_len);
        Api()->value_free_len(vals);
      }
      entry.attributes.emplace_back(a, std::move(values));
      // Each name is allocated by the library; it is freed only now because get_values_len and the
      // copy above still needed it.
      Api()->memfree(a);
    }
    // The 0 keeps the buffer, which belongs to the message and goes with it.
    if (ber) Api()->ber_free(ber, 0);
    entries->push_back(std::move(entry));
  }
  Api()->msgfree(result);
  return true;
}

// Needs the library but no open Directory, so it may be the call that loads it. Each special
// character becomes a backslash and its two hex digits: "*" turns into a backslash followed by 2A.
std::string EscapeFilterValue(std::string_view value) {
  struct berval in {
    value.size(), const_cast<char*>(value.data())
  };
  struct berval out {
    0, nullptr
  };
  // Only when memory runs out; an empty value then makes the filter invalid and matches nothing.
  if (!Api() || Api()->bv2escaped_filter_value(&in, &out) != 0 || !out.bv_val) return {};
  std::string escaped(out.bv_val, out.bv_len);
  // The library allocated this text, so its own function has to free it, after the copy.
  Api()->ber_memfree(out.bv_val);
  return escaped;
}

// The property is matched without regard to case: "firstname" gives "givenName". Other names come
// back as typed, so attribute names can be passed through here too.
std::string PropertyAttribute(std::string_view property) {
  for (const auto& [name, attribute] : kProperties)
    if (SameName(name, property)) return std::string(attribute);
  return std::string(property);
}

}  // namespace ldapdir
