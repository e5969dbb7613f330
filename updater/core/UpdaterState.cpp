/*
 * Keeps the one state object that the list, the run and the window share, and hands out the view
 * that reports go to. Callers fetch State() and View() at each use, so a view set later takes
 * effect from the next call. Settings are read from the registry, waits from the environment with
 * built-in values behind them.
 */
#include "updater/core/UpdaterState.h"

#include "common/registry/Registry.h"
#include "updater/core/UpdaterView.h"

#include <cstdlib>
#include <thread>

namespace updater {

namespace {

// Answers for a run without a view: Ask says No, and EndProgram still ends the process, since its
// callers count on it not returning.
class SilentView : public UpdaterView {
 public:
  void MarkStep(int, StepMark) override {}
  void SetStatus(const std::string&) override {}
  void SetSize(const std::string&) override {}
  void SetHeader(const std::string&) override {}
  void ShowBar(int, const ProgressBar&) override {}
  void Animate(bool) override {}
  void EnableButtons(bool, bool) override {}
  void SetCommand1Caption(const std::string&) override {}
  void Inform(const std::string&, const std::string&) override {}
  bool Ask(const std::string&, const std::string&) override { return false; }
  void Yield() override {}
  [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }
};

// The whole text must be a non-negative decimal number: "250" gives 250 ms, while "250ms", "-5" or
// an empty value gives the fallback.
std::chrono::milliseconds EnvMs(const char* name, std::chrono::milliseconds fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long ms = std::strtol(v, &end, 10);
  if (*end != '\0' || ms < 0) return fallback;
  return std::chrono::milliseconds(ms);
}

}  // namespace

UpdaterState& State() {
  static UpdaterState state;
  return state;
}

UpdaterView& View() {
  static SilentView silent;
  return State().View ? *State().View : silent;
}

void ReadMachineSettings() {
  UpdaterState& s = State();
  s.UpdateHost = registry::GetRegValue(reg::kHkeyLocalMachine, kUpdaterKey, "UpdateHost");
  s.UpdatePublicKey = registry::GetRegValue(reg::kHkeyLocalMachine, kUpdaterKey, "UpdatePublicKey");
}

Waits CurrentWaits() {
  Waits w;
  w.startPause = EnvMs("ZENVOLTA_UPDATER_START_PAUSE_MS", w.startPause);
  w.connectTimeout = EnvMs("ZENVOLTA_UPDATER_CONNECT_TIMEOUT_MS", w.connectTimeout);
  w.idleTimeout = EnvMs("ZENVOLTA_UPDATER_IDLE_TIMEOUT_MS", w.idleTimeout);
  w.endGrace = EnvMs("ZENVOLTA_UPDATER_END_GRACE_MS", w.endGrace);
  return w;
}

// Reads the steady clock, so a changed system time neither stretches nor cuts the wait; a wait of
// 0 returns without yielding.
void WaitWithYield(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    View().Yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace updater
