#include "snmpbrowser/SnmpSettings.h"

#include <cstdlib>
#include <string>

namespace snmpbrowser {
namespace {

long EnvNumber(const char* name, long fallback, long low, long high) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return (*end || n < low || n > high) ? fallback : n;
}

// A control library has its own copy of these settings: tests reach it through the
// environment.
SnmpSettings FromEnvironment() {
  SnmpSettings s;
  s.agentPort = static_cast<std::uint16_t>(EnvNumber(kAgentPortVariable, s.agentPort, 1, 65535));
  s.defaultWait =
      std::chrono::milliseconds(EnvNumber(kDefaultWaitVariable, s.defaultWait.count(), 1, 60000));
  return s;
}

SnmpSettings& Current() {
  static SnmpSettings settings = FromEnvironment();
  return settings;
}

}  // namespace

const SnmpSettings& GetSnmpSettings() {
  return Current();
}
void SetSnmpSettings(const SnmpSettings& settings) {
  Current() = settings;
}

}  // namespace snmpbrowser
