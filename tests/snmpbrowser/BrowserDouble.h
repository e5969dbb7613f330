#pragma once
// A small device knowledge for the control's tests: 3Com devices by their enterprise prefix,
// the interface descriptions as the "Network" section, the rest as the default does.

#include <cstdlib>
#include <functional>
#include <string>

#include "snmpbrowser/SnmpHooks.h"
#include "snmpbrowser/SnmpRequests.h"

namespace snmptest {

class BrowserDouble : public snmpbrowser::DeviceKnowledge {
 public:
  BrowserDouble() { snmpbrowser::SetDeviceKnowledge(this); }
  ~BrowserDouble() override { snmpbrowser::SetDeviceKnowledge(nullptr); }

  std::string IdentifyVendor(std::string& value, std::string& imageKey) override {
    if (value.rfind("1.3.6.1.4.1.43.", 0) != 0) return {};
    imageKey = "3com";
    return "3Com SuperStack";
  }
  std::string DecodeDeviceInfo(std::string& name, std::string& value, std::string&,
                               std::string& imageKey, std::string&, std::string&, bool&,
                               bool&) override {
    if (name.rfind("1.3.6.1.2.1.2.2.1.2.", 0) == 0) imageKey = "card";
    if (name == "1.3.6.1.2.1.1.3.0") value.clear();  // the up time is not filed
    // The agents' status objects raise the host's status to their value.
    for (const char* status :
         {"1.3.6.1.4.1.129.104.11.2.10.1.0", "1.3.6.1.4.1.133.34.213.12.1.129.72.10.1.2.1",
          "1.3.6.1.4.1.133.34.213.13.1.1.110.1.0", "1.3.6.1.4.1.11.2.3.9.1.1.2."}) {
      if (name.rfind(status, 0) != 0 || value.empty()) continue;
      auto& record = snmpbrowser::State().HostRecord;
      const int level = std::atoi(value.c_str());
      if (level > record.SystemStatus) record.SystemStatus = static_cast<std::int16_t>(level);
      return "Status: ";
    }
    return {};
  }
  void WalkVendorSections(std::string& host, std::string& community) override {
    ++walks;
    DeviceKnowledge::WalkVendorSections(host, community);
    if (duringWalk) duringWalk();
    if (!snmpbrowser::State().HostAnswered) return;
    std::string root = "1.3.6.1.2.1.2.2.1.2.";
    snmpbrowser::SnmpWalk(host, community, "1.3.6.1.2.1.2.2.1.2.0", root, "Network");
  }
  int walks = 0;
  std::function<void()> duringWalk;  // runs inside the walk, as an event during a wait would
};

}  // namespace snmptest
