/*
 * Sends paced echoes through one asynchronous echo object and matches each reply to its address by
 * the ticket its send returned. Polling both collects replies and passes the time between sends,
 * and a last loop drains what is still in flight. RangeAddresses builds lists in the byte order
 * the sweep takes.
 */
#include "common/discovery/PingSweep.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "platform/net/Sockets.h"

namespace discovery {

std::vector<SweepAnswer> PingSweep(const std::vector<std::uint32_t>& addresses,
                                   const SweepOptions& options, const SweepHooks& hooks) {
  std::vector<SweepAnswer> answers;
  const auto running = [&] { return !hooks.running || hooks.running(); };
  icmp::AsyncEcho echo;
  if (!echo.valid()) {
    if (hooks.noHandle) hooks.noHandle();
    return answers;
  }
  std::map<int, std::uint32_t> byTicket;
  const auto collect = [&](int waitMs) {
    for (const auto& c : echo.Poll(waitMs)) {
      const auto it = byTicket.find(c.ticket);
      // A ticket is erased once its result is read, so one address gives at most one answer.
      if (it == byTicket.end()) continue;
      if (c.reply.Status == icmp::kIpSuccess) answers.push_back({it->second, c.reply});
      byTicket.erase(it);
    }
  };
  auto nextSend = std::chrono::steady_clock::now();
  for (std::uint32_t address : addresses) {
    if (address == 0 || address == net::kInaddrNone) continue;
    for (;;) {
      // Stopping drops the answers gathered so far too: the caller gets an empty list.
      if (!running()) return {};
      const auto now = std::chrono::steady_clock::now();
      if (echo.InFlight() < options.maxInFlight && now >= nextSend) break;
      const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(nextSend - now);
      // With a free slot the poll waits only until the next send is due; with all slots taken it
      // polls for 5 ms at a time.
      collect(echo.InFlight() < options.maxInFlight ? std::max<int>(0, gap.count()) : 5);
      if (hooks.doEvents) hooks.doEvents();
    }
    const int ticket = echo.Send(address, options.payload, options.timeoutMs, options.ttl);
    nextSend = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.gapMs);
    if (ticket >= 0) byTicket[ticket] = address;
    collect(0);
  }
  while (echo.InFlight() > 0) {
    if (!running()) return {};
    collect(5);
    if (hooks.doEvents) hooks.doEvents();
  }
  std::sort(answers.begin(), answers.end(), [](const SweepAnswer& a, const SweepAnswer& b) {
    return ntohl(a.address) < ntohl(b.address);
  });
  return answers;
}

std::vector<std::uint32_t> RangeAddresses(const std::string& prefix, int first, int last) {
  std::vector<std::uint32_t> out;
  if (first > last || first < 0 || last > 255) return out;
  const std::uint32_t base = net::InetAddr(prefix + ".0");
  if (base == net::kInaddrNone) return out;
  for (int i = first; i <= last; ++i)
    out.push_back(htonl(ntohl(base) + static_cast<std::uint32_t>(i)));
  return out;
}

}  // namespace discovery
