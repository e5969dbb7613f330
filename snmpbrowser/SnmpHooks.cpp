#include "snmpbrowser/SnmpHooks.h"

namespace snmpbrowser {
namespace {

thread_local AnswerTree tDefaultTree;
thread_local DeviceKnowledge tDefaultKnowledge;
thread_local AnswerTree* tTree = nullptr;
thread_local DeviceKnowledge* tKnowledge = nullptr;

}  // namespace

void AnswerTree::AddTreeview(std::string&, std::string&, std::string&, std::string&, std::string&) {
}

std::string DeviceKnowledge::DecodeDeviceInfo(std::string&, std::string&) {
  return {};
}
void DeviceKnowledge::ResetDeviceState() {}
void DeviceKnowledge::ClearHostTables() {}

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
