#pragma once
// The device knowledge of the browser: the answer decoder, the vendor identification and the
// query plan behind the request layer's DeviceKnowledge hook.

#include "snmpbrowser/SnmpHooks.h"

namespace snmpdevice {

class SnmpDeviceKnowledge : public snmpbrowser::DeviceKnowledge {
 public:
  std::string DecodeDeviceInfo(std::string& snmpObject, std::string& snmpValue,
                               std::string& parentKey, std::string& imageKey, std::string& nodeKey,
                               std::string& parentImage, bool& prependOnMerge,
                               bool& replaceOnMerge) override;
  std::string IdentifyVendor(std::string& sysObjectIdValue, std::string& imageKey) override;
  void WalkVendorSections(std::string& host, std::string& community) override;
};

// Installs this thread's device knowledge (one instance per thread) in place of the default.
void InstallDeviceKnowledge();

}  // namespace snmpdevice
