/*
 * Finds the ldap.conf to use, reads it whole and turns its lines into a DirectorySettings.
 * ReadDirectorySettings picks the path and sorts out file errors, then hands the text to
 * ParseDirectorySettings, which touches no file. Settings that are absent or unusable keep the
 * struct's defaults.
 */
#include "platform/ldap/DirectorySettings.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/text/Ascii.h"
#include "base/text/VbStrings.h"
#include "platform/fs/Files.h"

namespace ldapdir {

namespace {

constexpr std::size_t kFileLimit = 1 << 16;

// A timeout setting: whole seconds above 0, else the default stays.
void SetSeconds(const std::string& value, int* seconds) {
  // Digits at the start are enough: "20s" gives 20. Values from 3600 up are ignored like 0 and
  // negative ones, which also covers numbers too large for a long.
  char* end = nullptr;
  const long v = std::strtol(value.c_str(), &end, 10);
  if (end != value.c_str() && v > 0 && v < 3600) *seconds = static_cast<int>(v);
}

// The carriage return is in the set so that files with CRLF line ends give clean values.
std::string TrimBlanks(const std::string& s) {
  return std::string(text::TrimSet(s, " \t\r"));
}

}  // namespace

DirectorySettings ParseDirectorySettings(const std::string& text) {
  DirectorySettings s;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = TrimBlanks(line);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t gap = line.find_first_of(" \t");
    // A keyword without a value is skipped and does not clear an earlier setting.
    if (gap == std::string::npos) continue;
    // For "Timeout  20" the gap is at 7: the key becomes "TIMEOUT" and the value "20". Unknown
    // keywords fall through the chain, and of repeated ones the last usable line wins.
    const std::string key = text::UCase(line.substr(0, gap));
    const std::string value = TrimBlanks(line.substr(gap));
    if (key == "URI")
      s.uri = value;
    else if (key == "BASE")
      s.base = value;
    else if (key == "SASL_MECH")
      s.saslMech = value;
    else if (key == "NETWORK_TIMEOUT")
      SetSeconds(value, &s.networkTimeoutSeconds);
    else if (key == "TIMEOUT")
      SetSeconds(value, &s.timeoutSeconds);
  }
  return s;
}

DirectorySettings ReadDirectorySettings(std::string* error) {
  if (error) error->clear();
  const char* named = secure_getenv("LDAPCONF");
  // An empty LDAPCONF counts as unset; secure_getenv also hides the variable from a program that
  // runs with raised privileges.
  const std::string path = named && *named ? named : "/etc/ldap/ldap.conf";
  std::string text;
  if (!fsys::ReadRegularFile(path, kFileLimit, &text)) {
    // errno has to be read before another call can change it. A missing file is a normal case and
    // leaves *error empty.
    if (errno != ENOENT && error) *error = path + ": " + std::strerror(errno);
    return {};
  }
  return ParseDirectorySettings(text);
}

}  // namespace ldapdir
