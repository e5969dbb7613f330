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

// The server service's ports can be moved by tests only, so that runs side by side never meet.
void PortFromEnvironment(const char* name, std::uint16_t* port) {
  const char* v = secure_getenv(name);
  if (!v || !*v) return;
  char* end = nullptr;
  const long p = std::strtol(v, &end, 10);
  if (*end == '\0' && p > 0 && p < 65536) *port = static_cast<std::uint16_t>(p);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the event loop of the socket notifications
  agent::AgentState& state = agent::State();
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string stem = std::filesystem::path(self).stem().string();
  if (!stem.empty()) state.ProgramName = stem;
  PortFromEnvironment("ZENVOLTA_AGENT_SERVER_PORT", &state.Exchange.serverPort);
  PortFromEnvironment("ZENVOLTA_AGENT_PORT", &state.Exchange.agentPort);
  sysinfo::MountSystemRegistry();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return agent::Main(state, args);
}
