/*
 * Holds each thread's answer tree and device knowledge. Tree and Knowledge return the installed
 * hook, or the thread's own default while the pointer is null. The pointers are not owned, so a
 * hook must be uninstalled on its thread before it is destroyed.
 */
#include "snmpbrowser/SnmpHooks.h"

#include "snmpbrowser/SnmpRequests.h"

namespace snmpbrowser {
namespace {

thread_local AnswerTree tDefaultTree;
thread_local DeviceKnowledge tDefaultKnowledge;
thread_local AnswerTree* tTree = nullptr;
thread_local DeviceKnowledge* tKnowledge = nullptr;

}  // namespace

void AnswerTree::AddTreeview(std::string&, std::string&, std::string&, std::string&, std::string&) {
}

// As snmpValue stays untouched, single-value mode then stores the raw answer.
std::string DeviceKnowledge::DecodeDeviceInfo(std::string&, std::string&, std::string&,
                                              std::string&, std::string&, std::string&, bool&,
                                              bool&) {
  return {};
}

std::string DeviceKnowledge::IdentifyVendor(std::string&, std::string&) {
  return {};
}

void DeviceKnowledge::WalkVendorSections(std::string& host, std::string& community) {
  SnmpState& s = State();
  ResetSnmpState();
  // ResetSnmpState keeps this flag, so an earlier host's true would outlast a failed probe.
  s.HostAnswered = false;
  if (ProbeSystemMib(host, community).empty()) return;
  // Must follow the reset, which empties HostRecord; the probe has already narrowed community to
  // the one that answered.
  s.HostRecord.SNMPCommunity = dat::Variant(community);
  s.HostAnswered = true;
}

void DeviceKnowledge::ResetDeviceState() {
  SnmpState& s = State();
  s.VendorCategory.clear();
  s.PrinterDeviceIndex.clear();
}

void DeviceKnowledge::ClearHostTables() {
  SnmpState& s = State();
  for (DriveRow& row : s.DriveTable) row = DriveRow{};
  for (VolumeRow& row : s.VolumeTable) row = VolumeRow{};
}

void SetAnswerTree(AnswerTree* tree) {
  tTree = tree;
}
void SetDeviceKnowledge(DeviceKnowledge* knowledge) {
  tKnowledge = knowledge;
}
AnswerTree& Tree() {
  return tTree ? *tTree : tDefaultTree;
}
DeviceKnowledge& Knowledge() {
  return tKnowledge ? *tKnowledge : tDefaultKnowledge;
}

}  // namespace snmpbrowser
