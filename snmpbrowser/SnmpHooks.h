#pragma once
// What the requests hand their answers to. The browser tree files answers; the device
// knowledge names them, fills the host record and runs the query plan of a host. Both default
// to the least that works alone: the tree files nothing, the knowledge decodes nothing and its
// plan only probes the System MIB. A caller installs its own for the current thread.

#include <string>

namespace snmpbrowser {

class AnswerTree {
 public:
  virtual ~AnswerTree() = default;
  // Files one answer of normal mode; may rewrite the name and the value it was given.
  virtual void AddTreeview(std::string& host, std::string& snmpErrorStatus, std::string& snmpObject,
                           std::string& snmpValue, std::string& SNMPCommunity);
};

class DeviceKnowledge {
 public:
  virtual ~DeviceKnowledge() = default;
  // The caption of an answer's node. May rewrite snmpValue into its display text (empty: no
  // node), and sets the node's parent key, image, merge key, parent image and merge rules.
  // The caller presets parentKey, nodeKey and parentImage empty, imageKey "default" and both
  // flags false.
  virtual std::string DecodeDeviceInfo(std::string& snmpObject, std::string& snmpValue,
                                       std::string& parentKey, std::string& imageKey,
                                       std::string& nodeKey, std::string& parentImage,
                                       bool& prependOnMerge, bool& replaceOnMerge);
  // The vendor text of a sysObjectID value; may set imageKey and the host's vendor state.
  virtual std::string IdentifyVendor(std::string& sysObjectIdValue, std::string& imageKey);
  // The whole walk of one host: reset, System MIB probe, then the host's sections. community
  // may be a ","-separated list and is left as the one that answered.
  virtual void WalkVendorSections(std::string& host, std::string& community);
  // Empties the state the knowledge keeps between answers.
  virtual void ResetDeviceState();
  // Empties DriveTable and VolumeTable.
  virtual void ClearHostTables();
};

// This thread's hooks; nullptr restores the default. The caller keeps ownership.
void SetAnswerTree(AnswerTree* tree);
void SetDeviceKnowledge(DeviceKnowledge* knowledge);
AnswerTree& Tree();
DeviceKnowledge& Knowledge();

}  // namespace snmpbrowser
