// The agent program: one inventory run of this PC, as its command line asks.

#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "agent/core/Lumitax.h"
#include "common/ui/QtTranslations.h"
#include "agent/forms/AgentWindows.h"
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
  // Windows where a display is named; a display that cannot be reached leaves the run
  // window-less, as one without a display.
  const bool display = agent::HasDisplay();
  const bool chosenPlatform = std::getenv("QT_QPA_PLATFORM") != nullptr;
  if (display && !chosenPlatform) setenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen", 1);
  std::unique_ptr<QCoreApplication> app;
  if (display) {
    app = std::make_unique<QApplication>(argc, argv);
    ui::InstallQtTranslations();
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);  // the socket notifications' loop
  }
  const bool windowed =
      display && (chosenPlatform || QGuiApplication::platformName() != QStringLiteral("offscreen"));

  agent::AgentState& state = agent::State();
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string stem = std::filesystem::path(self).stem().string();
  if (!stem.empty()) state.ProgramName = stem;
  TestSettingsFromEnvironment(state.Exchange);
  sysinfo::MountSystemRegistry();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::unique_ptr<agentforms::AgentWindows> windows;
  if (windowed) windows = std::make_unique<agentforms::AgentWindows>(state);
  int code = agent::Main(state, args, windows.get());
  if (windows && windows->KeepsRunning()) code = app->exec();
  windows.reset();
  return code;
}
