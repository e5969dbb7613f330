// The agent program: one inventory run of this PC, as its command line asks.

#include <stdlib.h>

#include <QCoreApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "agent/core/Lumitax.h"
#include "agent/state/AgentState.h"
#include "platform/sysinfo/SystemRegistry.h"

namespace {

// A whole number of the environment within bounds; false when unset or not such a number.
bool NumberFromEnvironment(const char* name, long low, long high, long* value) {
  const char* v = secure_getenv(name);
  if (!v || !*v) return false;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < low || n > high) return false;
  *value = n;
  return true;
}

// Settings of tests only: the server service's ports, so that runs side by side never meet,
// and the exchange's waits, so that a test run takes no seconds.
void TestSettingsFromEnvironment(agent::ExchangeSettings& exchange) {
  long n = 0;
  if (NumberFromEnvironment("ZENVOLTA_AGENT_SERVER_PORT", 1, 65535, &n))
    exchange.serverPort = static_cast<std::uint16_t>(n);
  if (NumberFromEnvironment("ZENVOLTA_AGENT_PORT", 1, 65535, &n))
    exchange.agentPort = static_cast<std::uint16_t>(n);
  if (NumberFromEnvironment("ZENVOLTA_AGENT_EXCHANGE_WAIT_MS", 0, 10000, &n)) {
    exchange.attemptWaitMs = static_cast<int>(n);
    exchange.uploadSettleWaitMs = static_cast<int>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the event loop of the socket notifications
  agent::AgentState& state = agent::State();
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string stem = std::filesystem::path(self).stem().string();
  if (!stem.empty()) state.ProgramName = stem;
  TestSettingsFromEnvironment(state.Exchange);
  sysinfo::MountSystemRegistry();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return agent::Main(state, args);
}
