#include "agent/main/AgentProgram.h"

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "agent/core/Lumitax.h"
#include "agent/core/RunWindows.h"
#include "agent/state/AgentState.h"
#include "platform/com/LibraryLoader.h"
#include "platform/sysinfo/SystemRegistry.h"

namespace agent {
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
void TestSettingsFromEnvironment(ExchangeSettings& exchange) {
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

// The windows module lies beside this library (the program itself may be a copy elsewhere).
struct WindowsModule {
  CreateApplicationEntry createApplication = nullptr;
  CreateWindowsEntry createWindows = nullptr;
};

WindowsModule LoadWindowsModule() {
  WindowsModule m;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadWindowsModule), &info) == 0 || !info.dli_fname) return m;
  const std::filesystem::path file =
      std::filesystem::path(info.dli_fname).parent_path() / "lumitax-windows.so";
  std::string why;
  com::LibraryHandle h = com::LoadControlLibrary(file, &why);
  if (!h) {
    std::fprintf(stderr, "lumitax: no windows (%s)\n", why.c_str());
    return m;
  }
  m.createApplication =
      reinterpret_cast<CreateApplicationEntry>(com::FindEntry(h, "LumitaxCreateApplication"));
  m.createWindows =
      reinterpret_cast<CreateWindowsEntry>(com::FindEntry(h, "LumitaxCreateWindows"));
  if (!m.createApplication || !m.createWindows) m = WindowsModule();
  // The module stays for the program's life: its objects live until the end.
  return m;
}

// Shutdown, logoff or an operator's kill ask the run to end: it ends at once with 0. Nothing
// is left half-written, since the record file is written beside its place and renamed.
void EndOnSignal(int) {
  _exit(0);
}

}  // namespace

int ProgramMain(int argc, char** argv) {
  struct sigaction sa {};
  sa.sa_handler = EndOnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
  // Windows where a display is named; a display that cannot be reached leaves the run
  // window-less, as one without a display.
  const bool display = HasDisplay();
  const bool chosenPlatform = std::getenv("QT_QPA_PLATFORM") != nullptr;
  WindowsModule module;
  if (display) module = LoadWindowsModule();
  std::unique_ptr<QCoreApplication> app;
  bool windowed = false;
  if (module.createApplication) {
    app.reset(module.createApplication(&argc, argv, chosenPlatform, &windowed));
  }
  if (!app) app = std::make_unique<QCoreApplication>(argc, argv);  // the socket notifications' loop

  AgentState& state = State();
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string stem = std::filesystem::path(self).stem().string();
  if (!stem.empty()) state.ProgramName = stem;
  TestSettingsFromEnvironment(state.Exchange);
  sysinfo::MountSystemRegistry();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::unique_ptr<RunWindows> windows;
  if (windowed) windows.reset(module.createWindows(&state));
  int code = Main(state, args, windows.get());
  if (windows && windows->KeepsRunning()) code = app->exec();
  windows.reset();
  return code;
}

}  // namespace agent
