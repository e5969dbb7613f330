/*
 * Holds one process-wide stop flag: RequestStop sets it, CheckStop reports it as
 * kOperationCanceled, and ClearStop resets it.
 */
#include "platform/jet/Walk.h"

#include <atomic>

namespace jet {
namespace {

std::atomic<bool> stopRequested{false};
// A signal handler may only touch atomics that are lock-free.
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void RequestStop() {
  stopRequested.store(true, std::memory_order_relaxed);
}

bool StopRequested() {
  return stopRequested.load(std::memory_order_relaxed);
}

void ClearStop() {
  stopRequested.store(false, std::memory_order_relaxed);
}

Status CheckStop() {
  return StopRequested() ? Status::Error(kOperationCanceled) : Status();
}

}  // namespace jet
