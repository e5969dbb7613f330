/*
 * Installs one handler for three termination signals; it just forwards to jet::RequestStop, so the
 * signal itself no longer ends the process.
 */
#include "common/db/StopSignals.h"

#include <csignal>

#include "platform/jet/Walk.h"

namespace db {
namespace {

void OnStopSignal(int) {
  jet::RequestStop();
}

}  // namespace

void StopPassesOnSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace db
