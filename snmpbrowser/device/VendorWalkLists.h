#pragma once
// The query plan of one host: reset, System MIB probe, the sections every host gets, the
// sections of its vendor category, the vendor agents found by probing one object each, and
// the debug-only subtree walks. The plan decodes nothing itself: the answers reach the tree and
// the decoder while each request waits.

#include <string>

namespace snmpdevice {

// Where the plan's requests go: the browser's requests, or a test's recording fake.
class PlanRequests {
 public:
  virtual ~PlanRequests() = default;
  virtual std::string ProbeSystemMib(const std::string& host, std::string& community);
  virtual void Get(const std::string& host, const std::string& community, const std::string& oid,
                   const std::string& caption);
  virtual bool GetNext(const std::string& host, const std::string& community,
                       const std::string& oid, const std::string& caption);
  virtual void Walk(const std::string& host, const std::string& community, const std::string& start,
                    const std::string& prefix, const std::string& caption);
};

// This thread's requests; nullptr restores the browser's.
void SetPlanRequests(PlanRequests* requests);

// The community of the HP printer status gets: the machine setting HPPrintCommunity when it is
// set (an empty one means the caller's), else the printers' factory community.
std::string HpPrintCommunity(const std::string& callerCommunity);

// The whole plan. community may be a ","-separated list and is left as the one that answered.
// A plan started while one runs on this thread returns at once.
void WalkVendorSections(std::string& host, std::string& community);

}  // namespace snmpdevice
