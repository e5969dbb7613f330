/*
 * Connects the request layer's device hook to the free functions of this namespace: each method
 * hands its reference arguments straight on, so changes made by the decoder reach the caller, and
 * the installer registers one object per thread.
 */
#include "snmpbrowser/device/SnmpDeviceKnowledge.h"

#include "snmpbrowser/device/AnswerDecoder.h"
#include "snmpbrowser/device/VendorIdentification.h"
#include "snmpbrowser/device/VendorWalkLists.h"

namespace snmpdevice {

std::string SnmpDeviceKnowledge::DecodeDeviceInfo(std::string& snmpObject, std::string& snmpValue,
                                                  std::string& parentKey, std::string& imageKey,
                                                  std::string& nodeKey, std::string& parentImage,
                                                  bool& prependOnMerge, bool& replaceOnMerge) {
  // The namespace qualifier is required: the bare name would find this method and call itself
  // without end. The two methods below need it for the same reason.
  return snmpdevice::DecodeDeviceInfo(snmpObject, snmpValue, parentKey, imageKey, nodeKey,
                                      parentImage, prependOnMerge, replaceOnMerge);
}

std::string SnmpDeviceKnowledge::IdentifyVendor(std::string& sysObjectIdValue,
                                                std::string& imageKey) {
  return snmpdevice::IdentifyVendor(sysObjectIdValue, imageKey);
}

void SnmpDeviceKnowledge::WalkVendorSections(std::string& host, std::string& community) {
  snmpdevice::WalkVendorSections(host, community);
}

void InstallDeviceKnowledge() {
  // Built on a thread's first call and destroyed when that thread ends, so the registered pointer
  // must not be used beyond it.
  thread_local SnmpDeviceKnowledge knowledge;
  snmpbrowser::SetDeviceKnowledge(&knowledge);
}

}  // namespace snmpdevice
