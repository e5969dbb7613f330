#pragma once
// The texts the scripting interface parses: the WQL the callers send (SELECT * FROM class,
// optionally WHERE property = 'literal'), object paths and "winmgmts:" monikers. Literals use
// the escapes of WQL strings: a backslash before a backslash or a quote.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/wmi/HResult.h"

namespace wmi {

// Names of classes, properties and namespaces compare without regard to case.
bool SameName(std::string_view a, std::string_view b);

struct Query {
  std::string className;
  std::string whereProperty;  // empty: no condition
  std::string whereValue;     // the literal, escapes resolved
};
// kOk, or kInvalidQuery for anything outside the subset.
HResult ParseQuery(std::string_view wql, Query* query);

// 'text' with each backslash and single quote preceded by a backslash.
std::string QuoteLiteral(std::string_view text);
// "text" with each backslash and double quote preceded by a backslash, as in object paths.
std::string QuotePathValue(std::string_view text);

struct ObjectPath {
  std::string server;     // empty: the connection's
  std::string nameSpace;  // empty: the connection's
  std::string className;
  std::vector<std::pair<std::string, std::string>> keys;  // name (empty for a lone key), value
  bool singleton = false;                                 // Class=@
};
// kOk or kInvalidSyntax.
HResult ParsePath(std::string_view text, ObjectPath* path);

struct Moniker {
  std::string host;        // empty: this machine
  std::string nameSpace;   // empty: the default namespace
  std::string objectPath;  // after ":"; empty: the services object itself
};
// "winmgmts:" (any case), optionally a "{...}!" security part, then \\host, \namespace and
// :path, each optional. kOk or kInvalidSyntax.
HResult ParseMoniker(std::string_view text, Moniker* moniker);

// The namespace the scripting interface takes when none is named.
inline constexpr const char* kDefaultNamespace = "root\\cimv2";

}  // namespace wmi
