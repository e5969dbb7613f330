#pragma once
// The ping sweep in front of a discovery scan: one echo to each address of the range, sent in
// turn a little apart with many in flight, so that a quiet range costs one time-out in all
// instead of one per address.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/icmp/Icmp.h"

namespace discovery {

struct SweepOptions {
  std::string payload = "hello";
  int timeoutMs = 1000;
  int ttl = 0;  // the system's default
  int gapMs = 1;
  int maxInFlight = 256;
};

struct SweepHooks {
  // Tested before every send and every wait; false ends the sweep at once.
  std::function<bool()> running;
  std::function<void()> doEvents;
  // The echo socket could not be opened: nothing is sent.
  std::function<void()> noHandle;
};

struct SweepAnswer {
  std::uint32_t address = 0;  // network byte order
  icmp::EchoReply reply;
};

// Pings each address (network byte order) once; 0 and all-ones are not sent. The sweep ends
// when every request has its answer or time-out, or when running() says no. The addresses that
// answered (status 0), in ascending order.
std::vector<SweepAnswer> PingSweep(const std::vector<std::uint32_t>& addresses,
                                   const SweepOptions& options = {}, const SweepHooks& hooks = {});

// The addresses a.b.c.first to a.b.c.last of a dotted network prefix "a.b.c" in network byte
// order; empty when the prefix is no three octets or first is above last.
std::vector<std::uint32_t> RangeAddresses(const std::string& prefix, int first, int last);

}  // namespace discovery
