/*
 * Collects what the request code hands to the answer tree, so that a test can compare it field by
 * field. An instance installs itself as the global tree when built and removes itself when
 * destroyed, so just one should be alive at a time.
 */
#pragma once
// An answer tree that keeps every answer it is given, in order.

#include <string>
#include <vector>

#include "snmpbrowser/SnmpHooks.h"
#include "snmpbrowser/SnmpRequests.h"

namespace snmptest {

struct FiledAnswer {
  std::string host, errorStatus, name, value, community, caption;
};

class RecordingTree : public snmpbrowser::AnswerTree {
 public:
  RecordingTree() { snmpbrowser::SetAnswerTree(this); }
  ~RecordingTree() override { snmpbrowser::SetAnswerTree(nullptr); }
  void AddTreeview(std::string& host, std::string& snmpErrorStatus, std::string& snmpObject,
                   std::string& snmpValue, std::string& SNMPCommunity) override {
    // The caption is not passed in; it is read from the global state now, because the next request
    // replaces it.
    answers.push_back({host, snmpErrorStatus, snmpObject, snmpValue, SNMPCommunity,
                       snmpbrowser::State().RequestCaption});
  }
  std::vector<FiledAnswer> answers;
};

}  // namespace snmptest
