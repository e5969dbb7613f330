/*
 * Looks up one person account in the LDAP directory and turns its attributes into the agent's
 * ";caption|value" text. GetDirectoryUserInfo reduces the logged-on name to an account name and
 * hands it to DirectoryUserInfo, which opens the directory, finds the naming context, searches
 * once and formats the first entry. Every failure before the formatting gives an empty text and
 * leaves the state alone.
 */
#include "agent/collectors/ADUserInfo.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "platform/ldap/Directory.h"
#include "platform/sysinfo/SystemFacts.h"

namespace agent {

namespace {

struct Detail {
  const char* caption;
  const char* name;  // a property of the user object, or an attribute read through Get
};

// The order here is the order of the entries in the result; the search also asks for each name
// listed, so a new row needs no other change.
constexpr Detail kDetails[] = {
    {"First Name", "FirstName"},
    {"Last Name", "LastName"},
    {"Description", "Description"},
    {"Title", "Title"},
    {"Office", "OfficeLocations"},
    {"Department", "Department"},
    {"Company", "Company"},
    {"Phone Number", "TelephoneNumber"},
    {"Telephone Home", "TelephoneHome"},
    {"Telephone Mobile", "TelephoneMobile"},
    {"Fax Number", "FaxNumber"},
    {"Email Address", "EmailAddress"},
    {"Web Page", "HomePage"},
    {"Street", "streetAddress"},
    {"P.O. Box", "postOfficeBox"},
    {"City", "l"},
    {"State/Province", "st"},
    {"ZIP/Postal Code", "PostalCodes"},
    {"Last Login", "LastLogin"},
};

constexpr long long kFileTimeTicksPerSecond = 10000000;
constexpr long long kFileTimeToUnixSeconds = 11644473600;  // 1601-01-01 to 1970-01-01

// A FILETIME count as the general date text of local time; nothing when it is not one.
std::optional<std::string> FileTimeText(const std::string& value) {
  errno = 0;
  char* end = nullptr;
  const long long ticks = std::strtoll(value.c_str(), &end, 10);
  // strtoll is at the end at once for an empty text, so that case needs its own test; trailing
  // characters, overflow and negative counts are refused too.
  if (value.empty() || *end != '\0' || errno != 0 || ticks < 0) return std::nullopt;
  // Example: 116444736000000000 ticks are 11644473600 seconds since 1601 and so Unix time 0; parts
  // of a second are dropped.
  const std::time_t seconds =
      static_cast<std::time_t>(ticks / kFileTimeTicksPerSecond - kFileTimeToUnixSeconds);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::nullopt;
  text::VbDate date = 0;
  const text::DateParts parts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour,        local.tm_min,     local.tm_sec};
  if (!text::DateFromParts(parts, &date)) return std::nullopt;
  return text::FormatDate(date, text::DateForm::kGeneralDate,
                          strings::CurrentLocale(strings::kAgent));
}

// The text of one property: empty when missing, nothing when it has several values.
std::optional<std::string> ValueText(const ldapdir::Entry& user, const std::string& name) {
  const std::vector<std::string> values = user.Values(ldapdir::PropertyAttribute(name));
  if (values.size() > 1) return std::nullopt;
  // A missing attribute keeps its entry, with nothing after the bar; this also spares LastLogin
  // the parse, which would drop the entry.
  if (values.empty()) return std::string();
  if (name == "LastLogin") return FileTimeText(values.front());
  return values.front();
}

}  // namespace

std::string DirectoryAccountName(const std::string& userName) {
  // "DOM\anna@corp" becomes "anna@corp" here and "anna" below; a name with neither mark passes
  // unchanged.
  std::string name = userName.substr(userName.find('\\') + 1);  // npos + 1 is 0
  return name.substr(0, name.find('@'));
}

std::string GetDirectoryUserInfo(AgentState& state) {
  return DirectoryUserInfo(state, DirectoryAccountName(sysinfo::UserName()));
}

std::string DirectoryUserInfo(AgentState& state, const std::string& accountName) {
  std::string error;
  const auto dir = ldapdir::Directory::Open(ldapdir::ReadDirectorySettings(), &error);
  if (!dir || accountName.empty()) return {};
  const std::string base = dir->DefaultNamingContext(&error);
  if (base.empty()) return {};
  // Escaping keeps characters such as * or parentheses in the name from changing the filter.
  const std::string filter = "(&(objectCategory=person)(objectClass=user)(sAMAccountName=" +
                             ldapdir::EscapeFilterValue(accountName) + "))";
  std::vector<std::string> attributes = {ldapdir::PropertyAttribute("FullName")};
  for (const Detail& d : kDetails) attributes.push_back(ldapdir::PropertyAttribute(d.name));
  std::vector<ldapdir::Entry> found;
  if (!dir->Search(base, filter, attributes, 1, &found, &error) || found.empty()) return {};

  const ldapdir::Entry& user = found.front();
  // An account without the attribute sets the slot to an empty text; only several values leave it
  // as it was.
  if (const auto fullName = ValueText(user, "FullName")) state.Info[38] = dat::Variant(*fullName);
  std::string result;
  for (const Detail& d : kDetails)
    if (const auto value = ValueText(user, d.name))
      result += ";" + std::string(d.caption) + "|" + *value;
  return result;
}

}  // namespace agent
