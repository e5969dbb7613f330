#pragma once
// Pings many IPv4 addresses at once: a window of requests in flight on one echo socket, polled
// in slices of at most 5 ms while the message loop runs, each address reported as it completes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nettools {

class ClassPingBase {
 public:
  // The address, the round-trip time (PingSuccess) or -1 (PingFail), and the slot number.
  using PingEvent =
      std::function<void(const std::string& address, std::int32_t value, std::int32_t slot)>;
  PingEvent PingSuccess;
  PingEvent PingFail;
  // One pass of the message loop.
  std::function<void()> DoEvents;

  std::int32_t NumParalellActions() const { return numParallel_; }
  void SetNumParalellActions(std::int32_t n) { numParallel_ = n; }
  bool ListPingRunning() const { return listPingRunning_; }

  // One echo with a 1000 ms limit: the round-trip time, or -1 for no answer, an answer with a
  // status, or an address that is no dotted address (nothing is sent then).
  std::int32_t PingHostSingle(const std::string& address, std::int32_t unused = 0);

  // Pings addresses[0] to addresses[n - 1], n being the last index (the last element is a
  // spare and is not pinged), each with the time-out, the whole within the time budget. A
  // call while a list ping runs returns at once.
  void PingHostList(const std::vector<std::string>& addresses, std::int32_t timeoutMs,
                    std::int32_t budgetMs);

 private:
  std::int32_t numParallel_ = 500;
  bool listPingRunning_ = false;
};

}  // namespace nettools
