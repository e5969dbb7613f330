/*
 * Sends ICMP echoes and turns their asynchronous completions into one returned time or into events
 * for a list. PingHostList works window by window: it sends the window's slots, polls for a short
 * slice, reports what completed, runs the message loop and moves on once the whole window has
 * completed. Tickets from the echo object lead back to slots, and a mark per slot keeps an address
 * from being reported twice. Slots still without a reply when the loop ends are reported as
 * failed.
 */
#include "manager/nettools/ClassPingBase.h"

#include <algorithm>
#include <chrono>

#include "platform/icmp/Icmp.h"
#include "platform/net/Sockets.h"

namespace nettools {
namespace {

constexpr int kPollSliceMs = 5;
constexpr int kSingleTimeoutMs = 1000;
constexpr const char* kSinglePayload = "TESTMESSAGE";
constexpr const char* kListPayload = "PINGDATAMESSAGE";

bool Sendable(std::uint32_t address) {
  return address != net::kInaddrNone && address != 0;
}

}  // namespace

std::int32_t ClassPingBase::PingHostSingle(const std::string& address, std::int32_t) {
  const std::uint32_t to = net::InetAddr(address);
  if (!Sendable(to)) return -1;
  icmp::AsyncEcho echo;
  if (echo.Send(to, kSinglePayload, kSingleTimeoutMs) < 0) return -1;
  for (;;) {
    for (const auto& c : echo.Poll(kPollSliceMs)) {
      return c.reply.Status == icmp::kIpSuccess ? static_cast<std::int32_t>(c.reply.RoundTripTime)
                                                : -1;
    }
    if (DoEvents) DoEvents();
  }
}

void ClassPingBase::PingHostList(const std::vector<std::string>& addresses, std::int32_t timeoutMs,
                                 std::int32_t budgetMs) {
  // DoEvents and the event handlers run inside this call and may ask for another list ping; the
  // flag turns that one away.
  if (listPingRunning_) return;
  listPingRunning_ = true;
  const int n = addresses.empty() ? 0 : static_cast<int>(addresses.size()) - 1;
  // 0 pending, 1 completed with a reply, -1 completed without one.
  std::vector<int> mark(n, 0);
  std::vector<bool> started(n, false);
  std::vector<int> slotOfTicket;
  icmp::AsyncEcho echo;
  // At least 1, since an empty window would never send anything. With n = 1200 and 500 in parallel
  // the windows are slots 0 to 499, 500 to 999 and 1000 to 1199.
  const int window = std::max(1, numParallel_);
  int first = 0;
  int last = std::min(n, window) - 1;
  int completed = 0;
  int completedInWindow = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
  };
  const auto finish = [&](int slot, int how) {
    mark[slot] = how;
    ++completed;
    ++completedInWindow;
  };
  while (n > 0) {
    for (int slot = first; slot <= last; ++slot) {
      if (!started[slot]) {
        started[slot] = true;
        const std::uint32_t to = net::InetAddr(addresses[slot]);
        // An address that is no dotted address is not sent; it fails at the end.
        const int ticket = Sendable(to) ? echo.Send(to, kListPayload, timeoutMs) : -1;
        if (ticket < 0) {
          // Counts as completed so that the window can still fill up and advance; the mark -1
          // leaves its PingFail to the closing loop.
          finish(slot, -1);
        } else {
          if (static_cast<int>(slotOfTicket.size()) <= ticket) slotOfTicket.resize(ticket + 1, -1);
          slotOfTicket[ticket] = slot;
        }
      }
    }
    // One slice: whatever completed in it is reported in slot order.
    std::vector<icmp::AsyncEcho::Completion> done = echo.Poll(kPollSliceMs);
    std::sort(done.begin(), done.end(), [&](const auto& a, const auto& b) {
      return slotOfTicket[a.ticket] < slotOfTicket[b.ticket];
    });
    for (const auto& c : done) {
      const int slot = slotOfTicket[c.ticket];
      if (slot < 0 || mark[slot] != 0) continue;
      // An answer with an error status is marked 1 too, so the PingFail below is not repeated by
      // the closing loop.
      finish(slot, 1);
      if (c.reply.Status == icmp::kIpSuccess) {
        if (PingSuccess)
          PingSuccess(addresses[slot], static_cast<std::int32_t>(c.reply.RoundTripTime), slot);
      } else if (PingFail) {
        PingFail(addresses[slot], -1, slot);
      }
    }
    if (DoEvents) DoEvents();
    // Tested after the slice, so even a budget of 0 sends the first window and polls once.
    if (elapsed() >= budgetMs || completed >= n) break;
    if (completedInWindow >= last - first + 1 && last < n - 1) {
      first = last + 1;
      last = std::min(n - 1, last + window);
      completedInWindow = 0;
    }
  }
  for (int slot = 0; slot < n; ++slot) {
    if (mark[slot] != 1 && PingFail) PingFail(addresses[slot], -1, slot);
  }
  listPingRunning_ = false;
}

}  // namespace nettools
