#pragma once
// What the requests hand their answers to. The browser tree files answers; the device
// knowledge reads values and keeps host tables. Both default to doing nothing, so the
// requests work alone; a caller installs its own for the current thread.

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
  // The caption for a value; may rewrite value into its display text.
  virtual std::string DecodeDeviceInfo(std::string& name, std::string& value);
  // Empties the text kept between answers and the vendor name.
  virtual void ResetDeviceState();
  // Empties HostRowTable and HostRowTable4.
  virtual void ClearHostTables();
};

// This thread's hooks; nullptr restores the empty default. The caller keeps ownership.
void SetAnswerTree(AnswerTree* tree);
void SetDeviceKnowledge(DeviceKnowledge* knowledge);
AnswerTree& Tree();
DeviceKnowledge& Knowledge();

}  // namespace snmpbrowser
